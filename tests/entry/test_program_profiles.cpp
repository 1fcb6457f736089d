// The player's profiles in the built program, run headless as a child process from a run
// folder whose program directory is the built one (as scripts/run.sh lays it out): a
// profile recovered from damage outlives a new player made on the Profiles screen, and
// the active player stays active when the index is rebuilt or an entry of it is gone.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char kProgram[] = ORVEX_GAME;
const char kProgramDir[] = ORVEX_PROGRAM_DIR;
// The user directory of the shipped prog.xml (developer "Talvik", name "Orvex Game").
const char kUserDir[] = "data/Talvik/Orvex_Game";
const char kHead[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";

std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t Count(const std::string &text, const std::string &fragment)
{
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        n++;
    return n;
}

class ProgramProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvex-profiles-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directories(dir_ / "app");
        fs::create_directory_symlink(kProgramDir, dir_ / "app/native");
        fs::create_directories(Player() / "profiles");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path Player() const { return dir_ / kUserDir; }
    std::string LogName(int run) const
    {
        char name[64];
        snprintf(name, sizeof name, "%s/logs/orvex-%04d.log", kUserDir, run);
        return name;
    }
    // One headless run of the event script to its end; the exit status. The script's
    // awaits read the run's own log.
    int Run(const std::string &script)
    {
        std::ofstream(dir_ / "events.txt") << script;
        std::string cmd = "cd '" + dir_.string() + "' && timeout -s KILL 120 '" + kProgram +
                          "' --headless --script events.txt > run.out 2>&1";
        return system(cmd.c_str());
    }
    std::string Log(int run) const { return ReadAll(dir_ / LogName(run)); }
    std::string Output() const { return ReadAll(dir_ / "run.out"); }
    void WriteProfile(int n, const std::string &info, const std::string &missions = "")
    {
        std::ofstream(Player() / "profiles" / (std::to_string(n) + ".xml"))
            << kHead << "\t<array id=\"!INFO\">\n" << info << "\t</array>\n"
            << "\t<array id=\"missions\">\n" << missions << "\t</array>\n</root>\n";
    }
    void WriteIndex(const std::string &files, int active)
    {
        std::ofstream(Player() / "profiles/index.xml")
            << kHead << "\t<array id=\"!PROFILE_INDEX\">\n" << files << "\t</array>\n\t<array id=\"!STATE\">\n"
            << "\t\t<node id=\"ACTIVE_PROFILE\" index=\"" << active << "\" />\n\t</array>\n</root>\n";
    }
    fs::path dir_;
};

// Waits (in the run's log) until the text is logged.
std::string Await(const std::string &log, const std::string &text)
{
    return "await 60000 " + log + " " + text + "\n";
}

// A tap at (x, y) in the display's pixels (1024 x 600). The screens' 1024 x 768 layout
// fits it at 0.78125, centred from x 112: Extras (ui/main-menu.lua) at 512 396,
// Profiles (ui/extras.lua) at 512 234, New (ui/profiles.lua) at 408 411, OK of the new
// profile (ui/new-profile.lua) at 608 372.
std::string Tap(int x, int y)
{
    const std::string at = std::to_string(x) + " " + std::to_string(y);
    return "touch down 0 " + at + "\nwait 50\ntouch up 0 " + at + "\n";
}

// Waits for the screen to be shown whole (before that it takes no input), then taps.
std::string TapOn(const std::string &log, const char *screen, int x, int y)
{
    return Await(log, std::string("Screen '") + screen + "' shown.") + Tap(x, y);
}

}  // namespace

