// The built program on data whose numbers set how much work a frame or a load does: an
// obstacle of the third mission at a scale of ten million (its edges are a hundred million
// units long: the vector field's samples along them were a float distance stepped by 2,
// which never reached their end), and a Minigun Trooper of radius a billion (the squad's
// troopers arrive a billion units off the field and walk a path of a billion units, whose
// arrows, one every 25 units, were all drawn every frame: forty million a frame, and the
// frame's record of drawing calls grew by gigabytes). Each battle is reached as a player
// reaches it, by taps, and played for ten seconds after the squad takes the field; it must
// show in about the time and end with about the memory of the same battle on the shipped
// data (run first), with no sanitizer report. Every wait is for the program's own word in
// its log, with a deadline.
#include "tests/entry/program_run_fixture.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <string>

using namespace programrun;

namespace {

// The player: the first two missions won, so the third is open, and the first chapter's
// battle tips seen (a tip holds the battle until it is tapped).
const char kPlayer[] = "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
                       "\t<array id=\"missions\">\n"
                       "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
                       "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n"
                       "\t\t<node id=\"MISSION1_3\" tag=\"1\" />\n\t</array>\n";
const char *const kTipsSeen[] = {"MOVING",         "FIRING",        "TARGETING",      "ENEMY_LEAPER",
                                 "SHOPPING",       "POWERUPS",      "BUNKER_TRASHED", "UNDER_ATTACK",
                                 "TROOPER_DEATH",  "TROOPER_REVIVE", "MEDICAL_EMERGENCY"};

// Places on the 1024 x 600 display: Play of the main menu; the third row and Play of the
// play menu; the briefing's panel.
const char kMenuPlay[] = "512 342", kThirdRow[] = "240 250", kPlay[] = "783 537", kPanel[] = "512 300";

// What a run took: its wall time, and the largest resident size of the program.
struct Cost {
    double seconds = 0.0;
    long peak_kb = 0;
};

class ProgramBoundedWork : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        fs::create_directories(Player() / "profiles");
        std::string tips = "\t<array id=\"tutorials_completed\">\n";
        for (const char *tip : kTipsSeen)
            tips += std::string("\t\t<node id=\"") + tip + "\" tag=\"1\" />\n";
        tips += "\t</array>\n";
        std::ofstream(Player() / "profiles/1.xml") << kXmlHead << kPlayer << tips << "</root>\n";
        std::ofstream(Player() / "profiles/index.xml")
            << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t</array>\n"
            << "\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"0\" />\n\t</array>\n</root>\n";
    }
    // The shipped program file with the first text after `after` set to `value` (the value
    // of the attribute `key` there).
    void EditProgramFile(const std::string &name, const std::string &after, const std::string &key,
                         const std::string &value)
    {
        std::string text = ReadAll(fs::path(kProgramDir) / name);
        const size_t node = text.find(after);
        ASSERT_NE(node, std::string::npos) << after << " in " << name;
        const size_t at = text.find(" " + key + "=\"", node);
        ASSERT_NE(at, std::string::npos) << key << " after " << after;
        const size_t from = at + key.size() + 3, to = text.find('"', from);
        text.replace(from, to - from, value);
        ReplaceProgramFile(name, text);
    }
    // From the start into the battle of the third mission, ten seconds of it once the
    // squad is in the field, then exit; the run's time and peak memory (the program runs
    // under time(1), which says its largest resident size).
    Cost PlayTheThirdBattle(int run)
    {
        const std::string log = LogName(run);
        const std::string script =
            TapOn(log, "MainMenu", kMenuPlay) + Await(log, "Screen 'PlayMenu' shown.", 20000) + Tap(kThirdRow) +
            Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.", 10000) + Tap(kPlay) +
            Await(log, "LoaderTransition: the battle is ready") + Tap(kPanel) + Await(log, "Screen 'Game' shown.", 20000) +
            Await(log, "The squad's starting troopers are in the field", 20000) + "wait 10000\nexit\n";
        const auto start = std::chrono::steady_clock::now();
        const int status = RunScript(script, "", std::string("/usr/bin/time -f peak-rss-kb=%M env ") + kHaltOnSanitizerReport);
        Cost cost;
        cost.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string out = Output();
        EXPECT_EQ(status, 0) << out;
        EXPECT_TRUE(AllAwaitsSeen()) << out;
        EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
        EXPECT_NE(Log(run).find("The squad's starting troopers are in the field"), std::string::npos) << Log(run);
        const size_t peak = out.rfind("peak-rss-kb=");
        EXPECT_NE(peak, std::string::npos) << out;
        if (peak != std::string::npos)
            cost.peak_kb = atol(out.c_str() + peak + 12);
        return cost;
    }
    // The battle on the edited data costs about what it costs on the shipped data: its
    // time within half again and 20 s, its memory within a quarter and 64 MB.
    void ExpectUsualCost(const Cost &shipped, const Cost &edited)
    {
        printf("shipped: %.1f s, %ld KB at most; edited: %.1f s, %ld KB at most\n", shipped.seconds, shipped.peak_kb,
               edited.seconds, edited.peak_kb);
        EXPECT_LT(edited.seconds, 1.5 * shipped.seconds + 20.0)
            << "shipped " << shipped.seconds << " s, edited " << edited.seconds << " s";
        EXPECT_LT(edited.peak_kb, shipped.peak_kb + shipped.peak_kb / 4 + 64 * 1024)
            << "shipped " << shipped.peak_kb << " KB, edited " << edited.peak_kb << " KB";
    }
};

TEST_F(ProgramBoundedWork, AnObstacleTenMillionTimesItsSizeLoadsInTheUsualTime)
{
    const Cost shipped = PlayTheThirdBattle(1);
    ASSERT_GT(shipped.peak_kb, 0);
    ASSERT_NO_FATAL_FAILURE(EditProgramFile("missions/1_3.xml", "terrain/obstacles/rock-d.xml", "scale", "1e7"));
    const Cost edited = PlayTheThirdBattle(2);
    ExpectUsualCost(shipped, edited);
}

TEST_F(ProgramBoundedWork, ATrooperOfRadiusABillionDrawsItsPathInTheUsualMemory)
{
    const Cost shipped = PlayTheThirdBattle(1);
    ASSERT_GT(shipped.peak_kb, 0);
    ASSERT_NO_FATAL_FAILURE(EditProgramFile("entities.xml", "id=\"MinigunTrooper\"", "radius", "1e9"));
    const Cost edited = PlayTheThirdBattle(2);
    ExpectUsualCost(shipped, edited);
}

}  // namespace
