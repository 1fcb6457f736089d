// Every folder of the player's swapped for a link while the built program plays, run
// headless in developer mode: a first clean run makes a profile and saves an edit of a
// screen's layout, and the folders it leaves (the run folder, data/ and every folder
// below it: the logs, the profiles, the developer edits and theirs) are the ones swapped.
// A look-alike copy of the run folder goes outside; then, from the second run's first
// removal of an old log on (its logs rotating), a thread exchanges each of those folders
// with a link into that copy, over and over (renameat2 RENAME_EXCHANGE), while the run
// adds and deletes profiles from the console and saves edits in the edit mode. Once the
// run has done so a few times the swapping stops, and the run adds one more profile and
// saves one more edit. Nothing outside changes (no file there made, removed, replaced or
// written), nothing of the player's is called damaged or kept aside, and every profile
// made while the folders were swapped is on the disk at the end, beside those made
// before.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/entry/program_run_fixture.h"

using namespace programrun;

namespace {

// How often the second run adds two profiles, deletes one and saves an edit while the
// folders are swapped.
const int kRounds = 3;

// The developer console's line: opened with the key left of 1, the text entered, closed.
std::string Console(const std::string &lua)
{
    return "key '\xc2\xa7' press\ntext " + lua + "\nkey return press\nkey '\xc2\xa7' press\n";
}

// The edit mode's save of the screen on top: on, the first component after the backdrop
// chosen (Tab twice) and moved one step down, saved, off; each step once the one before
// it is said in the log. Each save moves it further: no two saves write the same bytes.
std::string SaveAnEdit(const std::string &log)
{
    return "key lctrl down\nkey 'E' press\nkey lctrl up\n" + Await(log, "UI edit mode on.") +
           "key tab press\nkey tab press\nkey down press\nkey 'S' press\n" + Await(log, "Exporting UISet to ") +
           "key lctrl down\nkey 'E' press\nkey lctrl up\n" + Await(log, "UI edit mode off.");
}

// Two profiles added, saved, the second deleted when it is the active one (its making
// may have been refused) and the profiles saved again, all from one console line; then
// an edit saved.
std::string ARound(const std::string &log, const std::string &keep, const std::string &gone)
{
    const std::string add = "AddProfile (\"" + keep + "\") AddProfile (\"" + gone + "\") SaveProfiles () ";
    return Console(add + "if GetProfileValue (\"!INFO\", \"name\", \"value\") == \"" + gone +
                   "\" then DeleteProfile (GetProfile ()) end SaveProfiles ()") +
           Await(log, "Entered '" + add) + SaveAnEdit(log);
}

// Every entry below the folder, links not followed: its kind, inode and bytes. A file
// made, removed, replaced (a new inode) or written shows as a difference.
std::map<std::string, std::string> Snapshot(const fs::path &folder)
{
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0)
            continue;
        std::string entry = std::to_string(st.st_mode & S_IFMT) + ":" + std::to_string(st.st_ino);
        if (S_ISREG(st.st_mode))
            entry += ":" + ReadAll(it->path());
        tree[it->path().lexically_relative(folder).string()] = entry;
    }
    return tree;
}

// One folder swapped: its name in the folder that holds it, reached through a handle on
// that folder taken before any swap, so that every exchange acts on the run folder's own
// tree, never through a link swapped in above it.
struct Swapped {
    fs::path folder;
    int parent = -1;
    std::string name;
    std::string link;  // the sibling link, name + "-link"
};

bool Exchange(const Swapped &s)
{
    return renameat2(s.parent, s.name.c_str(), s.parent, s.link.c_str(), RENAME_EXCHANGE) == 0;
}

// The folder stands in its place (not the link).
bool InPlace(const Swapped &s)
{
    struct stat st;
    return fstatat(s.parent, s.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// How often the text stands in the file named in the folder held.
size_t CountIn(int folder, const char *name, const std::string &text)
{
    const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::string all;
    char block[65536];
    for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
        all.append(block, (size_t)n);
    close(fd);
    return Count(all, text);
}

// The lines of the log about the profiles, the index and the console: what a failed
// check of the profiles is read against.
std::string ProfileLines(const std::string &log)
{
    std::string lines;
    for (size_t at = 0, end; at < log.size(); at = end + 1) {
        end = log.find('\n', at);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(at, end - at);
        for (const char *about : {"rofile", "index", "Entered '"}) {
            if (line.find(about) != std::string::npos) {
                lines += line + "\n";
                break;
            }
        }
    }
    return lines;
}

class ProgramSwappedWhileItPlays : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        char name[] = "/tmp/orvex-outside-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        outside_ = name;
        char control[] = "/tmp/orvex-control-XXXXXX";
        ASSERT_NE(mkdtemp(control), nullptr);
        control_ = control;
    }
    void TearDown() override
    {
        StopSwapping();
        for (const Swapped &s : swapped_)
            close(s.parent);
        std::error_code ignored;
        fs::remove(dir_.string() + "-link", ignored);
        fs::remove_all(outside_, ignored);
        fs::remove_all(control_, ignored);
        ProgramRunTest::TearDown();
    }
    // Ends the swapping and puts every folder back in its place.
    void StopSwapping()
    {
        stop_ = true;
        if (swapper_.joinable())
            swapper_.join();
        for (const Swapped &s : swapped_) {
            if (!InPlace(s)) {
                EXPECT_TRUE(Exchange(s)) << s.folder;
            }
        }
    }

    // Outside the player's folder: the look-alike the links lead to, and the test's own
    // files the run awaits (never swapped).
    fs::path outside_, control_;
    std::vector<Swapped> swapped_;
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread swapper_;
};

}  // namespace

