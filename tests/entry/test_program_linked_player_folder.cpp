// The player who keeps the saves on another disk: before the start the run folder, its
// data/ or a folder beneath (profiles/, user/) is made a link to a folder elsewhere that
// holds a won campaign. The start follows the player's links and holds them for the run:
// the campaign behind them is played (its third mission is open on the play menu, as the
// first two are won), and the test player's win is saved into the link's target (in the
// profile of its own it makes there), the link staying as the player made it. A player's folder that cannot be opened at all is
// told on the screen with what stands there, and with no advice that the run cannot keep.
#include "tests/entry/program_run_fixture.h"

#include <sys/wait.h>


namespace {

using namespace programrun;

// The first two missions won, so the third is open on the play menu.
const char kWonCampaign[] = "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Far\" />\n\t</array>\n"
                            "\t<array id=\"missions\">\n"
                            "\t\t<node id=\"MISSION1_1\" rating=\"2\" times_played=\"1\" />\n"
                            "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n"
                            "\t\t<node id=\"MISSION1_3\" tag=\"1\" />\n\t</array>\n";
// A won battle: the automated test player plays the first mission to its end screen.
const char kWinFirstMission[] = "--developer --features AUTO_TESTING_MODE --seed 1 --autoplay-mission "
                                "CHAPTER1:MISSION1_1 --autoplay-stop 1 --autoplay-limit 900";
// Play of the main menu, and the third mission's row on the play menu (1024 x 600).
const char kPlay[] = "512 342", kThirdRow[] = "240 236";

// The player's folder holds one profile, the active one, with the campaign won so far.
void WriteWonCampaign(const fs::path &player)
{
    fs::create_directories(player / "profiles");
    std::ofstream(player / "profiles/1.xml") << kXmlHead << kWonCampaign << FirstChapterTipsSeen() << "</root>\n";
    std::ofstream(player / "profiles/index.xml")
        << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t</array>\n"
        << "\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"0\" />\n\t</array>\n</root>\n";
}

struct Linked {
    const char *name;
    // The folder made a link, beneath the run folder; "" for the run folder itself (the
    // program then started directly, from another folder, as the data home's run folder).
    const char *folder;
};

const Linked kLinked[] = {
    {"run_folder", ""},
    {"data", "data"},
    {"profiles", "data/Talvik/Orvex_Game/profiles"},
    {"player", "data/Talvik/Orvex_Game"},
};

class ProgramLinkedPlayerFolder : public ProgramRunTest, public ::testing::WithParamInterface<size_t> {
protected:
    // The run: from the run folder, or, for the run folder a link, from a folder that is
    // none with the data home holding the link.
    int RunHere(const Linked &linked, const std::string &script, const std::string &args)
    {
        if (linked.folder[0])
            return RunScript(script, args);
        std::ofstream(dir_ / "start/exit.txt", std::ios::trunc) << script;
        return testsupport::RunHeadless(deadline_, kProgram, (dir_ / "start").string(), "exit.txt", args,
                                        "../run.out", "env XDG_DATA_HOME='" + (dir_ / "home").string() + "'");
    }
};

TEST_P(ProgramLinkedPlayerFolder, TheCampaignBehindThePlayersLinkIsPlayedAndTheWinSavedThere)
{
    const Linked &linked = kLinked[GetParam()];
    // The run folder whose player's folder the program uses.
    const fs::path run = linked.folder[0] ? dir_ : dir_ / "home/orvex-game";
    if (!linked.folder[0]) {
        fs::create_directories(dir_ / "start");
        fs::create_directories(run);
    }
    const fs::path player = run / kUserDir;
    WriteWonCampaign(player);
    // The folder goes to the other disk, and the player's link takes its place.
    const fs::path at = linked.folder[0] ? run / linked.folder : run;
    const fs::path disk = dir_ / "disk" / at.filename();
    fs::create_directories(disk.parent_path());
    fs::rename(at, disk);
    fs::create_directory_symlink(disk, at);
    const fs::path behind = disk / fs::relative(player, at);

    // The log is where the player's folder is: behind the link.
    const std::string log = (behind / "logs/orvex-0001.log").string();
    const int status = RunHere(linked,
                               Await(log, "Screen 'MainMenu' shown.") + Tap(kPlay) +
                                   Await(log, "Screen 'PlayMenu' shown.", 20000) + Tap(kThirdRow) +
                                   Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.", 10000) +
                                   "wait 300\nexit\n",
                               "");
    EXPECT_EQ(status, 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output() << ReadAll(log);
    const std::string first = ReadAll(log);
    EXPECT_NE(first.find("Saving profile 'Far'"), std::string::npos) << first;
    EXPECT_EQ(Count(first + Output(), "cannot be opened"), 0u) << Output();
    EXPECT_EQ(Count(first, "is a link"), 0u) << first;

    // The test player wins the first mission: the win is saved behind the link.
    EXPECT_EQ(RunHere(linked, kUntilThePlayerStops, kWinFirstMission), 0) << Output();
    const std::string won = ReadAll(behind / "logs/orvex-0002.log");
    EXPECT_NE(won.find("ended with 'LevelWon'"), std::string::npos) << won << Output();
    // The test player plays with a profile of its own, made and saved behind the link
    // with the win in it.
    std::string profile;
    for (const fs::directory_entry &e : fs::directory_iterator(behind / "profiles"))
        if (ReadAll(e.path()).find("dev_AIPlayer") != std::string::npos)
            profile = ReadAll(e.path());
    const size_t mission = profile.find("<node id=\"MISSION1_1\"");
    ASSERT_NE(mission, std::string::npos) << profile;
    const std::string line = profile.substr(mission, profile.find('\n', mission) - mission);
    EXPECT_NE(line.find("times_played=\"1\""), std::string::npos) << profile;
    EXPECT_NE(ReadAll(behind / "profiles/1.xml").find("name\" value=\"Far\""), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(at));
}

INSTANTIATE_TEST_SUITE_P(Linked, ProgramLinkedPlayerFolder, ::testing::Range(size_t{0}, std::size(kLinked)),
                         [](const ::testing::TestParamInfo<size_t> &l) { return kLinked[l.param].name; });

// The player keeps more in data/ than the game: a link to /sys, and 4,100 folders of
// their own beside the game's folder; profiles/ is a link to another disk. Under the
// usual limit of 1,024 open files the game starts, the test player's win is saved behind
// the link, and nothing of the player's own is said to be in the way: only the game's
// own folders are looked into.
TEST_F(ProgramLinkedPlayerFolder, OnlyTheGamesWayIsLookedIntoUnderTheUsualLimitOfOpenFiles)
{
    const fs::path player = dir_ / kUserDir;
    WriteWonCampaign(player);
    const fs::path disk = dir_ / "disk/profiles";
    fs::create_directories(disk.parent_path());
    fs::rename(player / "profiles", disk);
    fs::create_directory_symlink(disk, player / "profiles");
    fs::create_directory_symlink("/sys", dir_ / "data/sys");
    fs::create_directory_symlink("/", dir_ / "data/root");
    for (int i = 0; i < 4100; i++)
        fs::create_directory(dir_ / ("data/a" + std::to_string(i)));

    EXPECT_EQ(RunScript(kUntilThePlayerStops, kWinFirstMission, "prlimit --nofile=1024:1024"), 0) << Output();
    const std::string log = Log(1);
    EXPECT_NE(log.find("ended with 'LevelWon'"), std::string::npos) << log << Output();
    const std::string said = log + Output();
    EXPECT_EQ(Count(said, "in the way"), 0u) << said;
    EXPECT_EQ(Count(said, "is a link"), 0u) << said;
    EXPECT_EQ(Count(said, "Too many open files"), 0u) << said;
    std::string profile;
    for (const fs::directory_entry &e : fs::directory_iterator(disk))
        if (ReadAll(e.path()).find("dev_AIPlayer") != std::string::npos)
            profile = ReadAll(e.path());
    EXPECT_NE(profile.find("<node id=\"MISSION1_1\""), std::string::npos) << profile;
    EXPECT_TRUE(fs::is_symlink(player / "profiles"));
}

// The player's folder a link to a disk that is not there: the start says so in the
// player's notice with what stands there and no advice to play on, since nothing of the
// run can be kept; a next start, once the disk is back, plays the campaign on it.
TEST_F(ProgramLinkedPlayerFolder, APlayersFolderThatCannotBeOpenedIsToldInTrueWords)
{
    const fs::path disk = dir_ / "disk/data";
    fs::create_directory_symlink(disk, dir_ / "data");
    EXPECT_EQ(RunScript(Await("run.out", "Telling the player") + "wait 300\nexit\n"), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string out = Output();
    const std::string said = "The player's folder './data' is a link to '" + disk.string() +
                             "', which cannot be opened (No such file or directory): nothing of the player's is read "
                             "from it or saved in it this run.";
    EXPECT_EQ(Count(out, said), 1u) << out;
    // The notice names the folder and asks for a new start, never to play on.
    EXPECT_NE(out.find("Telling the player: Your progress could not be saved: the game's save folder './data' is a "
                       "link to '" + disk.string() + "', which cannot be opened (No such file or directory). Nothing "
                       "is saved this run: clear the way, then start the game again."),
              std::string::npos)
        << out;
    EXPECT_EQ(Count(out, "then play on"), 0u) << out;
    EXPECT_FALSE(fs::exists(disk));

    // The disk back, with the campaign on it: the next start plays it.
    WriteWonCampaign(disk / "Talvik/Orvex_Game");
    const std::string log = (disk / "Talvik/Orvex_Game/logs/orvex-0001.log").string();
    EXPECT_EQ(RunScript(Await(log, "Screen 'MainMenu' shown.") + "wait 300\nexit\n"), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    EXPECT_NE(ReadAll(log).find("Saving profile 'Far'"), std::string::npos) << ReadAll(log);
}

}  // namespace
