// The built program on mission ids whose chapter or mission number is as large or as
// small as an id can spell: the shipped third mission of the first chapter renamed in
// "missions.xml", chosen in the play menu and played, as a modder's data would be. The
// battle shows with no report of undefined behaviour (the sanitizer build, told to, ends
// the program on the first one), and the features the first battles grant by the
// mission's place in the campaign (tactical mode after the sixth mission, primary
// targets after the third) follow the place the id spells: none for a chapter below
// every other, both for one beyond every other, none for the shipped id.
#include "tests/entry/program_run_fixture.h"

#include <string>

using namespace programrun;

namespace {

// The play menu's third row and its Play, the briefing's panel (the 1024 x 600 display).
const char kThirdRow[] = "240 250", kPlayMenuPlay[] = "783 537", kBriefing[] = "512 300";

class ProgramMissionIndex : public ProgramRunTest {};

}  // namespace

TEST_F(ProgramMissionIndex, HugeChapterNumbersNeitherOverflowNorGrantByAWrappedIndex)
{
    const struct {
        const char *id;
        bool granted;  // the mission lies after the seventh: both features come with it
    } kCases[] = {
        {"MISSION1_3", false},
        {"MISSION999999999_1", true},
        {"MISSION-2147483648_1", false},
        {"MISSION-999999999_1", false},
        // Just past the ends: a sum wrapped round would turn these the other way.
        {"MISSION214748365_8", true},
        {"MISSION-214748363_-9", false},
    };
    const std::string shipped = ReadAll(fs::path(kProgramDir) / "missions.xml");
    const std::string third = "<node id=\"MISSION1_3\"";
    ASSERT_NE(shipped.find(third), std::string::npos);
    int run = 0;
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.id);
        ++run;
        std::string missions = shipped;
        missions.replace(missions.find(third), third.size(), std::string("<node id=\"") + c.id + "\"");
        ReplaceProgramFile("missions.xml", missions);
        // The first two missions won, the renamed one open; the first chapter's tips
        // seen; no feature of the battle owned yet.
        WriteOnlyPlayer(std::string("\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
                                    "\t<array id=\"missions\">\n"
                                    "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
                                    "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n"
                                    "\t\t<node id=\"") +
                        c.id + "\" tag=\"1\" />\n\t</array>\n" + FirstChapterTipsSeen());
        const std::string log = LogName(run);
        const std::string script =
            TapOn(log, "MainMenu", "512 342") + Await(log, "Screen 'PlayMenu' shown.", 20000) + Tap(kThirdRow) +
            Await(log, std::string("PlayMenu: tab 'CHAPTER1', mission '") + c.id + "' chosen.", 10000) +
            Tap(kPlayMenuPlay) +
            Await(log, "LoaderTransition: the battle is ready", 20000) + Tap(kBriefing) +
            Await(log, "Screen 'Game' shown.", 20000) +
            Await(log, "The squad's starting troopers are in the field", 20000) + "wait 500\nexit\n";
        const int status = RunScript(script, "", std::string("env ") + kHaltOnSanitizerReport);
        const std::string out = Output();
        EXPECT_EQ(status, 0) << out;
        EXPECT_TRUE(AllAwaitsSeen()) << out << Log(run);
        EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
        EXPECT_NE(Log(run).find(std::string("CHAPTER1:") + c.id), std::string::npos) << Log(run);
        // The profile as the exit wrote it.
        const std::string profile = ReadAll(Player() / "profiles/1.xml");
        for (const char *feature : {"TACTICAL_MODE", "PRIMARY_TARGET"}) {
            const bool owned = profile.find(std::string("<node id=\"") + feature + "\"") != std::string::npos;
            EXPECT_EQ(owned, c.granted) << feature << "\n" << profile;
        }
    }
}
