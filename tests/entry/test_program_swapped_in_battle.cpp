// Things put in the player's folder while the program runs, through the built program
// run headless: after the battle's first save a folder of the player's is swapped for a
// link to a folder outside (user/ and profiles/), or a named pipe is put at a file
// (user/save-15.dat and profiles/index.xml). The test player then wins the battle, and
// a next run adds a profile and deletes one. No removal or rename of the run goes through
// the link swapped in or over the pipe: nothing outside changes or goes, the link and the
// pipe stay, each refusal is said with its kind, and the player is told of the save it
// stops. A link found at the next start is taken as the player's own (saves kept on
// another disk): that run plays in the folder it leads to.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/entry/program_run_fixture.h"

using namespace programrun;

namespace {

// A won battle: the automated test player plays the first mission to its end screen.
const char kWinFirstMission[] = "--developer --features AUTO_TESTING_MODE --seed 1 --autoplay-mission "
                                "CHAPTER1:MISSION1_1 --autoplay-stop 1 --autoplay-limit 900";
// The saved battle's file in the player's folder, whose first step (the battle's first
// save put in place) the program pauses after until the swap is made.
const char kSavedBattle[] = "user/save-15.dat";

// Places on the 1024 x 600 display: Extras (ui/main-menu.lua), Profiles (ui/extras.lua),
// New and Delete (ui/profiles.lua), OK of the new profile (ui/new-profile.lua), Yes of
// the question (ui/delete-profile.lua).
const char kExtras[] = "512 396", kProfiles[] = "512 234", kNew[] = "408 411", kNewOk[] = "608 372";
const char kDelete[] = "616 411", kDeleteYes[] = "608 360";
// OK of the notice of a refused save (ui/popup-ok.lua).
const char kPopupOk[] = "512 354";

// The active profile deleted and then a new profile "Cara" made, as a player does it.
// When the deletion's save is refused (told), the player's notice is read and closed
// before the new profile is made.
std::string DeleteAndAddAProfile(const std::string &log, bool told, bool told_at_start)
{
    const std::string notice = told ? TapOn(log, "PopupOk", kPopupOk) +
                                          Await(log, "Removing 'PopupOk' from Screen Stack")
                                    : "";
    // The start's notice (the saved battle cannot be reached) read first.
    const std::string to_extras = told_at_start ? Await(log, "Screen 'MainMenu' shown.") +
                                                      TapOn(log, "PopupOk", kPopupOk) +
                                                      Await(log, "Removing 'PopupOk' from Screen Stack") +
                                                      "wait 300\n" + Tap(kExtras)
                                                : TapOn(log, "MainMenu", kExtras);
    return to_extras + TapOn(log, "Extras", kProfiles) + TapOn(log, "Profiles", kDelete) +
           TapOn(log, "DeleteProfile", kDeleteYes) + Await(log, "Removing 'DeleteProfile' from Screen Stack") +
           notice + "wait 300\n" + Tap(kNew) + Await(log, "Screen 'NewProfile' shown.") + "text Cara\n" + Tap(kNewOk) +
           Await(log, "chosen: 'Cara'.") + "wait 1000\nexit\n";
}

// Every entry under the folder with its kind and bytes.
std::map<std::string, std::string> Tree(const fs::path &folder)
{
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path &p = it->path();
        const fs::file_status st = fs::symlink_status(p);
        std::string what = fs::is_symlink(st)     ? "link"
                           : fs::is_fifo(st)      ? "pipe"
                           : fs::is_directory(st) ? "folder"
                                                  : "file:" + ReadAll(p);
        tree[fs::relative(p, folder).string()] = what;
    }
    return tree;
}

// One thing swapped in: where, what, and what is said of it. A link in place of user/
// stops the win's removal of the saved battle; a link in place of profiles/ stops the
// profiles' writes (so the win is not on the disk and the saved battle is kept); a pipe
// at the saved battle stops the next save's rename, and the win's removal finds no saved
// battle of the game's there: it leaves the pipe, and nothing of the run is lost; a pipe
// at the index stops the profiles' renames. At the next start a link is the player's own.
struct Swap {
    const char *name;
    const char *place;  // in the player's folder
    bool link;          // a link to a folder outside, else a named pipe
    bool told_at_deletion;  // the profile deletion's save is refused and told
    // The next start reads the profiles: false when the link stands on their way, so
    // that none is listed to delete (the profiles cannot be reached, which is no damage).
    bool profiles_read;
    // The lines that must be said, each at least once, in the two runs' logs.
    std::vector<std::string> said;
    // The next start tells the player that the saved battle cannot be reached.
    bool told_at_start = false;
    // The run the swap is made in ends with a save of the player's not made.
    bool lost = true;
};

