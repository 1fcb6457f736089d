// The runs' logs in user://logs: each start makes its log afresh at the first name where
// nothing stands, after the newest log; whatever stands at a log name is never opened,
// blocked on or written through; the oldest logs beyond the number kept are removed
// (regular files and links only); one log stops at its size bound with a last line.
#include "tests/support/engine_harness.h"
#include "tests/support/permissions.h"

#include "core/console.h"
#include "core/run-logs.h"

#include <fcntl.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace harness;

namespace {

const char kLogs[] = "data/Talvik/Test_Game/logs";
const char kHead[] = "ORVEX (core version 2958)\n-------------------------\nLogging started on ";

std::string LogName(int n)
{
    char name[32];
    snprintf(name, sizeof name, "orvex-%.4d.log", n);
    return name;
}

std::string LogPath(int n)
{
    return std::string(kLogs) + "/" + LogName(n);
}

void MakeLogsFolder()
{
    mkdir("data", 0755);
    mkdir("data/Talvik", 0755);
    mkdir("data/Talvik/Test_Game", 0755);
    ASSERT_EQ(mkdir(kLogs, 0755), 0);
}

void WriteText(const std::string &path, const std::string &text)
{
    std::ofstream(path) << text;
}

mode_t KindAt(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

std::set<std::string> NamesIn(const std::string &folder)
{
    std::set<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (struct dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Ends the test program, naming what it waited on, when a start does not come back
// within the deadline (a start that blocks on a pipe would otherwise hang for good).
class Deadline {
public:
    // Made before standard error is captured: it says so on the real one.
    Deadline(const std::string &what, std::chrono::seconds limit)
        : stderr_(dup(2)), watcher_([this, what, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
                  dprintf(stderr_, "BLOCKED: %s did not come back within %lld s\n", what.c_str(),
                          (long long)limit.count());
                  _exit(3);
              }
          })
    {
    }
    ~Deadline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        watcher_.join();
        close(stderr_);
    }

private:
    int stderr_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread watcher_;
};

class RunLogs : public EngineTest {
protected:
    void TearDown() override
    {
        EngineTest::TearDown();
        ov_con.log_limit = ovConsole::kLogLimit;
    }

    // A start as an ordinary user (root's way past file permissions dropped), under a
    // deadline; what went to standard error meanwhile.
    std::string StartAsUser(const std::string &what)
    {
        Deadline deadline(what, std::chrono::seconds(20));
        ::testing::internal::CaptureStderr();
        {
            PermissionsEnforced user;
            StartEngine();
        }
        return ::testing::internal::GetCapturedStderr();
    }
};

// ---- the numbering over whatever stands at a log name --------------------------

struct Standing {
    const char *what;
    std::function<void(const std::string &at)> make;
    std::function<void(const std::string &at)> still_there;  // unchanged, not written through
};

const std::string kOutside = "outside.txt";  // beside data/, outside the player's folder
const std::string kDanglingTarget = "data/Talvik/Test_Game/made-by-a-link.log";

const Standing kStanding[] = {
    {"a named pipe", [](const std::string &at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
     [](const std::string &at) { EXPECT_TRUE(S_ISFIFO(KindAt(at))); }},
    {"a folder", [](const std::string &at) { ASSERT_EQ(mkdir(at.c_str(), 0755), 0); },
     [](const std::string &at) {
         EXPECT_TRUE(S_ISDIR(KindAt(at)));
         EXPECT_TRUE(NamesIn(at).empty());
     }},
    {"a dangling link", [](const std::string &at) { ASSERT_EQ(symlink("../made-by-a-link.log", at.c_str()), 0); },
     [](const std::string &at) {
         EXPECT_TRUE(S_ISLNK(KindAt(at)));
         EXPECT_EQ(KindAt(kDanglingTarget), 0u) << "a file was made where the link points";
     }},
    {"a link to a file outside the folder",
     [](const std::string &at) {
         WriteText(kOutside, "the outside file's own bytes\n");
         char *real = realpath(kOutside.c_str(), nullptr);
         ASSERT_NE(real, nullptr);
         ASSERT_EQ(symlink(real, at.c_str()), 0);
         free(real);
     },
     [](const std::string &at) {
         EXPECT_TRUE(S_ISLNK(KindAt(at)));
         EXPECT_EQ(ReadFile(kOutside), "the outside file's own bytes\n");
     }},
    {"a file of mode 000",
     [](const std::string &at) {
         WriteText(at, "unreadable lines\n");
         ASSERT_EQ(chmod(at.c_str(), 0), 0);
     },
     [](const std::string &at) {
         EXPECT_EQ(KindAt(at), (mode_t)(S_IFREG | 0));
         EXPECT_EQ(ReadFile(at), "unreadable lines\n");
     }},
    {"an earlier log of mode 200",
     [](const std::string &at) {
         WriteText(at, "an earlier run's lines\n");
         ASSERT_EQ(chmod(at.c_str(), 0200), 0);
     },
     [](const std::string &at) {
         EXPECT_EQ(KindAt(at), (mode_t)(S_IFREG | 0200));
         EXPECT_EQ(ReadFile(at), "an earlier run's lines\n");
     }},
};

TEST_F(RunLogs, WhatStandsAtALogNameIsPassedOverUntouchedAndTheLogIsMadeAfresh)
{
    // Each thing alone at the first name, and after an earlier log.
    for (const Standing &s : kStanding) {
        for (bool after_earlier : {false, true}) {
            SCOPED_TRACE(std::string(s.what) + (after_earlier ? " after an earlier log" : " alone"));
            TearDown();
            SetUp();
            MakeLogsFolder();
            int at = 1;
            if (after_earlier)
                WriteText(LogPath(at++), "the first run's lines\n");
            s.make(LogPath(at));
            std::string err = StartAsUser(s.what);
            EXPECT_EQ(err.find("Log "), std::string::npos) << err;
            ASSERT_TRUE(ov_con.log_to_file);
            EXPECT_EQ(std::string(ov_con.log_path), "./" + LogPath(at + 1));
            EXPECT_EQ(KindAt(LogPath(at + 1)), (mode_t)(S_IFREG | 0644));
            EXPECT_EQ(ReadFile(LogPath(at + 1)).rfind(kHead, 0), 0u);
            s.still_there(LogPath(at));
            if (after_earlier) {
                EXPECT_EQ(ReadFile(LogPath(1)), "the first run's lines\n");
            }
            std::set<std::string> expected = {LogName(at), LogName(at + 1)};
            if (after_earlier)
                expected.insert(LogName(1));
            EXPECT_EQ(NamesIn(kLogs), expected);
            std::set<std::string> beside = {"logs"};
            EXPECT_EQ(NamesIn("data/Talvik/Test_Game"), beside) << "nothing made beside the logs folder";
        }
    }
}

// ---- which logs are kept -------------------------------------------------------

// Logs at every number of the layout ("other" numbers hold folders); the start makes
// `made` and leaves exactly `kept` of the logs.
struct Layout {
    const char *what;
    std::vector<std::pair<int, int>> logs;  // ranges of numbers, both ends included
    std::vector<int> folders;
    int made;
    std::vector<std::pair<int, int>> kept;
};

std::set<int> Numbers(const std::vector<std::pair<int, int>> &ranges)
{
    std::set<int> out;
    for (const auto &r : ranges)
        for (int n = r.first; n <= r.second; n++)
            out.insert(n);
    return out;
}

const Layout kLayouts[] = {
    {"no log yet", {}, {}, 1, {}},
    {"a gap below the newest", {{1, 2}, {5, 5}}, {}, 6, {{1, 2}, {5, 5}}},
    {"the newest at the top", {{9999, 9999}}, {}, 1, {{9999, 9999}}},
    {"logs gone round past the top", {{9991, 9999}, {1, 4}}, {}, 5, {{9995, 9999}, {1, 4}}},
    {"a gap after going round", {{9993, 9999}, {1, 3}, {7, 7}}, {}, 8, {{9995, 9999}, {1, 3}, {7, 7}}},
    {"a folder at the top", {{9988, 9998}}, {9999}, 1, {{9990, 9998}}},
    {"a folder at the next number", {{1, 12}}, {13, 14}, 15, {{4, 12}}},
    {"twelve logs", {{1, 12}}, {}, 13, {{4, 12}}},
};

TEST_F(RunLogs, NewestLogsAreKeptGoingRoundPastTheTop)
{
    ASSERT_EQ((int)ovConsole::kLogsKept, 10) << "docs/player-files.md states the number kept";
    for (const Layout &l : kLayouts) {
        SCOPED_TRACE(l.what);
        TearDown();
        SetUp();
        MakeLogsFolder();
        for (int n : Numbers(l.logs))
            WriteText(LogPath(n), "run " + std::to_string(n) + "\n");
        for (int n : l.folders)
            ASSERT_EQ(mkdir(LogPath(n).c_str(), 0755), 0);
        StartEngine();
        EXPECT_EQ(std::string(ov_con.log_path), "./" + LogPath(l.made));
        std::set<std::string> expected;
        for (int n : Numbers(l.kept)) {
            expected.insert(LogName(n));
            EXPECT_EQ(ReadFile(LogPath(n)), "run " + std::to_string(n) + "\n");
        }
        for (int n : l.folders)
            expected.insert(LogName(n));
        expected.insert(LogName(l.made));
        EXPECT_EQ(NamesIn(kLogs), expected);
        const int removed = (int)(Numbers(l.logs).size() - Numbers(l.kept).size());
        EXPECT_EQ(CountLogged("Removed " + std::to_string(removed) + " old log"), removed ? 1 : 0);
    }
}

TEST_F(RunLogs, StartOver300OldLogsKeepsTheNewestAndLeavesAllElseAlone)
{
    MakeLogsFolder();
    WriteText(kOutside, "the outside file's own bytes\n");
    char *real = realpath(kOutside.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    for (int n = 1; n <= 300; n++) {
        if (n == 5) {
            ASSERT_EQ(mkdir(LogPath(n).c_str(), 0755), 0);
            WriteText(LogPath(n) + "/inside.txt", "inside\n");
        } else if (n == 7) {
            ASSERT_EQ(mkfifo(LogPath(n).c_str(), 0644), 0);
        } else if (n == 9 || n == 296) {
            ASSERT_EQ(symlink(real, LogPath(n).c_str()), 0);
        } else {
            WriteText(LogPath(n), "run " + std::to_string(n) + "\n");
        }
    }
    free(real);
    const char *others[] = {"notes.txt", "orvex-0001.log.bak", "orvex-12345.log", "orvex-0000.log", "Orvex-0002.log",
                            "orvex-002.log"};
    for (const char *o : others)
        WriteText(std::string(kLogs) + "/" + o, "not a run's log\n");

    std::string err = StartAsUser("a start over 300 old logs");
    EXPECT_EQ(err.find("Log "), std::string::npos) << err;
    EXPECT_EQ(std::string(ov_con.log_path), "./" + LogPath(301));
    // Kept: the new log and the nine before it, the link among them; the folder, the
    // pipe and every name that is no run's log stay; the old link is gone, its target not.
    std::set<std::string> expected = {LogName(5), LogName(7)};
    for (int n = 292; n <= 301; n++)
        expected.insert(LogName(n));
    for (const char *o : others)
        expected.insert(o);
    EXPECT_EQ(NamesIn(kLogs), expected);
    EXPECT_EQ(ReadFile(LogPath(5) + "/inside.txt"), "inside\n");
    EXPECT_TRUE(S_ISFIFO(KindAt(LogPath(7))));
    EXPECT_TRUE(S_ISLNK(KindAt(LogPath(296))));
    EXPECT_EQ(ReadFile(kOutside), "the outside file's own bytes\n");
    EXPECT_EQ(ReadFile(LogPath(300)), "run 300\n");
    // 291 numbers below the kept ones, less the folder and the pipe.
    EXPECT_EQ(CountLogged("Removed 289 old logs from 'user://logs': the newest 10 logs are kept."),
              1);
    ORVEX_Shutdown();
    EXPECT_NE(ReadFile(LogPath(301)).find("] Removed 289 old logs from "), std::string::npos);
}

TEST_F(RunLogs, OldLogsThatCannotBeRemovedAreSaidOnceWithTheReason)
{
    MakeLogsFolder();
    for (int n = 1; n <= 13; n++)
        WriteText(LogPath(n), "run " + std::to_string(n) + "\n");
    // The folder stays writable for the new log but refuses removals: sticky, and the
    // old logs belong to another user.
    for (int n = 1; n <= 13; n++)
        ASSERT_EQ(chown(LogPath(n).c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(kLogs, 01777), 0);
    ASSERT_EQ(chown(kLogs, 65534, 65534), 0);
    std::string err = StartAsUser("a start beside old logs it may not remove");
    EXPECT_EQ(err.find("Log "), std::string::npos) << err;
    EXPECT_EQ(std::string(ov_con.log_path), "./" + LogPath(14));
    EXPECT_EQ(CountLogged("Old log 'user://logs/orvex-0004.log' could not be removed (Operation not "
                          "permitted), nor 3 older ones."),
              1);
    EXPECT_FALSE(Logged("Removed "));
    EXPECT_EQ(NamesIn(kLogs).size(), 14u);
}

// ---- every name taken ----------------------------------------------------------

// All 9,999 log names taken (what the numbering before could leave): the oldest earlier
// log, a regular file or a link (never its target), goes first and the new log takes
// its name, said in the new log; folders and pipes are passed over; with no earlier log
// among them the start carries on without a log and removes nothing.
struct AllTaken {
    const char *what;
    std::function<void(int n, const std::string &at, const std::string &outside)> make;
    int made;     // the new log's number; 0: none
    int removed;  // the old logs removed after it is made
};

TEST_F(RunLogs, EveryNameTakenTheOldestLogMakesRoom)
{
    const AllTaken kCases[] = {
        {"9,999 earlier logs",
         [](int n, const std::string &at, const std::string &) { WriteText(at, "run " + std::to_string(n) + "\n"); },
         1, 9989},
        {"the oldest a link out of the folder",
         [](int n, const std::string &at, const std::string &outside) {
             if (n == 1)
                 ASSERT_EQ(symlink(outside.c_str(), at.c_str()), 0);
             else
                 WriteText(at, "run " + std::to_string(n) + "\n");
         },
         1, 9989},
        {"a folder and a pipe at the oldest numbers",
         [](int n, const std::string &at, const std::string &) {
             if (n == 1)
                 ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
             else if (n == 2)
                 ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
             else
                 WriteText(at, "run " + std::to_string(n) + "\n");
         },
         3, 9987},
        {"no earlier log: folders only",
         [](int, const std::string &at, const std::string &) { ASSERT_EQ(mkdir(at.c_str(), 0755), 0); }, 0,
         0},
    };
    for (const AllTaken &c : kCases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeLogsFolder();
        WriteText(kOutside, "the outside file's own bytes\n");
        char *real = realpath(kOutside.c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        const std::string outside = real;
        free(real);
        for (int n = 1; n <= 9999; n++)
            ASSERT_NO_FATAL_FAILURE(c.make(n, LogPath(n), outside));
        const std::string err = StartAsUser(c.what);
        EXPECT_EQ(ReadFile(kOutside), "the outside file's own bytes\n");
        if (!c.made) {
            EXPECT_NE(err.find("has no free log name (orvex-0001.log to orvex-9999.log are all taken); carrying on "
                               "without a log."),
                      std::string::npos)
                << err;
            EXPECT_FALSE(ov_con.log_to_file);
            EXPECT_EQ(NamesIn(kLogs).size(), 9999u);
            continue;
        }
        EXPECT_EQ(err.find("Log "), std::string::npos) << err;
        ASSERT_TRUE(ov_con.log_to_file);
        EXPECT_EQ(std::string(ov_con.log_path), "./" + LogPath(c.made));
        EXPECT_EQ(KindAt(LogPath(c.made)), (mode_t)(S_IFREG | 0644));
        EXPECT_EQ(CountLogged("Log folder 'user://logs' had no free log name: its oldest log, '" +
                              LogName(c.made) + "', was removed first to make this one."),
                  1);
        EXPECT_EQ(CountLogged("Removed " + std::to_string(c.removed) + " old logs"), 1);
        std::set<std::string> expected = {LogName(c.made)};
        for (int n = 9991; n <= 9999; n++)
            expected.insert(LogName(n));
        for (int n = 1; n < c.made; n++)
            expected.insert(LogName(n));  // the folder and the pipe stay
        EXPECT_EQ(NamesIn(kLogs), expected);
        if (c.made == 3) {
            EXPECT_TRUE(S_ISDIR(KindAt(LogPath(1))));
            EXPECT_TRUE(S_ISFIFO(KindAt(LogPath(2))));
        }
        ORVEX_Shutdown();
        EXPECT_NE(ReadFile(LogPath(c.made)).find("was removed first to make this one."), std::string::npos);
        StartEngine();  // the next start takes the next name, as ever
        EXPECT_EQ(std::string(ov_con.log_path), "./" + LogPath(c.made + 1));
    }
}

// A name made after the folder was listed (another start's log, a link put there) is
// never opened: the new log is made afresh at the next name where nothing stands.
TEST_F(RunLogs, ANameMadeAfterTheListingIsNeverOpened)
{
    MakeLogsFolder();
    WriteText(LogPath(1), "run 1\n");
    WriteText(kOutside, "the outside file's own bytes\n");
    char *real = realpath(kOutside.c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const int dir = open(kLogs, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    std::unique_ptr<ovRunLogNames> names(new ovRunLogNames);
    int error = 0;
    ASSERT_TRUE(OVI_ListRunLogs(dir, names.get(), &error));
    // Between the listing and the open: the next two names are taken.
    WriteText(LogPath(2), "another start's lines\n");
    ASSERT_EQ(symlink(real, LogPath(3).c_str()), 0);
    free(real);
    int number = 0;
    const int fd = OVI_MakeRunLog(dir, names.get(), &number, &error);
    EXPECT_EQ(number, 4);
    ASSERT_GE(fd, 0) << strerror(error);
    ASSERT_EQ(write(fd, "new\n", 4), 4);
    close(fd);
    close(dir);
    EXPECT_EQ(ReadFile(LogPath(2)), "another start's lines\n");
    EXPECT_EQ(ReadFile(kOutside), "the outside file's own bytes\n");
    EXPECT_EQ(ReadFile(LogPath(4)), "new\n");
    EXPECT_EQ(names->kind[2], OV_RUN_LOG_OLD);
    EXPECT_EQ(names->kind[3], OV_RUN_LOG_OLD);
}

// ---- the size bound ------------------------------------------------------------

namespace {
void PrintMany(void *)
{
    for (int i = 0; i < 300; i++)
        ov->OV_Printf("a worker's line %d of some length to fill the log\n", i);
}
}  // namespace

struct Bound {
    int64_t limit;
    const char *words;
    int line_length;
};

TEST_F(RunLogs, LogStopsAtItsBoundWithOneLastLineWhateverThreadWrites)
{
    const Bound kBounds[] = {{4096, "4096 bytes", 40}, {1 << 20, "1 MB", 3000}, {5000, "5000 bytes", 1000}};
    for (const Bound &b : kBounds) {
        SCOPED_TRACE(b.words);
        TearDown();
        SetUp();
        switches.developer_mode = true;
        StartEngine();
        EXPECT_EQ(ov_con.log_limit, (int64_t)32 << 20) << "docs/player-files.md states the bound";
        ov_con.log_limit = b.limit;
        ::testing::internal::CaptureStderr();
        for (int t = 0; t < 3; t++)
            ov->OV_CreateThread("Filler", PrintMany, nullptr, 0);
        const std::string text(b.line_length, 'x');
        for (int64_t i = 0; i < b.limit / b.line_length + 10; i++)
            ov->OV_Printf("%s\n", text.c_str());
        while (OVT_GetNumberOfThreadsRunning() > 0)
            usleep(1000);
        ov->OV_Printf("after the stop\n");
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("after the stop\n"), std::string::npos) << "standard error goes on";
        EXPECT_TRUE(Logged("after the stop")) << "the line store goes on";
        EXPECT_EQ(ov_con.log_file, nullptr);

        const std::string log = ReadFile(LogPath(1));
        const std::string last = std::string("Log stopped here: it reached ") + b.words + "; later lines are not kept.\n";
        EXPECT_LE((int64_t)log.size(), b.limit);
        ASSERT_GE(log.size(), last.size());
        EXPECT_EQ(log.substr(log.size() - last.size()), last);
        EXPECT_EQ(log.find("Log stopped here"), log.size() - last.size()) << "said once";
        // Whole lines only before it: the head, then numbered lines.
        const size_t first_line = log.find('\n', log.find("Logging started on "));
        std::regex whole("[0-9]{4,}: \\[[0-9:.]+\\] [^\n]+\n");
        size_t at = first_line + 1;
        for (size_t end; (end = log.find('\n', at)) < log.size() - last.size(); at = end + 1)
            ASSERT_TRUE(std::regex_match(log.substr(at, end + 1 - at), whole)) << log.substr(at, end + 1 - at);
        // It stopped at the line that would have passed the bound, not before: no line
        // with its number and time is longer than `longest`.
        const int64_t longest = std::max<int64_t>(b.line_length + 1, 60) + 32;
        EXPECT_GT((int64_t)log.size() + longest, b.limit);
        ORVEX_Shutdown();
        EXPECT_EQ(ReadFile(LogPath(1)), log) << "nothing after the last line, not even the statistics";
    }
}

TEST_F(RunLogs, BoundReachedByTheFirstLineStopsOnALineOfItsOwn)
{
    ov_con.log_limit = 150;  // the head lines take about 70 bytes, the first line more
    StartEngine();
    ov->OV_Printf("%s\n", std::string(200, 'y').c_str());
    const std::string log = ReadFile(LogPath(1));
    EXPECT_TRUE(std::regex_match(log, std::regex("ORVEX \\(core version 2958\\)\n-+\nLogging started on [0-9-]+\\.\n"
                                                 "Log stopped here: it reached 150 bytes; later lines are not kept\\.\n")))
        << log;
}

}  // namespace
