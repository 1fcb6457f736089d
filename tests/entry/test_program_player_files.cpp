// The player's files in the built program, run headless as a child process from a run
// folder whose program directory is the built one (as scripts/run.sh lays it out): a file
// that is there but cannot be read (the game run as an ordinary user, the file of mode
// 000) is said, kept as it is and never written over, and a save refused for it is told
// to the player; links planted at the files' old sibling names are never written through
// nor removed; what writes cut short left beside the files is gone after a restart, and
// the player's things at such names stay; a damaged saved battle is kept aside whatever
// stands at its siblings' old names; a won battle
// killed at each step of its files leaves the files before or after, nothing left over.
// The notice of a refused save is on a private Xvfb at 1024 x 600, kept as a picture.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/entry/program_run_fixture.h"
#include "tests/support/program_on_xvfb.h"

#include "player-names.h"

using namespace programrun;
using testsupport::WaitUntilDone;

namespace {

const char kShotsDir[] = ORVEX_SHOTS_DIR;
// The ordinary user the permission cases run the game as (root reads any file).
const std::string kAsNobody = AsOrdinaryUser();
// A won battle: the automated test player plays the first mission to its end screen.
const char kWinFirstMission[] = "--developer --features AUTO_TESTING_MODE --seed 1 --autoplay-mission "
                                "CHAPTER1:MISSION1_1 --autoplay-stop 1 --autoplay-limit 900";
// A menu that submits a score to the local leaderboards as it loads (one that keeps
// every score), so that the run writes them.
const char kSubmitOnMenu[] = "\nLM_SubmitScore (\"JUNGLE_SURVIVAL\", 1234, 56);\n";
// The player's files outside profiles/ and inside it, as names in the player's folder.
const std::vector<std::string> kPlayerFiles = {"user/stats-v111.dat", "user/save-15.dat", "user/config.dat",
                                               "leaderboards-db.xml", "talvik-news.txt", "profiles/index.xml",
                                               "profiles/1.xml"};

std::string Bytes(const fs::path &file)
{
    return ReadAll(file);
}

// The profiles of the player's folder, one after the other.
std::string AllProfiles(const fs::path &player)
{
    std::string all;
    for (int n = 1; n <= 64; n++)
        if (fs::is_regular_file(player / "profiles" / (std::to_string(n) + ".xml")))
            all += ReadAll(player / "profiles" / (std::to_string(n) + ".xml"));
    return all;
}

// The wrapper of a run under the library that logs each step of the player's files (a
// rename that puts a written file in place, a deletion) to the run folder's steps.txt
// and kills the program before the step kill_at (0: none).
std::string KilledAtStep(const fs::path &dir, int kill_at)
{
    return AtFileSteps(ORVEX_STEP_KILLER, dir, std::string(kUserDir) + "/",
                       "ORVEX_KILL_AT_STEP=" + std::to_string(kill_at));
}

// The steps a run under KilledAtStep logged in the run folder, in order.
std::vector<std::string> StepsLogged(const fs::path &dir)
{
    std::vector<std::string> steps;
    std::ifstream in(dir / "steps.txt");
    for (std::string line; std::getline(in, line);)
        steps.push_back(line);
    return steps;
}

// A profile's record of the first mission, written when it is won.
const char kFirstMissionRecord[] = "<node id=\"MISSION1_1\" ";

// Every file under the folder whose name ends with the ending, as paths relative to it.
std::vector<std::string> FilesEndingWith(const fs::path &folder, const std::string &ending)
{
    std::vector<std::string> found;
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder, ignored), end; it != end; it.increment(ignored)) {
        const std::string name = it->path().filename().string();
        if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            found.push_back(fs::relative(it->path(), folder).string());
    }
    return found;
}

// The regular files below the folder named as a write's sibling (player-names.h): what a
// write cut short leaves, found by the writers' rule rather than by one name.
std::vector<std::string> WriteSiblingFiles(const fs::path &folder)
{
    std::vector<std::string> found;
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(folder, ignored), end; it != end; it.increment(ignored))
        if (OV_WriteSiblingEnd(it->path().filename().c_str()) && fs::is_regular_file(it->symlink_status()))
            found.push_back(fs::relative(it->path(), folder).string());
    return found;
}