const std::vector<Swap> &Swaps()
{
    static const std::vector<Swap> swaps = {
        {"user_link", "user", true, false, true,
         {"Unable to delete 'user://user/save-15.dat': 'user://user' is a link to a folder in the way",
          "The saved game 'user://user/save-15.dat' could not be deleted.",
          "Unable to save 'user://user/save-15.dat': 'user://user' is a link to a folder in the way"}},
        {"profiles_link", "profiles", true, false, true,
         {"Unable to save 'user://profiles/", ".xml': 'user://profiles' is a link to a folder in the way"}},
        {"save_pipe", "user/save-15.dat", false, false, true,
         {"Nothing to delete at 'user://user/save-15.dat': a named pipe stands there, not a file of the game's; "
          "it is left as it is.",
          "Unable to save 'user://user/save-15.dat': it is a named pipe, not a file",
          "The refused save of 'user://user/save-15.dat' is dropped: the file is deleted (no file of the game's is "
          "on the disk).",
          "Telling the player: Your progress cannot be read: \"user/save-15.dat\" in the game's save folder cannot be "
          "reached: it is a named pipe, not a file"},
         true, false},
        {"index_pipe", "profiles/index.xml", false, true, true,
         {"Telling the player: Your progress could not be saved: \"profiles/index.xml\""}},
    };
    return swaps;
}

}  // namespace

