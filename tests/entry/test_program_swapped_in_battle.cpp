// Things put in the player's folder while the program runs, through the built program
// run headless: after the battle's first save a folder of the player's is swapped for a
// link to a folder outside (user/ and profiles/), or a named pipe is put at a file
// (user/save-15.dat and profiles/index.xml). The test player then wins the battle, and
// a next run adds a profile and deletes one. No removal or rename goes through the link
// or over the pipe: nothing outside changes or goes, the link and the pipe stay, each
// refusal is said with its kind, and the player is told of the save it stops.
#include <sys/stat.h>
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
// The battle's first save is on the disk.
const char kFirstSave[] = "Writing game state file..";

// Places on the 1024 x 600 display: Extras (ui/main-menu.lua), Profiles (ui/extras.lua),
// New and Delete (ui/profiles.lua), OK of the new profile (ui/new-profile.lua), Yes of
// the question (ui/delete-profile.lua).
const char kExtras[] = "512 396", kProfiles[] = "512 234", kNew[] = "408 411", kNewOk[] = "608 372";
const char kDelete[] = "616 411", kDeleteYes[] = "608 360";

// A new profile "Cara" made and then a profile deleted, as a player does it.
std::string AddAndDeleteAProfile(const std::string &log)
{
    return TapOn(log, "MainMenu", kExtras) + TapOn(log, "Extras", kProfiles) + TapOn(log, "Profiles", kNew) +
           Await(log, "Screen 'NewProfile' shown.") + "text Cara\n" + Tap(kNewOk) + Await(log, "chosen: 'Cara'.") +
           Await(log, "Screen 'Profiles' shown.") + Tap(kDelete) + TapOn(log, "DeleteProfile", kDeleteYes) +
           Await(log, "Screen 'Profiles' shown.") + "wait 300\nexit\n";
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

// One way of swapping something in: what is put, and what is said of it.
struct Swap {
    const char *name;
    std::vector<std::string> places;  // in the player's folder
    const char *kind;                 // the words of its kind
    // What each removal refused at the saved battle names as in the way.
    const char *save_in_the_way;
};

const std::vector<Swap> &Swaps()
{
    static const std::vector<Swap> swaps = {
        {"links", {"user", "profiles"}, "a link", "user://user"},
        {"pipes", {"user/save-15.dat", "profiles/index.xml"}, "a named pipe", "user://user/save-15.dat"},
    };
    return swaps;
}

}  // namespace

class ProgramSwappedInBattle : public ProgramRunTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ProgramSwappedInBattle, NoRemovalOrRenameGoesThroughAndEachRefusalIsSaidAndTold)
{
    const Swap &swap = Swaps()[GetParam()];
    const fs::path player = Player();
    const fs::path outside = dir_ / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "keep.txt") << "outside the player's folder";
    std::map<std::string, std::string> outside_before;
    std::atomic<bool> ended{false}, swapped{false};
    int status = -1;
    std::thread run([&] {
        status = RunScript(kUntilThePlayerStops, kWinFirstMission);
        ended = true;
    });
    // Waits on the battle's first save, then swaps at once.
    while (!ended && Log(1).find(kFirstSave) == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended) {
        for (const std::string &place : swap.places) {
            const fs::path at = player / place;
            if (std::string(swap.name) == "links") {
                // The folder's files go outside, by the same names, and a link takes its place.
                fs::copy(at, outside / place, fs::copy_options::recursive);
                fs::rename(at, player / (place + "-away"));
                fs::create_directory_symlink(outside / place, at);
            } else {
                fs::remove(at);
                EXPECT_EQ(mkfifo(at.c_str(), 0644), 0);
            }
        }
        outside_before = Tree(outside);
        swapped = true;
    }
    run.join();
    ASSERT_TRUE(swapped) << Output() << Log(1);
    EXPECT_EQ(status, 0) << Output();
    EXPECT_EQ(RunScript(AddAndDeleteAProfile(LogName(2))), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();

    const std::string won = Log(1), profiles = Log(2), all = won + profiles;
    EXPECT_NE(won.find("ended with 'LevelWon'"), std::string::npos) << won;
    // Nothing outside changed or went; what was put in stands.
    EXPECT_EQ(Tree(outside), outside_before);
    for (const std::string &place : swap.places) {
        const fs::file_status st = fs::symlink_status(player / place);
        EXPECT_TRUE(std::string(swap.name) == "links" ? fs::is_symlink(st) : fs::is_fifo(st)) << place;
    }
    // The win's removal of the saved battle is refused, said with its kind, and told.
    EXPECT_EQ(Count(won, std::string("Refused to delete 'user://user/save-15.dat': '") + swap.save_in_the_way +
                             "' is " + swap.kind + ", not a file."),
              1u)
        << won;
    EXPECT_NE(all.find("Telling the player: Your progress could not be saved: "), std::string::npos) << all;
    if (std::string(swap.name) == "pipes") {
        // The saves after the swap are refused at their rename, the pipe named.
        EXPECT_GE(Count(won, "is a named pipe, not a file: it is not replaced."), 1u) << won;
    }
    EXPECT_EQ(Count(all, "is not a registered player file"), 0u) << all;
    EXPECT_EQ(Count(all, "Refused the name"), 0u) << all;
}

INSTANTIATE_TEST_SUITE_P(Swapped, ProgramSwappedInBattle, ::testing::Range(size_t{0}, Swaps().size()),
                         [](const ::testing::TestParamInfo<size_t> &swap) { return Swaps()[swap.param].name; });