TEST_F(ProgramSwappedWhileItPlays, NothingOutsideChangesAndTheProgressMadeMeanwhileIsSaved)
{
    // The first run, nothing swapped: a profile made and an edit saved.
    const std::string first = LogName(1);
    ASSERT_EQ(RunScript(Await(first, "Screen 'MainMenu' shown.") + Console("AddProfile (\"First\") SaveProfiles ()") +
                            Await(first, "Entered 'AddProfile (\"First\")") + SaveAnEdit(first) + "exit\n",
                        "--developer"),
              0)
        << Output();
    ASSERT_TRUE(AllAwaitsSeen()) << Output();

    // The folders the run wrote in: the run folder, and data/ and every folder below it.
    std::vector<fs::path> folders = {dir_};
    for (auto it = fs::recursive_directory_iterator(dir_ / "data"); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_directory() && !it->is_symlink())
            folders.push_back(it->path());
    folders.insert(folders.begin() + 1, dir_ / "data");
    for (const char *wrote : {"logs", "profiles", "dev-edits", "dev-edits/ui"}) {
        ASSERT_NE(std::find(folders.begin(), folders.end(), Player() / wrote), folders.end()) << wrote;
    }

    // Older runs' logs, so that the next start removes the oldest beyond the ten it keeps.
    for (int run = 2; run <= 12; run++)
        std::ofstream(dir_ / LogName(run)) << "an older run's log " << run << "\n";

    // The look-alike outside: a copy of the run folder, its files by the same names, each
    // folder's link leading to its copy there.
    const fs::path look_alike = outside_ / "run";
    fs::copy(dir_, look_alike, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    for (const fs::path &folder : folders) {
        Swapped s;
        s.folder = folder;
        s.parent = open(folder.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(s.parent, 0) << folder;
        s.name = folder.filename().string();
        s.link = s.name + "-link";
        swapped_.push_back(s);
        const fs::path copy = look_alike / folder.lexically_relative(dir_);
        ASSERT_EQ(symlinkat(copy.lexically_normal().c_str(), s.parent, s.link.c_str()), 0) << folder;
    }
    const std::map<std::string, std::string> outside_before = Snapshot(outside_);

    // The second run: paused after its first removal of an old log until the swapping has
    // begun; it awaits its own output, which it writes to a descriptor, and the end of the
    // swapping in a folder of the test's that is not swapped.
    const int run_folder = open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(run_folder, 0);
    const fs::path control = control_;
    const fs::path begun = control / "begun", ended_swapping = control / "stopped";
    std::string script = Await("run.out", "Screen 'MainMenu' shown.");
    for (int round = 1; round <= kRounds; round++)
        script += ARound("run.out", "Keep" + std::to_string(round), "Gone" + std::to_string(round));
    script += Await(ended_swapping.string(), "stopped") + Console("AddProfile (\"After\") SaveProfiles ()") +
              Await("run.out", "Entered 'AddProfile (\"After\")") + SaveAnEdit("run.out") + "exit\n";
    const std::string wrapper = AtFileSteps(ORVEX_STEP_KILLER, control, "/logs/orvex-",
                                            "ORVEX_PAUSE_AFTER_STEP=1 ORVEX_PAUSE_UNTIL='" + begun.string() + "'");
    std::atomic<bool> run_ended{false};
    int status = -1;
    std::thread run([&] {
        status = RunScript(script, "--developer", wrapper);
        run_ended = true;
    });
    const auto paused = [&] {
        return run_ended || ReadAll(control / "steps.txt").find("paused after step ") != std::string::npos;
    };
    testsupport::WaitUntilDone(paused);
    // The pause is at the removal of one of the three oldest logs, in whatever order the
    // folder lists them.
    const std::string steps = ReadAll(control / "steps.txt");
    bool at_rotation = false;
    for (int oldest = 1; oldest <= 3; oldest++)
        at_rotation = at_rotation || steps == "unlink ./" + LogName(oldest) + "\npaused after step 1\n";
    EXPECT_TRUE(at_rotation) << "the pause is not at the logs' rotation: " << steps;

    // Every folder exchanged with its link and back, round and round, from the pause on,
    // until the run has made its rounds: the run goes on once each has been swapped.
    swapper_ = std::thread([&] {
        while (!stop_)
            for (const Swapped &s : swapped_)
                if (Exchange(s))
                    swaps_++;
    });
    testsupport::WaitUntilDone([&] { return run_ended || swaps_ >= (long)(2 * swapped_.size()); });
    std::ofstream(begun) << "begun";
    testsupport::WaitUntilDone(
        [&] { return run_ended || CountIn(run_folder, "run.out", "UI edit mode off.") >= (size_t)kRounds; });
    const long swaps = swaps_;
    StopSwapping();
    std::ofstream(ended_swapping) << "stopped";
    run.join();
    close(run_folder);
    const std::map<std::string, std::string> outside_after = Snapshot(outside_);

    EXPECT_EQ(status, 0) << Output();
    ASSERT_TRUE(AllAwaitsSeen()) << Output();
    EXPECT_GE(swaps, (long)(2 * swapped_.size())) << Output();
    // Nothing outside was made, removed, replaced or written.
    for (const auto &entry : outside_after) {
        const auto before = outside_before.find(entry.first);
        EXPECT_TRUE(before != outside_before.end() && before->second == entry.second)
            << "outside: " << entry.first << (before == outside_before.end() ? " made" : " replaced or written");
    }
    for (const auto &entry : outside_before)
        EXPECT_EQ(outside_after.count(entry.first), 1u) << "outside: " << entry.first << " removed";

    // The logs rotated in the player's own folder: the ten newest kept.
    const std::string second = Log(13);
    ASSERT_NE(second.find("Logging started"), std::string::npos) << Output();
    for (int run = 1; run <= 13; run++)
        EXPECT_EQ(fs::exists(dir_ / LogName(run)), run > 3) << LogName(run);

    // Nothing reached or refused was taken for damage; no file is kept aside.
    for (const char *said : {"damaged", "kept aside", "does not read"})
        EXPECT_EQ(Count(second, said), 0u) << said << "\n" << second;
    for (auto it = fs::recursive_directory_iterator(dir_ / "data"); it != fs::recursive_directory_iterator(); ++it)
        EXPECT_EQ(it->path().string().find(".bad"), std::string::npos) << it->path();

    // The edit saved once the swapping stopped is on the disk as the run last exported it.
    const size_t exported = second.rfind("Exporting UISet to 'user://");
    ASSERT_NE(exported, std::string::npos) << second;
    const size_t name_at = exported + 27, name_end = second.find('\'', name_at);
    const std::string edit = second.substr(name_at, name_end - name_at);
    EXPECT_EQ(edit.rfind("dev-edits/ui/", 0), 0u) << edit;
    EXPECT_EQ(second.find("Unable to save", exported), std::string::npos) << second.substr(exported);
    EXPECT_TRUE(fs::is_regular_file(Player() / edit)) << edit;
    EXPECT_NE(ReadAll(Player() / edit).find("CreateComp ("), std::string::npos) << edit;

    // A next start lists every profile made before the swapping and after it, and each
    // made while the folders were swapped unless its making was refused and said (no
    // free name could be told while the way to the profiles was blocked); none deleted.
    const std::string third = LogName(14);
    EXPECT_EQ(RunScript(TapOn(third, "MainMenu", "512 396") + TapOn(third, "Extras", "512 234") +
                        Await(third, "Profiles listed: ") + "exit\n"),
              0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    const std::string listed = Log(14);
    const size_t list = listed.find("Profiles listed: ");
    ASSERT_NE(list, std::string::npos) << listed;
    const std::string profiles = listed.substr(list, listed.find('\n', list) - list);
    for (const char *made : {"'Player'", "'First'", "'After'"})
        EXPECT_NE(profiles.find(made), std::string::npos) << made << " in " << profiles << "\n" << ProfileLines(second);
    for (int round = 1; round <= kRounds; round++) {
        const std::string keep = "Keep" + std::to_string(round);
        const size_t from = second.find("Entered 'AddProfile (\"" + keep + "\")");
        ASSERT_NE(from, std::string::npos) << keep;
        const size_t to = second.find("Entered '", from + 1);
        const bool refused = second.substr(from, to - from).find("No profile can be made") != std::string::npos;
        if (!refused) {
            EXPECT_NE(profiles.find("'" + keep + "'"), std::string::npos)
                << keep << " in " << profiles << "\n" << ProfileLines(second);
        }
    }
    // A round deletes its second profile only when that profile became the active one
    // (its making as the active one may be refused while the way is blocked); every one
    // the run deleted stays gone.
    for (int round = 1; round <= kRounds; round++) {
        const std::string gone = "Gone" + std::to_string(round);
        const bool deleted = second.find("Marking profile '" + gone + "' for deletion.") != std::string::npos ||
                             second.find("Deleting profile '" + gone + "'") != std::string::npos;
        if (deleted) {
            EXPECT_EQ(profiles.find("'" + gone + "'"), std::string::npos) << gone << " in " << profiles;
        }
    }
}