// A profile whose name line was lost but whose progress (two missions rated) read is kept
// aside and recovered under the name the Profiles list shows for it. Then, as a player
// would: Extras, Profiles, New, the name "Cara", OK. The recovered profile is no
// temporary one: nothing is deleted, and after a restart both are listed (the Profiles
// screen walks them both, which makes each active in turn and so written at the exit),
// the progress still in its file.
TEST_F(ProgramProfiles, RecoveredProfileOutlivesANewPlayerMadeOnTheProfilesScreen)
{
    const std::string missions = "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"2\" />\n"
                                 "\t\t<node id=\"MISSION1_2\" rating=\"2\" times_played=\"1\" />\n";
    WriteProfile(1, "\t\t<node id=\"time_active\" value=\"60000\" />\n", missions);
    WriteIndex("\t\t<node id=\"1.xml\" />\n", 0);

    const std::string first = LogName(1);
    ASSERT_EQ(Run(TapOn(first, "MainMenu", 512, 396) + TapOn(first, "Extras", 512, 234) +
                  TapOn(first, "Profiles", 408, 411) + Await(first, "Screen 'NewProfile' shown.") + "text Cara\n" +
                  Tap(608, 372) + Await(first, "Saving profile 'Cara'") + "wait 300\nexit\n"),
              0)
        << Output();
    EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();
    const std::string log = Log(1);
    EXPECT_NE(log.find("The profile 'user://profiles/1.xml' is damaged (it names no player): kept aside as "
                       "'user://profiles/1.xml.bad'."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("temporary profile"), std::string::npos) << log;
    EXPECT_EQ(log.find("Deleting file"), std::string::npos) << log;
    EXPECT_NE(log.find("ORVEX log: 1 errors,"), std::string::npos) << log;

    // The next start lists both; the Profiles screen walks them.
    const std::string second = LogName(2);
    ASSERT_EQ(Run(TapOn(second, "MainMenu", 512, 396) + TapOn(second, "Extras", 512, 234) +
                  Await(second, "Screen 'Profiles' shown.") + "wait 300\nexit\n"),
              0)
        << Output();
    EXPECT_EQ(Output().find("script: await gave up"), std::string::npos) << Output();
    const std::string again = Log(2);
    EXPECT_NE(again.find("ORVEX log: 0 errors,"), std::string::npos) << again;
    EXPECT_GE(Count(again, "Saving profile 'Player 1'"), 1u) << again;
    EXPECT_GE(Count(again, "Saving profile 'Cara'"), 1u) << again;
    const std::string index = ReadAll(Player() / "profiles/index.xml");
    EXPECT_NE(index.find("<node id=\"1.xml\" />"), std::string::npos) << index;
    EXPECT_NE(index.find("<node id=\"2.xml\" />"), std::string::npos) << index;
    const std::string recovered = ReadAll(Player() / "profiles/1.xml");
    EXPECT_NE(recovered.find("<node id=\"name\" value=\"Player 1\" />"), std::string::npos) << recovered;
    EXPECT_NE(recovered.find("<node id=\"MISSION1_1\" rating=\"3\""), std::string::npos) << recovered;
    EXPECT_NE(recovered.find("<node id=\"MISSION1_2\" rating=\"2\""), std::string::npos) << recovered;
    EXPECT_NE(ReadAll(Player() / "profiles/2.xml").find("<node id=\"name\" value=\"Cara\" />"), std::string::npos);
}

// The active player is remembered by position in the index as written. An index that is
// rebuilt (a damaged name in it) or that lists a profile now gone still leaves that
// player active: the player's profile is the one made active (and so written at the
// exit), and the index written names its new position.
TEST_F(ProgramProfiles, ActivePlayerStaysWhenTheIndexIsRebuiltOrAnEntryIsGone)
{
    const struct {
        const char *name;
        const char *index;
        int active;
        int gone;                  // the profile file taken away, 0 for none
        const char *active_name;   // written at the exit as the active player
        const char *active_after;  // the active entry of the index written
        int errors;
    } kCases[] = {
        {"rebuilt", "\t\t<node id=\"3.xml\" />\n\t\t<node id=\"-2.xml\" />\n\t\t<node id=\"1.xml\" />\n", 2, 0, "One",
         "1", 1},
        {"an entry gone", "\t\t<node id=\"1.xml\" />\n\t\t<node id=\"2.xml\" />\n\t\t<node id=\"3.xml\" />\n", 2, 2,
         "Three", "1", 2},
    };
    const char *names[] = {"", "One", "Two", "Three"};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Player());
        fs::create_directories(Player() / "profiles");
        for (int n = 1; n <= 3; n++)
            if (n != c.gone)
                WriteProfile(n, std::string("\t\t<node id=\"name\" value=\"") + names[n] + "\" />\n");
        WriteIndex(c.index, c.active);
        ASSERT_EQ(Run(Await(LogName(1), "Screen 'MainMenu' shown.") + "exit\n"), 0) << Output();
        const std::string log = Log(1);
        EXPECT_NE(log.find("ORVEX log: " + std::to_string(c.errors) + " errors,"), std::string::npos) << log;
        EXPECT_EQ(log.find("is gone: the first profile is active"), std::string::npos) << log;
        for (int n = 1; n <= 3; n++)
            EXPECT_EQ(Count(log, std::string("Saving profile '") + names[n] + "'"),
                      std::string(names[n]) == c.active_name ? 1u : 0u)
                << names[n] << "\n" << log;
        const std::string index = ReadAll(Player() / "profiles/index.xml");
        EXPECT_NE(index.find(std::string("<node id=\"ACTIVE_PROFILE\" index=\"") + c.active_after + "\" />"),
                  std::string::npos)
            << index;
    }
}