class ProgramPlayerFiles : public ProgramRunTest {
protected:
    // The run folder and everything in it (the player's files) given to the ordinary user.
    void GiveToNobody()
    {
        ASSERT_EQ(system(("chown -R 65534:65534 '" + dir_.string() + "'").c_str()), 0);
    }
    // A menu edited to submit a score as it loads.
    void SubmitOnMenu()
    {
        ReplaceProgramFile("ui/main-menu.lua", ReadAll(fs::path(kProgramDir) / "ui/main-menu.lua") + kSubmitOnMenu);
    }
    std::string ToMenuAndExit(int run) { return Await(LogName(run), "Screen 'MainMenu' shown.") + "wait 500\nexit\n"; }
};

}  // namespace

// As an ordinary user: the statistics, the local leaderboards and the news state are
// there but of mode 000. A run to the menu says each it reads (the leaderboards, the news
// state) with its reason and keeps it; the menu's score for the leaderboards is refused,
// said and told on screen. A won battle reads the statistics (said), and its save of
// them is refused and told. Each file keeps its bytes and its mode. Made readable again,
// the next win keeps the statistics aside and writes them.
TEST_F(ProgramPlayerFiles, UnreadableFilesAreKeptSaidAndToldWhenASaveIsRefusedForThem)
{
    if (system("command -v setpriv > /dev/null") != 0)
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    if (system((std::string(kAsNobody) + " test -x '" + kProgram + "' -a -r '" + kProgramDir + "/prog.xml'").c_str()) != 0)
        GTEST_SKIP() << "the ordinary user cannot reach the built program (a folder on its way is private)";
    ASSERT_NO_FATAL_FAILURE(GiveToNobody());
    ASSERT_EQ(RunScript(ToMenuAndExit(1), "", kAsNobody), 0) << Output();
    const std::vector<std::pair<std::string, std::string>> files = {
        {"user/stats-v111.dat", std::string(376, 'S')},
        {"leaderboards-db.xml", std::string(kXmlHead) + "\t<array id=\"JUNGLE_SURVIVAL\">\n\t\t<node player=\"Ann\" "
                                                        "points=\"900\" duration=\"40\" />\n\t</array>\n</root>\n"},
        {"talvik-news.txt", "OLD_NEWS=alpha,beta"},
    };
    fs::create_directories(Player() / "user");
    for (const auto &f : files) {
        std::ofstream(Player() / f.first, std::ios::binary) << f.second;
        fs::permissions(Player() / f.first, fs::perms::none);
    }
    ASSERT_NO_FATAL_FAILURE(GiveToNobody());
    SubmitOnMenu();
    ASSERT_EQ(RunScript(Await(LogName(2), "PushScreen: 'PopupOk'") + "wait 300\nexit\n", "", kAsNobody), 0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string menu = Log(2);
    for (const char *name : {"leaderboards-db.xml", "talvik-news.txt"}) {
        EXPECT_EQ(Count(menu, std::string("The file 'user://") + name +
                                  "' is there but cannot be read (Permission denied): it is kept as it is and not "
                                  "written over before it can be read and kept aside."),
                  1u)
            << menu;
    }
    ExpectInOrder(menu, {"Unable to save 'user://leaderboards-db.xml': the damaged file it would replace could not "
                         "be kept aside (Permission denied)",
                         "Telling the player: Your progress could not be saved: \"leaderboards-db.xml\" in the "
                         "game's save folder cannot be read or is damaged, and no copy of it could be kept "
                         "(Permission denied). Let the game read and write there, then play on.",
                         "PushScreen: 'PopupOk'"});

    // The win's statistics stay unsaved to the end: the test player says so and ends 1.
    const int won_status = RunScript(kUntilThePlayerStops, kWinFirstMission, kAsNobody);
    ASSERT_TRUE(WIFEXITED(won_status) && WEXITSTATUS(won_status) == 1) << won_status << "\n" << Output();
    EXPECT_NE(Output().find("AI player: the progress of the run is not all saved"), std::string::npos) << Output();
    const std::string won = Log(3);
    ExpectInOrder(won, {"The file 'user://user/stats-v111.dat' is there but cannot be read (Permission denied)",
                        "Unable to save 'user://user/stats-v111.dat': the damaged file it would replace could not "
                        "be kept aside (Permission denied)",
                        "ended with 'LevelWon'"});
    for (const auto &f : files) {
        SCOPED_TRACE(f.first);
        EXPECT_EQ(fs::status(Player() / f.first).permissions() & fs::perms::all, fs::perms::none);
        fs::permissions(Player() / f.first, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Bytes(Player() / f.first), f.second) << "written over";
        EXPECT_FALSE(fs::exists(Player() / (f.first + ".bad")));
    }

    // The way clear: the next win keeps the statistics aside, then writes them.
    ASSERT_EQ(RunScript(kUntilThePlayerStops, kWinFirstMission, kAsNobody), 0) << Output();
    const std::string again = Log(4);
    EXPECT_NE(again.find("The statistics file 'user://user/stats-v111.dat' is damaged (376 bytes): kept aside as "
                         "'user://user/stats-v111.dat.bad'"),
              std::string::npos)
        << again;
    EXPECT_EQ(Bytes(Player() / "user/stats-v111.dat.bad"), files[0].second);
    EXPECT_EQ(fs::file_size(Player() / "user/stats-v111.dat"), 376u);
}

// As an ordinary user: a profile the index lists whose file is there but of mode 000 is
// said at each start, stays listed and is never written over; once it reads again it is
// the player's profile as before, and the player can go on with it.
TEST_F(ProgramPlayerFiles, UnreadableProfileStaysListedAndComesBackOnceItReads)
{
    if (system("command -v setpriv > /dev/null") != 0)
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    if (system((std::string(kAsNobody) + " test -x '" + kProgram + "' -a -r '" + kProgramDir + "/prog.xml'").c_str()) != 0)
        GTEST_SKIP() << "the ordinary user cannot reach the built program (a folder on its way is private)";
    fs::create_directories(Player() / "profiles");
    const std::string bob = std::string(kXmlHead) +
                            "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Bob\" />\n\t</array>\n"
                            "\t<array id=\"missions\">\n\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
                            "\t</array>\n</root>\n";
    auto index = [&](int active) {
        std::ofstream(Player() / "profiles/index.xml")
            << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t\t<node id=\"2.xml\" />\n"
            << "\t</array>\n\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"" << active
            << "\" />\n\t</array>\n</root>\n";
    };
    std::ofstream(Player() / "profiles/1.xml")
        << kXmlHead << "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Ann\" />\n\t</array>\n</root>\n";
    std::ofstream(Player() / "profiles/2.xml") << bob;
    index(1);
    fs::permissions(Player() / "profiles/2.xml", fs::perms::none);
    ASSERT_NO_FATAL_FAILURE(GiveToNobody());
    for (int run = 1; run <= 2; run++) {
        ASSERT_EQ(RunScript(ToMenuAndExit(run), "", kAsNobody), 0) << Output();
        const std::string log = Log(run);
        EXPECT_EQ(Count(log, "The profile 'user://profiles/2.xml' listed in the index does not open: Permission "
                             "denied."),
                  1u)
            << log;
        EXPECT_EQ(log.find("is damaged (it lists"), std::string::npos) << "the index is not to blame\n" << log;
        const std::string listed = ReadAll(Player() / "profiles/index.xml");
        EXPECT_NE(listed.find("<node id=\"2.xml\" />"), std::string::npos) << listed;
    }
    EXPECT_EQ(fs::status(Player() / "profiles/2.xml").permissions() & fs::perms::all, fs::perms::none);
    fs::permissions(Player() / "profiles/2.xml", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadAll(Player() / "profiles/2.xml"), bob) << "written over";
    EXPECT_FALSE(fs::exists(Player() / "profiles/2.xml.bad"));

    // Readable again and chosen: Bob is loaded with his progress, played on and saved.
    index(1);
    ASSERT_NO_FATAL_FAILURE(GiveToNobody());
    ASSERT_EQ(RunScript(ToMenuAndExit(3), "", kAsNobody), 0) << Output();
    const std::string back = Log(3);
    EXPECT_EQ(back.find("does not open"), std::string::npos) << back;
    EXPECT_NE(back.find("Saving profile 'Bob'"), std::string::npos) << back;
    EXPECT_NE(back.find("ORVEX log: 0 errors,"), std::string::npos) << back;
    EXPECT_NE(ReadAll(Player() / "profiles/2.xml").find("<node id=\"MISSION1_1\" rating=\"3\""), std::string::npos);
}

// Links planted at every player file's old sibling name ("<file>.tmp", and at the index's
// kept copy's) lead to files elsewhere that do not exist, and are no leftovers the start
// removes (only a regular file is). A won battle (the saved battle between waves, the
// statistics, the profile, the index kept aside and written, the settings) and a run
// whose menu submits a score write every file, each in place, and nothing elsewhere;
// every link stays as the player left it.
TEST_F(ProgramPlayerFiles, SavesNeverWriteThroughLinksAtTheirSiblings)
{
    ASSERT_EQ(RunScript(ToMenuAndExit(1)), 0) << Output();
    std::ofstream(Player() / "profiles/index.xml", std::ios::trunc) << "not an index";
    const fs::path elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directories(Player() / "user");
    std::vector<std::string> siblings;
    for (const std::string &file : kPlayerFiles)
        siblings.push_back(file + ".tmp");
    siblings.push_back("profiles/index.xml.bad.tmp");
    int n = 0;
    for (const std::string &sibling : siblings)
        fs::create_symlink(elsewhere / ("target-" + std::to_string(++n)), Player() / sibling);

    ASSERT_EQ(RunScript(kUntilThePlayerStops, kWinFirstMission), 0) << Output();
    SubmitOnMenu();
    ASSERT_EQ(RunScript(ToMenuAndExit(3)), 0) << Output();
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "written through a link: " << fs::directory_iterator(elsewhere)->path();
    const std::string won = Log(2);
    EXPECT_NE(won.find("Writing game state file.."), std::string::npos) << won;
    EXPECT_NE(won.find("kept aside as 'user://profiles/index.xml.bad'"), std::string::npos) << won;
    EXPECT_EQ(Bytes(Player() / "profiles/index.xml.bad"), "not an index");
    EXPECT_EQ(fs::file_size(Player() / "user/stats-v111.dat"), 376u);
    EXPECT_NE(Bytes(Player() / "leaderboards-db.xml").find("points=\"1234\""), std::string::npos);
    EXPECT_NE(AllProfiles(Player()).find(kFirstMissionRecord), std::string::npos);
    // Each write took a name of its own beside the link: the links stay, and no sibling
    // of a write is left.
    n = 0;
    for (const std::string &sibling : siblings)
        EXPECT_EQ(fs::read_symlink(Player() / sibling), elsewhere / ("target-" + std::to_string(++n))) << sibling;
    EXPECT_EQ(WriteSiblingFiles(Player()), std::vector<std::string>{});
    EXPECT_EQ(Count(Log(3), "ORVEX log: 0 errors,"), 1u) << Log(3);
}

// A run killed while it wrote leaves siblings (and a kept copy's) beside every player
// file, under a write's fresh name or the one an older run used; the next start removes
// each, says so, and leaves no sibling of a write anywhere in the player's folder (a
// check that reads the writers' rule, not a list of names). A folder, a pipe or a link
// at such a name is the player's: it stays and is not spoken of.
TEST_F(ProgramPlayerFiles, LeftoverSiblingsAreGoneAfterARestart)
{
    ASSERT_EQ(RunScript(ToMenuAndExit(1)), 0) << Output();
    fs::create_directories(Player() / "user");
    std::vector<std::string> leftovers;
    for (const std::string &file : kPlayerFiles) {
        leftovers.push_back(file + ".tmp");
        leftovers.push_back(file + ".bad.tmp");
        leftovers.push_back(file + ".tmp-k3x9q0ab");
        leftovers.push_back(file + ".bad.tmp-0123abcz");
    }
    for (const std::string &leftover : leftovers)
        std::ofstream(Player() / leftover) << "cut short";
    std::vector<std::string> players;
    int n = 0;
    for (const std::string &file : kPlayerFiles) {
        const std::string at = file + ".tmp-p1ayer" + std::to_string(10 + ++n % 3);
        players.push_back(at);
        switch (n % 3) {
        case 0:
            fs::create_directories(Player() / at);
            std::ofstream(Player() / at / "kept.txt") << "the player's\n";
            break;
        case 1:
            ASSERT_EQ(mkfifo((Player() / at).c_str(), 0644), 0);
            break;
        default:
            fs::create_symlink(Player() / file, Player() / at);
        }
    }
    ASSERT_EQ(RunScript(ToMenuAndExit(2)), 0) << Output();
    const std::string log = Log(2);
    for (const std::string &leftover : leftovers)
        EXPECT_EQ(Count(log, "Removed 'user://" + leftover + "', left by a write that was cut short."), 1u) << leftover;
    EXPECT_EQ(WriteSiblingFiles(Player()), std::vector<std::string>{});
    for (const std::string &at : players) {
        EXPECT_TRUE(fs::exists(fs::symlink_status(Player() / at))) << at;
        EXPECT_EQ(Count(log, at), 0u) << at;
    }
    EXPECT_EQ(Count(log, "ORVEX log: 0 errors, 0 warnings"), 1u) << log;
}

// A damaged saved battle (its header not a saved game's) with a player's folder, with
// contents, at the old name of its copy's sibling (save-15.dat.bad.tmp) and of its own
// (save-15.dat.tmp): nothing at one name blocks a write, so the copy is kept aside, the
// battle's saves and its win are made in the same run, and both folders stay.
TEST_F(ProgramPlayerFiles, DamagedSavedBattleIsKeptAsideWhateverStandsAtTheSiblingsOldName)
{
    ASSERT_EQ(RunScript(ToMenuAndExit(1)), 0) << Output();
    fs::create_directories(Player() / "user/save-15.dat.bad.tmp/keep");
    fs::create_directories(Player() / "user/save-15.dat.tmp/keep");
    const std::string damaged = "NOT-A-SAVE" + std::string(990, 'x');
    std::ofstream(Player() / "user/save-15.dat", std::ios::binary) << damaged;

    ASSERT_EQ(RunScript(kUntilThePlayerStops, kWinFirstMission), 0) << Output();
    const std::string log = Log(2);
    ExpectInOrder(log, {"The saved game 'user://user/save-15.dat' is damaged (1000 bytes): kept aside as "
                        "'user://user/save-15.dat.bad'.",
                        "Writing game state file..", "ended with 'LevelWon'"});
    EXPECT_EQ(Count(log, "in the way"), 0u) << log;
    EXPECT_EQ(Bytes(Player() / "user/save-15.dat.bad"), damaged);
    EXPECT_TRUE(fs::is_directory(Player() / "user/save-15.dat.bad.tmp/keep"));
    EXPECT_TRUE(fs::is_directory(Player() / "user/save-15.dat.tmp/keep"));
    EXPECT_EQ(WriteSiblingFiles(Player()), std::vector<std::string>{});
}

// Continue of the main menu on the 1024 x 600 display (ui/main-menu.lua): shown only while
// a saved battle is there, and tapped it asks "Return to the saved battle?" (PopupLoadGame).
const char kMenuContinue[] = "512 288";

// A won battle killed at each step of its files (each rename that puts a written file in
// place, each deletion), by a library preloaded into the program: the saved battle
// between the waves, the statistics, the profile and the index, the saved battle's
// deletion. The next start after each kill is quiet, finds the saved battle whole or
// none, the win recorded or not, and nothing a write left over; its main menu's Continue
// is tapped where it stands: a start that finds the win in the profile offers no battle
// (a saved battle still there is the won one's, removed and said), and one without the
// win offers the battle under Continue once it was first saved. The kills run side by
// side, each in a run folder of its own, in three shares (each a test with a time of its
// own): the share-th of every three steps.
class ProgramWonBattleKills : public ProgramPlayerFiles, public ::testing::WithParamInterface<size_t> {};

TEST_P(ProgramWonBattleKills, WonBattleKilledAtEachFileStepLeavesTheStateBeforeOrAfter)
{
    std::ofstream(dir_ / "menu.txt") << ToMenuAndExit(1);
    ASSERT_EQ(testsupport::RunHeadless(deadline_, kProgram, dir_.string(), "menu.txt", "", "first.out"), 0);
    // Every kill starts from the player's folder of this first start, copied (logs
    // included, so that each run's log has the same number).
    const fs::path prepared = dir_ / "prepared";
    fs::copy(dir_ / "data", prepared, fs::copy_options::recursive);
    std::ofstream(dir_ / "win.txt") << kUntilThePlayerStops;
    ASSERT_EQ(testsupport::RunHeadless(deadline_, kProgram, dir_.string(), "win.txt", kWinFirstMission, "win.out",
                                       KilledAtStep(dir_, 0)),
              0);
    const std::vector<std::string> steps = StepsLogged(dir_);
    ASSERT_GE(steps.size(), 4u) << "the saved battle, the statistics, the profile, the deletion";
    // The index of the battle's first save among the steps.
    size_t first_save = 0;
    while (first_save < steps.size() && steps[first_save] != "rename ./" + std::string(kUserDir) + "/user/save-15.dat")
        first_save++;
    ASSERT_LT(first_save, steps.size()) << "the battle is saved between its waves";
    RecordProperty("file_steps", (int)steps.size());
    struct Trial {
        fs::path dir;
        bool prepared = false;
        int killed = 0, restarted = -1;
        std::string steps, log, out, stats, save, profile, save_before;
        std::vector<std::string> leftovers;
    };
    std::vector<size_t> share;
    for (size_t i = GetParam(); i < steps.size(); i += 3)
        share.push_back(i);
    std::vector<Trial> trials(steps.size());
    RunSideBySide(share.size(), 4, [&](size_t k) {
        const size_t i = share[k];
        Trial &t = trials[i];
        t.dir = testsupport::MakeRunFolder("killwin", kProgramDir);
        std::error_code copied;
        if (!t.dir.empty())
            fs::copy(prepared, t.dir / "data", fs::copy_options::recursive, copied);
        t.prepared = !t.dir.empty() && !copied;
        if (!t.prepared)
            return;
        std::ofstream(t.dir / "win.txt") << kUntilThePlayerStops;
        t.killed = testsupport::RunHeadless(deadline_, kProgram, t.dir.string(), "win.txt", kWinFirstMission,
                                            "killed.out", KilledAtStep(t.dir, (int)i + 1));
        t.steps = ReadAll(t.dir / "steps.txt");
        t.save_before = fs::exists(t.dir / kUserDir / "user/save-15.dat") ? "there" : "";
        std::ofstream(t.dir / "restart.txt") << TapOn(LogName(3), "MainMenu", kMenuContinue) + "wait 1000\nexit\n";
        t.restarted =
            testsupport::RunHeadless(deadline_, kProgram, t.dir.string(), "restart.txt", "", "restart.out");
        const fs::path player = t.dir / kUserDir;
        t.log = ReadAll(t.dir / LogName(3));
        t.out = ReadAll(t.dir / "restart.out");
        t.stats = fs::exists(player / "user/stats-v111.dat") ? Bytes(player / "user/stats-v111.dat") : "";
        t.save = fs::exists(player / "user/save-15.dat") ? Bytes(player / "user/save-15.dat") : "";
        t.profile = AllProfiles(player);
        t.leftovers = WriteSiblingFiles(player);
        for (const std::string &bad : FilesEndingWith(player, ".bad"))
            t.leftovers.push_back(bad);
    });
    int removed_as_won = 0;
    for (size_t i : share) {
        const Trial &t = trials[i];
        SCOPED_TRACE("killed before step " + std::to_string(i + 1) + " (" + steps[i] + ")");
        std::error_code ignored;
        if (!t.dir.empty())
            fs::remove_all(t.dir, ignored);
        ASSERT_TRUE(t.prepared);
        ASSERT_NE(t.steps.find("killed before step " + std::to_string(i + 1)), std::string::npos) << t.steps;
        ASSERT_EQ(t.restarted, 0) << t.out;
        EXPECT_EQ(Count(t.log, "ORVEX log: 0 errors,"), 1u) << t.log;
        EXPECT_EQ(t.log.find("Incompatible save game header"), std::string::npos) << t.log;
        EXPECT_TRUE(t.stats.empty() || t.stats.size() == 376u) << t.stats.size();
        EXPECT_NE(t.profile.find("</root>"), std::string::npos) << t.profile;
        // Once the battle was first saved: the win recorded in the profile, or its battle
        // still to be resumed.
        const bool win_recorded = t.profile.find(kFirstMissionRecord) != std::string::npos;
        if (i > first_save) {
            EXPECT_TRUE(win_recorded || !t.save.empty()) << "neither the win nor the battle is left";
        }
        // The next start: a counted win offers no battle, and its saved battle, when the
        // kill left it, is gone and said; no win offers the battle under Continue.
        const bool offered = t.log.find("PushScreen: 'PopupLoadGame'") != std::string::npos;
        const bool removed =
            t.log.find("holds already: it is removed.") != std::string::npos;
        removed_as_won += removed;
        if (win_recorded) {
            EXPECT_FALSE(offered) << "a battle whose win is counted is offered again\n" << t.log;
            EXPECT_TRUE(t.save.empty()) << "the won battle's saved game is left";
            EXPECT_EQ(removed, !t.save_before.empty()) << t.log;
        } else {
            EXPECT_EQ(offered, !t.save.empty()) << t.log;
            EXPECT_FALSE(removed) << t.log;
            if (i > first_save) {
                EXPECT_TRUE(offered) << "the battle is not under Continue\n" << t.log;
            }
        }
        EXPECT_EQ(t.leftovers, std::vector<std::string>{});
    }
    RecordProperty("removed_as_won", removed_as_won);
    EXPECT_GT(removed_as_won, 0) << "no kill left a won battle's saved game: the steps between the win and the "
                                    "deletion were not reached";
}
INSTANTIATE_TEST_SUITE_P(EveryThirdStep, ProgramWonBattleKills, ::testing::Values(size_t{0}, size_t{1}, size_t{2}));

// Places on the 1024 x 600 display: Extras (ui/main-menu.lua), Profiles (ui/extras.lua),
// Delete (ui/profiles.lua), Yes of the question (ui/delete-profile.lua).
const char kExtras[] = "512 396", kProfiles[] = "512 234", kDelete[] = "616 411", kYes[] = "608 360";

// The active player Bob deleted on the Profiles screen (Delete, Yes: the profiles saved),
// then the run ends (saved again), killed at each step of its files (each rename that
// puts a written file in place, each deletion). The next start after each kill is quiet,
// with Bob active (the index not yet written) or Ann, Ann's progress in her file, every
// listed profile there, and nothing a write left over. The kills run side by side.
TEST_F(ProgramPlayerFiles, DeleteKilledAtEachFileStepLeavesTheStateBeforeOrAfter)
{
    const std::string ann = "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"2\" />\n";
    auto start_over = [&](const fs::path &dir) {
        const fs::path profiles = dir / kUserDir / "profiles";
        fs::create_directories(profiles);
        std::ofstream(profiles / "1.xml") << kXmlHead << "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Ann\" "
                                                      "/>\n\t</array>\n\t<array id=\"missions\">\n"
                                          << ann << "\t</array>\n</root>\n";
        std::ofstream(profiles / "2.xml") << kXmlHead << "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Bob\" "
                                                      "/>\n\t</array>\n</root>\n";
        std::ofstream(profiles / "index.xml")
            << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t\t<node id=\"2.xml\" />\n"
            << "\t</array>\n\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"1\" />\n\t</array>\n</root>\n";
    };
    const std::string log = LogName(1);
    const std::string script = TapOn(log, "MainMenu", kExtras) + TapOn(log, "Extras", kProfiles) +
                               TapOn(log, "Profiles", kDelete) + TapOn(log, "DeleteProfile", kYes) +
                               Await(log, "Deleting file 'user://profiles/2.xml'") + "wait 300\nexit\n";
    start_over(dir_);
    ASSERT_EQ(RunScript(script, "", KilledAtStep(dir_, 0)), 0) << Output();
    ASSERT_TRUE(AllAwaitsSeen()) << Output();
    const std::vector<std::string> steps = StepsLogged(dir_);
    const std::string index_step = "rename ./" + std::string(kUserDir) + "/profiles/index.xml";
    const size_t index_at = std::find(steps.begin(), steps.end(), index_step) - steps.begin();
    ASSERT_LT(index_at, steps.size()) << "the index is written";
    ASSERT_NE(std::find(steps.begin(), steps.end(), "unlink ./" + std::string(kUserDir) + "/profiles/2.xml"),
              steps.end());
    RecordProperty("file_steps", (int)steps.size());
    struct Trial {
        fs::path dir;
        int restarted = -1;
        std::string steps, log, out, index, ann;
        bool bob_file = false;
        std::vector<std::string> leftovers;
    };
    std::vector<Trial> trials(steps.size());
    RunSideBySide(trials.size(), 4, [&](size_t i) {
        Trial &t = trials[i];
        t.dir = testsupport::MakeRunFolder("killdelete", kProgramDir);
        if (t.dir.empty())
            return;
        start_over(t.dir);
        std::ofstream(t.dir / "delete.txt") << script;
        testsupport::RunHeadless(deadline_, kProgram, t.dir.string(), "delete.txt", "", "killed.out",
                                 KilledAtStep(t.dir, (int)i + 1));
        t.steps = ReadAll(t.dir / "steps.txt");
        std::ofstream(t.dir / "restart.txt") << Await(LogName(2), "Screen 'MainMenu' shown.") + "exit\n";
        t.restarted =
            testsupport::RunHeadless(deadline_, kProgram, t.dir.string(), "restart.txt", "", "restart.out");
        const fs::path profiles = t.dir / kUserDir / "profiles";
        t.log = ReadAll(t.dir / LogName(2));
        t.out = ReadAll(t.dir / "restart.out");
        t.index = ReadAll(profiles / "index.xml");
        t.ann = ReadAll(profiles / "1.xml");
        t.bob_file = fs::exists(profiles / "2.xml");
        t.leftovers = WriteSiblingFiles(t.dir / kUserDir);
    });
    for (size_t i = 0; i < trials.size(); i++) {
        const Trial &t = trials[i];
        SCOPED_TRACE("killed before step " + std::to_string(i + 1) + " (" + steps[i] + ")");
        std::error_code ignored;
        if (!t.dir.empty())
            fs::remove_all(t.dir, ignored);
        ASSERT_NE(t.steps.find("killed before step " + std::to_string(i + 1)), std::string::npos) << t.steps;
        ASSERT_EQ(t.restarted, 0) << t.out;
        EXPECT_EQ(Count(t.log, "ORVEX log: 0 errors,"), 1u) << t.log;
        const std::string active = i <= index_at ? "Bob" : "Ann";
        EXPECT_EQ(Count(t.log, "Saving profile '" + active + "'"), 1u) << t.log;
        EXPECT_EQ(Count(t.log, "Saving profile '"), 1u) << t.log;
        EXPECT_NE(t.ann.find(ann), std::string::npos) << t.ann;
        if (t.index.find("<node id=\"2.xml\" />") != std::string::npos) {
            EXPECT_TRUE(t.bob_file) << t.index;
        }
        EXPECT_EQ(t.leftovers, std::vector<std::string>{});
    }
}

// The notice of a refused save, as the player sees it on a 1024 x 600 screen: the
// program on a private Xvfb, its menu submitting a score as it loads, the local
// leaderboards a folder or a file of 3 GB (too large to read: its true reason and its
// help). The pictures are kept to be looked at.
TEST_F(ProgramPlayerFiles, NoticeOfARefusedSaveOnA1024x600Screen)
{
    enum class Plant { Folder, TooLarge };
    const struct {
        const char *picture;
        Plant plant;
        const char *told;
    } kCases[] = {
        {"notice-folder-1024x600.png", Plant::Folder,
         "could not be written: it is a folder, not a file (Is a directory). Remove it, then play on."},
        {"notice-too-large-1024x600.png", Plant::TooLarge,
         "cannot be read or is damaged, and no copy of it could be kept (File too large). Move the file out of the "
         "game's save folder, then play on."},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.picture);
        testsupport::ProgramOnXvfb x("1024x600x24");
        if (x.name().empty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
        ASSERT_NE(x.display(), nullptr);
        std::error_code ignored;
        fs::remove_all(Player(), ignored);
        fs::create_directories(Player());
        switch (c.plant) {
        case Plant::Folder:
            fs::create_directories(Player() / "leaderboards-db.xml");
            break;
        case Plant::TooLarge:
            std::ofstream(Player() / "leaderboards-db.xml") << kXmlHead;
            fs::resize_file(Player() / "leaderboards-db.xml", 3ull << 30);  // sparse: no disk taken
            break;
        }
        SubmitOnMenu();
        ASSERT_NO_FATAL_FAILURE(x.Start(kProgram, dir_.string(), (dir_ / "run.out").string()));
        ASSERT_TRUE(WaitUntilDone([&] { return Log(1).find("Screen 'PopupOk' shown.") != std::string::npos; }))
            << Log(1) << Output();
        ASSERT_NE(x.FindWindow("Orvex Game"), 0u);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        x.Shot(std::string(kShotsDir) + "/player-files", c.picture);
        // Ended from outside (SIGTERM), the run says what is lost on standard error and
        // waits for no answer on the screen: it ends.
        EXPECT_EQ(x.Stop(), 0);
        EXPECT_EQ(Count(Log(1), std::string("Telling the player: Your progress could not be saved: "
                                            "\"leaderboards-db.xml\" in the game's save folder ") +
                                    c.told),
                  1u)
            << Log(1);
        if (c.plant == Plant::TooLarge) {
            EXPECT_EQ(fs::file_size(Player() / "leaderboards-db.xml"), 3ull << 30);
        }
    }
}