class ProgramSwappedInBattle : public ProgramRunTest, public ::testing::WithParamInterface<size_t> {
protected:
    // Wins the first mission with the program paused right after the battle's first save
    // is put in place, and makes `swap` in that pause: the swap is at that step however
    // fast the program runs. The wait is on the pause, at whatever step it came, or on the
    // run's end, so that a pause elsewhere fails here (and is let go without the swap)
    // instead of holding the program. Gives the run's exit status; `*swapped` says whether
    // the swap was made, `*steps` what the program had done by the pause.
    int WinWithASwapAfterTheFirstSave(const std::function<void()> &swap, bool *swapped, std::string *steps)
    {
        std::atomic<bool> ended{false};
        int status = -1;
        *swapped = false;
        const fs::path go = dir_ / "swapped";
        const std::string wrapper = AtFileSteps(ORVEX_STEP_KILLER, dir_, kSavedBattle,
                                                "ORVEX_PAUSE_AFTER_STEP=1 ORVEX_PAUSE_UNTIL='" + go.string() + "'");
        std::thread run([&] {
            status = RunScript(kUntilThePlayerStops, kWinFirstMission, wrapper);
            ended = true;
        });
        while (!ended && ReadAll(dir_ / "steps.txt").find("paused after step ") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        *steps = ReadAll(dir_ / "steps.txt");
        const std::string first_save = "rename ./" + std::string(kUserDir) + "/" + kSavedBattle + "\n";
        EXPECT_EQ(*steps, first_save + "paused after step 1\n") << "the pause is not after the battle's first save";
        if (!ended && *steps == first_save + "paused after step 1\n") {
            swap();
            *swapped = true;
        }
        std::ofstream(go) << "go";
        run.join();
        return status;
    }
};

TEST_P(ProgramSwappedInBattle, NoRemovalOrRenameGoesThroughAndEachRefusalIsSaidAndTold)
{
    const Swap &swap = Swaps()[GetParam()];
    const fs::path player = Player();
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "outside the player's folder";
    std::map<std::string, std::string> outside_before;
    bool swapped = false;
    std::string steps;
    const int status = WinWithASwapAfterTheFirstSave([&] {
        const fs::path at = player / swap.place;
        if (swap.link) {
            // The folder's files go outside, by the same names, and a link takes its place.
            fs::copy(at, outside / swap.place, fs::copy_options::recursive);
            fs::rename(at, player / (std::string(swap.place) + "-away"));
            fs::create_directory_symlink(outside / swap.place, at);
        } else {
            fs::remove(at);
            EXPECT_EQ(mkfifo(at.c_str(), 0644), 0);
        }
        outside_before = Tree(outside);
    }, &swapped, &steps);
    ASSERT_TRUE(swapped) << Output() << Log(1) << steps;
    // The test player won, but what stands in the way kept the win's saves from the disk
    // to the end: it ends with status 1 and says why. A pipe in place of the saved battle
    // holds no battle the win's removal could lose: that run ends as one with all saved.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (swap.lost ? 1 : 0)) << status << "\n" << Output();
    EXPECT_EQ(Output().find("AI player: the progress of the run is not all saved") != std::string::npos, swap.lost)
        << Output();
    if (!swap.lost) {
        for (const char *untrue : {"could not be deleted", "Unable to delete", "before it could be"})
            EXPECT_EQ(Count(Log(1) + Output(), untrue), 0u) << untrue << "\n" << Log(1) << Output();
    }
    // Nothing outside changed or went in the run the swap was made in.
    EXPECT_EQ(Tree(outside), outside_before);
    const std::string next =
        swap.profiles_read ? DeleteAndAddAProfile(LogName(2), swap.told_at_deletion, swap.told_at_start)
                           : TapOn(LogName(2), "MainMenu", kExtras) + TapOn(LogName(2), "Extras", kProfiles) +
                                 Await(LogName(2), "Profiles listed: ; chosen: ''.") + "wait 300\nexit\n";
    EXPECT_EQ(RunScript(next), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();

    const std::string won = Log(1), profiles = Log(2), all = won + profiles;
    EXPECT_NE(won.find("ended with 'LevelWon'"), std::string::npos) << won;
    // What was put in stands; the next start took a link as the player's own and played
    // in the folder it leads to.
    if (swap.link && std::string(swap.place) == "profiles") {
        std::string profiles;
        for (const fs::directory_entry &e : fs::directory_iterator(outside / swap.place))
            profiles += ReadAll(e.path());
        EXPECT_NE(profiles.find("<node id=\"name\" value=\"Cara\" />"), std::string::npos) << profiles;
    }
    const fs::file_status st = fs::symlink_status(player / swap.place);
    EXPECT_TRUE(swap.link ? fs::is_symlink(st) : fs::is_fifo(st)) << swap.place;
    // Each refusal is said with its kind, and the player is told: by the notice on the
    // screens when they settle (the profiles' runs), or, where the test player ends the
    // run at the win's screen before the notice can show, by the failed save's own line,
    // which raises it.
    for (const std::string &line : swap.said)
        EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
    EXPECT_EQ(Count(all, "is not a registered player file"), 0u) << all;
    EXPECT_EQ(Count(all, "Refused the name"), 0u) << all;
    // Nothing a link on the way keeps from the program is taken for a damaged file (a
    // pipe at a file's own name is that file's trouble, said as such).
    if (swap.link) {
        EXPECT_EQ(Count(all, "is damaged"), 0u) << all;
        EXPECT_EQ(Count(all, "kept aside as"), 0u) << all;
    }
}

INSTANTIATE_TEST_SUITE_P(Swapped, ProgramSwappedInBattle, ::testing::Range(size_t{0}, Swaps().size()),
                         [](const ::testing::TestParamInfo<size_t> &swap) { return Swaps()[swap.param].name; });

namespace {

// Exchanges the folder with a link to a copy of it outside (the look-alike files the
// program would find there), or, given the link, puts the folder back in its place.
void SwapForLink(const fs::path &folder, const fs::path &outside_copy)
{
    const fs::path away = folder.string() + "-away";
    if (fs::is_symlink(folder)) {
        fs::remove(folder);
        fs::rename(away, folder);
        return;
    }
    if (!fs::exists(outside_copy))
        fs::copy(folder, outside_copy, fs::copy_options::recursive);
    fs::rename(folder, away);
    fs::create_directory_symlink(outside_copy, folder);
}

}  // namespace

// The player data itself (the run folder's data/) swapped for a link to a look-alike copy
// outside, after the battle's first save: the program holds its player data from the
// start of the run, so the win and everything after it land in the player's own folder
// and nothing outside changes; no file is called damaged, kept aside or unreachable. A
// next start that finds data/ a link takes it as the player's own, made before the start,
// and plays in the folder it leads to.
TEST_F(ProgramSwappedInBattle, ThePlayerDataSwappedForALinkChangesNothingOutside)
{
    const fs::path data = dir_ / "data";
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    std::map<std::string, std::string> outside_before;
    bool swapped = false;
    std::string steps;
    const int status = WinWithASwapAfterTheFirstSave([&] {
        SwapForLink(data, outside / "data");
        outside_before = Tree(outside);
    }, &swapped, &steps);
    const std::map<std::string, std::string> outside_after = Tree(outside);
    if (swapped)
        SwapForLink(data, outside / "data");
    ASSERT_TRUE(swapped) << Output() << Log(1) << steps;
    EXPECT_EQ(status, 0) << Output();
    EXPECT_EQ(outside_after, outside_before);

    // The win was played and kept in the player's own folder: its log goes on past the
    // swap, the saved battle is gone and the profile holds the win.
    const std::string won = Log(1);
    EXPECT_NE(won.find("ended with 'LevelWon'"), std::string::npos) << won;
    EXPECT_NE(won.find("Deleting save game.."), std::string::npos) << won;
    EXPECT_FALSE(fs::exists(Player() / kSavedBattle));
    std::string profiles;
    for (const fs::directory_entry &e : fs::directory_iterator(Player() / "profiles"))
        profiles += ReadAll(e.path());
    EXPECT_NE(profiles.find("<node id=\"MISSION1_1\""), std::string::npos) << profiles;
    for (const char *said : {"damaged", "kept aside", "cannot be reached", "is a link"})
        EXPECT_EQ(Count(won, said), 0u) << said << "\n" << won;

    // A start with data/ a link, made before it as a player keeps the saves on another
    // disk: the folder it leads to is the player's for that run (its log is there), and
    // the folder left behind is not touched.
    SwapForLink(data, outside / "data");
    const std::map<std::string, std::string> away_then = Tree(dir_ / "data-away");
    const int second = RunScript("wait 1000\nexit\n");
    const std::map<std::string, std::string> away_later = Tree(dir_ / "data-away");
    SwapForLink(data, outside / "data");
    EXPECT_EQ(second, 0) << Output();
    EXPECT_EQ(Output().find("cannot be opened"), std::string::npos) << Output();
    EXPECT_TRUE(fs::is_regular_file(outside / LogName(2))) << Output();
    EXPECT_EQ(away_later, away_then);
}

// No descriptor is left open by the player's folder's walk, its writes or its logs: the
// won battle (every save of the battle, the win's profile, statistics and leaderboards)
// plays to its end with few descriptors allowed, far fewer than its saves would leave
// open if each kept one.
TEST_F(ProgramSwappedInBattle, TheWonBattlePlaysWithFewDescriptors)
{
    const char *limit = getenv("ORVEX_TEST_NOFILE");
    const std::string nofile = limit && limit[0] ? limit : "40";
    EXPECT_EQ(RunScript(kUntilThePlayerStops, kWinFirstMission, "prlimit --nofile=" + nofile + ":" + nofile), 0)
        << Output();
    const std::string won = Log(1);
    EXPECT_NE(won.find("ended with 'LevelWon'"), std::string::npos) << won;
    EXPECT_NE(won.find("Deleting save game.."), std::string::npos) << won;
    EXPECT_EQ(Count(won + Output(), "Too many open files"), 0u) << won;
}

namespace {

// The steps of the player's folder a won battle makes (a rename onto a file, a deletion),
// counted over every file of the player's: the profiles at the start (5: the index is
// written once, then left as it is while nothing of it changes), the battle's first
// save, and after it, with user/ a link, only the profiles' saves (their two files, the
// index unchanged): at the win (2), again at the win (2), after the result screen (2)
// and as the run ends (2).
const char kEveryPlayerFile[] = "Orvex_Game/";
const int kBattlesFirstSave = 6;

// When user/ is put back, as a step after which the program pauses: the win's first
// profile save (the statistics were refused just before it), after the result screen,
// and the last step of the run (its profiles' save as it ends; the run's last try of a
// refused save comes after it).
struct PutBack {
    const char *name;
    int step;
};
const PutBack kPutBacks[] = {{"at_the_win", 7}, {"after_the_result_screen", 11}, {"right_before_quit", 14}};

}  // namespace

// The player's statistics of a won battle are saved although user/ was a link when the
// battle ended: user/ is swapped for a link to a copy outside after the battle's first
// save and put back at a moment after the win; the refused save of the statistics (and
// the refused deletion of the saved battle) are made once it is back, before the run
// ends, and the statistics file holds what a run without the swap saves. Nothing outside
// changes.
class ProgramRefusedStatistics : public ProgramRunTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ProgramRefusedStatistics, TheWinsStatisticsAreSavedOnceUserIsBack)
{
    const PutBack &put_back = kPutBacks[GetParam()];
    const fs::path player = Player();
    const fs::path stats = player / "user/stats-v111.dat";
    // What the win saves when nothing is swapped.
    ASSERT_EQ(RunScript(kUntilThePlayerStops, kWinFirstMission), 0) << Output();
    const std::string expected = ReadAll(stats);
    ASSERT_EQ(expected.size(), 376u);
    fs::remove_all(dir_ / "data");

    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    const fs::path swapped = dir_ / "swapped", back = dir_ / ("swapped-" + std::to_string(put_back.step));
    const std::string wrapper =
        AtFileSteps(ORVEX_STEP_KILLER, dir_, kEveryPlayerFile,
                    "ORVEX_PAUSE_AFTER_STEP=" + std::to_string(kBattlesFirstSave) + "," +
                        std::to_string(put_back.step) + " ORVEX_PAUSE_UNTIL='" + swapped.string() + "'");
    std::atomic<bool> ended{false};
    int status = -1;
    std::thread run([&] {
        status = RunScript(kUntilThePlayerStops, kWinFirstMission, wrapper);
        ended = true;
    });
    // Each pause is waited for where the program makes it (or the run's end, which fails).
    auto await_pause = [&](int step) {
        const std::string line = "paused after step " + std::to_string(step) + "\n";
        while (!ended && ReadAll(dir_ / "steps.txt").find(line) == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string steps = ReadAll(dir_ / "steps.txt");
        return steps.find(line) != std::string::npos;
    };
    std::map<std::string, std::string> outside_before;
    bool first = await_pause(kBattlesFirstSave);
    std::string steps = ReadAll(dir_ / "steps.txt");
    EXPECT_NE(steps.find("user/save-15.dat\npaused after step " + std::to_string(kBattlesFirstSave)), std::string::npos)
        << steps;
    EXPECT_FALSE(fs::exists(stats)) << "no statistics before the win";
    if (first) {
        fs::copy(player / "user", outside / "user", fs::copy_options::recursive);
        fs::rename(player / "user", player / "user-away");
        fs::create_directory_symlink(outside / "user", player / "user");
        outside_before = Tree(outside);
    }
    std::ofstream(swapped) << "go";
    const bool second = first && await_pause(put_back.step);
    steps = ReadAll(dir_ / "steps.txt");
    if (second) {
        fs::remove(player / "user");
        fs::rename(player / "user-away", player / "user");
    }
    std::ofstream(back) << "go";
    run.join();
    ASSERT_TRUE(first && second) << Output() << Log(1) << steps;
    EXPECT_EQ(status, 0) << Output();
    // Up to the pause, the statistics were refused and nothing of user/ was renamed.
    EXPECT_EQ(Count(steps.substr(steps.find("paused after step " + std::to_string(kBattlesFirstSave))), "/user/"), 0u)
        << steps;

    const std::string won = Log(1);
    EXPECT_NE(won.find("ended with 'LevelWon'"), std::string::npos) << won;
    EXPECT_NE(won.find("Unable to save 'user://user/stats-v111.dat': 'user://user' is a link to a folder in the way"),
              std::string::npos)
        << won;
    EXPECT_NE(won.find("Saved 'user://user/stats-v111.dat' after all"), std::string::npos) << won;
    // The saved battle's deletion at the win, refused while user/ was a link, is made too.
    const bool deletion_refused = won.find("The saved game 'user://user/save-15.dat' could not be deleted.") != std::string::npos;
    EXPECT_EQ(won.find("Deleted 'user://user/save-15.dat' after all") != std::string::npos, deletion_refused) << won;
    EXPECT_EQ(deletion_refused, put_back.step > kBattlesFirstSave + 1) << won;
    EXPECT_EQ(Count(won, "the run ends before it could be saved"), 0u) << won;
    EXPECT_EQ(ReadAll(stats), expected);
    EXPECT_FALSE(fs::exists(fs::symlink_status(player / "user/save-15.dat")));
    EXPECT_EQ(Tree(outside), outside_before);
}

INSTANTIATE_TEST_SUITE_P(PutBack, ProgramRefusedStatistics, ::testing::Range(size_t{0}, std::size(kPutBacks)),
                         [](const ::testing::TestParamInfo<size_t> &p) { return kPutBacks[p.param].name; });
