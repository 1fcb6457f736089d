// The built program on data whose numbers set how much work a frame or a load does, each
// at the highest its key's declared range lets a player's edit reach (read from the range
// table the loaders hold numbers to) and once far beyond it (held to that top at load):
//  - an obstacle of the third mission at the top of the scale range, the obstacle with the
//    longest edges of any mission put in its place (its edges then longer than the field's
//    diagonal, so only their part over the field is sampled by the vector field), and at a
//    scale of ten million;
//  - a Minigun Trooper (the squad's class there; every trooper class arrives beside the
//    bunker at its radius, so the largest radius gives the longest walk and the most path
//    arrows) at the top of the radius range, and at a radius of a billion.
// Each battle is reached as a player reaches it, by taps, and played for ten seconds after
// the squad takes the field; it must show in about the time and end with about the memory
// of the same battle on the shipped data (played first, once a process), with no sanitizer
// report. Every wait is for the program's own word in its log, with a deadline.
#include "tests/entry/program_run_fixture.h"

#include "app/services/data-ranges.h"

#include <stdio.h>
#include <stdlib.h>

#include <chrono>
#include <string>

using namespace programrun;

namespace {

// The player: the first two missions won, so the third is open, and the first chapter's
// battle tips seen.
const char kPlayer[] = "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
                       "\t<array id=\"missions\">\n"
                       "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
                       "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n"
                       "\t\t<node id=\"MISSION1_3\" tag=\"1\" />\n\t</array>\n";

// What a run took: its wall time, and the largest resident size of the program.
struct Cost {
    double seconds = 0.0;
    long peak_kb = 0;
};

class ProgramBoundedWork : public ProgramRunTest {
protected:
    int runs_ = 0;   // the program's starts in this case's run folder

    void SetUp() override
    {
        ProgramRunTest::SetUp();
        WriteOnlyPlayer(kPlayer + FirstChapterTipsSeen());
    }
    // The shipped level file `name` with its obstacle `from` made the obstacle `to` at
    // the scale `scale`.
    void ReplaceObstacle(const std::string &name, const std::string &from, const std::string &to,
                         const std::string &scale)
    {
        std::string text = ReadAll(fs::path(kProgramDir) / name);
        const size_t node = text.find("obstacle=\"" + from + "\"");
        ASSERT_NE(node, std::string::npos) << from << " in " << name;
        text.replace(node, from.size() + 11, "obstacle=\"" + to + "\"");
        const size_t at = text.find(" scale=\"", node);
        ASSERT_NE(at, std::string::npos) << "scale after " << to;
        text.replace(at + 8, text.find('"', at + 8) - (at + 8), scale);
        ReplaceProgramFile(name, text);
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
    Cost PlayTheThirdBattle()
    {
        const int run = ++runs_;   // the log of this folder's run-th start
        const std::string log = LogName(run);
        const std::string script = ToThirdBattle(run) +
                                   Await(log, "The squad's starting troopers are in the field", 20000) +
                                   "wait 10000\nexit\n";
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
    // The battle on the shipped data, played by the first case of the process that asks
    // (before any edit): every case compares its edited battle with the same one.
    Cost Shipped()
    {
        static Cost shipped;
        if (shipped.peak_kb == 0)
            shipped = PlayTheThirdBattle();
        return shipped;
    }
    // The battle on the data with the edit of EditProgramFile made costs about what it
    // costs on the shipped data: its time within half again and 20 s, its memory within a
    // quarter and 64 MB.
    void ExpectUsualCostOnEditedData(const std::string &name, const std::string &after, const std::string &key,
                                     const std::string &value)
    {
        const Cost shipped = Shipped();
        ASSERT_GT(shipped.peak_kb, 0);
        ASSERT_NO_FATAL_FAILURE(EditProgramFile(name, after, key, value));
        ExpectUsualCost(shipped);
    }
    void ExpectUsualCost(const Cost &shipped)
    {
        const Cost edited = PlayTheThirdBattle();
        printf("shipped: %.1f s, %ld KB at most; edited: %.1f s, %ld KB at most\n", shipped.seconds, shipped.peak_kb,
               edited.seconds, edited.peak_kb);
        EXPECT_LT(edited.seconds, 1.5 * shipped.seconds + 20.0)
            << "shipped " << shipped.seconds << " s, edited " << edited.seconds << " s";
        EXPECT_LT(edited.peak_kb, shipped.peak_kb + shipped.peak_kb / 4 + 64 * 1024)
            << "shipped " << shipped.peak_kb << " KB, edited " << edited.peak_kb << " KB";
    }
};

// The highest value the range table lets `key` of the file's `array` take, as the data
// writes it.
std::string TopOfRange(const char *file, const char *array, const char *key)
{
    const DataFileRanges *ranges = DataRangesOfFile(file);
    const DataKeyRange *range = ranges != nullptr ? DataFindRange(*ranges, array, nullptr, key) : nullptr;
    EXPECT_NE(range, nullptr) << file << " " << array << " " << key;
    char text[64];
    snprintf(text, sizeof text, "%.17g", range != nullptr ? range->high : 0.0);
    return text;
}

// The mission's obstacle with the longest edges (rock-e, 32 units) made the shipped
// obstacle with the longest edges of all (pipe, 144 units), at the top of the scale range.
TEST_F(ProgramBoundedWork, TheLongestEdgedObstacleAtTheTopOfItsScaleLoadsInTheUsualTime)
{
    const Cost shipped = Shipped();
    ASSERT_GT(shipped.peak_kb, 0);
    const std::string top = TopOfRange("missions/1_3.xml", "obstacles", "scale");
    ASSERT_NO_FATAL_FAILURE(
        ReplaceObstacle("missions/1_3.xml", "terrain/obstacles/rock-e.xml", "terrain/obstacles/pipe.xml", top));
    ExpectUsualCost(shipped);
}

TEST_F(ProgramBoundedWork, ATrooperAtTheTopOfItsRadiusDrawsItsPathInTheUsualMemory)
{
    ExpectUsualCostOnEditedData("entities.xml", "id=\"MinigunTrooper\"", "radius",
                                TopOfRange("entities.xml", "entities", "radius"));
}

// Far beyond the ranges: held to their tops at load.
TEST_F(ProgramBoundedWork, AnObstacleTenMillionTimesItsSizeLoadsInTheUsualTime)
{
    ExpectUsualCostOnEditedData("missions/1_3.xml", "terrain/obstacles/rock-d.xml", "scale", "1e7");
}

TEST_F(ProgramBoundedWork, ATrooperOfRadiusABillionDrawsItsPathInTheUsualMemory)
{
    ExpectUsualCostOnEditedData("entities.xml", "id=\"MinigunTrooper\"", "radius", "1e9");
}

}  // namespace
