// The log file when it cannot be made or written: one line on standard error with the
// path and the reason, and the run carries on without a log file, every later line
// said on standard error instead (once), outside developer mode too.
#include "tests/support/engine_harness.h"

#include "core/console.h"
#include "tests/support/permissions.h"

#include <dirent.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

using namespace harness;

namespace {

const char kUserDir[] = "data/Talvik/Test_Game";

int CountOccurrences(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

bool NamesInEmpty(const char *folder)
{
    DIR *d = opendir(folder);
    if (!d)
        return false;
    int n = 0;
    while (struct dirent *e = readdir(d))
        n += strcmp(e->d_name, ".") && strcmp(e->d_name, "..");
    closedir(d);
    return n == 0;
}

class LogFailure : public EngineTest {
protected:
    void MakeUserDir()
    {
        ASSERT_EQ(mkdir("data", 0755), 0);
        ASSERT_EQ(mkdir("data/Talvik", 0755), 0);
        ASSERT_EQ(mkdir(kUserDir, 0755), 0);
    }

    // Starts the engine; what went to standard error meanwhile.
    std::string StartCapturing()
    {
        ::testing::internal::CaptureStderr();
        StartEngine();
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(LogFailure, FolderThatCannotBeMadeIsNamedWithItsReason)
{
    MakeUserDir();
    FILE *blocker = fopen("data/Talvik/Test_Game/logs", "wb");  // a file where the folder belongs
    ASSERT_NE(blocker, nullptr);
    fclose(blocker);
    std::string err = StartCapturing();
    EXPECT_EQ(CountOccurrences(err, "Log folder 'user://logs' cannot be made: a file stands in its "
                                    "place (Not a directory); carrying on without a log.\n"),
              1)
        << err;
    EXPECT_TRUE(ov_con.enabled) << "without its file the console goes on";
    EXPECT_FALSE(ov_con.log_to_file);
    // The run goes on: every later line reaches standard error, once, and nothing more
    // about the log.
    ::testing::internal::CaptureStderr();
    ov->OV_PrintDebugf(OV_ERROR, "later\nand a second line\n");
    ORVEX_Shutdown();
    const std::string later = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(later.find("Log "), std::string::npos) << later;
    EXPECT_EQ(CountOccurrences(later, "later\n"), 1) << later;
    EXPECT_EQ(CountOccurrences(later, "and a second line\n"), 1) << later;
    EXPECT_EQ(CountOccurrences(later, "ORVEX log: 2 errors"), 1) << later;  // one a line
}

// What keeps the new log from being made, each said once on standard error with the
// path and its true reason; the run goes on without a log.
struct NoLogCase {
    const char *what;
    void (*make)();
    const char *said;
};

void ReadOnlyLogsFolder()
{
    ASSERT_EQ(mkdir("data/Talvik/Test_Game/logs", 0555), 0);
}
void PipeAtTheLogsFolder()
{
    ASSERT_EQ(mkfifo("data/Talvik/Test_Game/logs", 0644), 0);
}
void EveryLogNameTaken()
{
    ASSERT_EQ(mkdir("data/Talvik/Test_Game/logs", 0755), 0);
    for (int n = 1; n <= 9999; n++) {
        char name[64];
        snprintf(name, sizeof name, "data/Talvik/Test_Game/logs/orvex-%.4d.log", n);
        ASSERT_EQ(mkdir(name, 0755), 0);  // folders: nothing that a start may remove
    }
}

const NoLogCase kNoLogCases[] = {
    {"a logs folder that is not writable", ReadOnlyLogsFolder,
     "Log file 'user://logs/orvex-0001.log' cannot be made (Permission denied); carrying on without "
     "a log.\n"},
    {"a named pipe at the logs folder", PipeAtTheLogsFolder,
     "Log folder 'user://logs' cannot be made: a named pipe stands in its place (Not a directory); "
     "carrying on without a log.\n"},
    {"every log name taken", EveryLogNameTaken,
     "Log folder 'user://logs' has no free log name (orvex-0001.log to orvex-9999.log are all "
     "taken); carrying on without a log.\n"},
};

TEST_F(LogFailure, LogThatCannotBeMadeIsNamedWithItsReason)
{
    for (const NoLogCase &c : kNoLogCases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeUserDir();
        c.make();
        std::string err;
        {
            PermissionsEnforced user;  // as an ordinary user, even when the tests run as root
            err = StartCapturing();
        }
        EXPECT_EQ(CountOccurrences(err, c.said), 1) << err;
        EXPECT_EQ(CountOccurrences(err, "Log "), 1) << err;
        EXPECT_TRUE(ov_con.enabled);
        EXPECT_FALSE(ov_con.log_to_file);
        EXPECT_TRUE(FileExists("elsewhere") ? NamesInEmpty("elsewhere") : true) << "nothing written through the link";
        // What the program says next reaches standard error, once each.
        ::testing::internal::CaptureStderr();
        ov->OV_PrintDebugf(OV_ERROR, "An error after the start.\n");
        ov->OV_PrintDebugf(OV_WARNING, "A warning after the start.");
        const std::string later = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(later, "An error after the start.\nA warning after the start.\n");
    }
}

// The player's link at the logs folder, made before the start, is the player's choice:
// the log is made where it leads.
TEST_F(LogFailure, ALinkAtTheLogsFolderMadeBeforeTheStartHoldsTheLog)
{
    MakeUserDir();
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    ASSERT_EQ(symlink("../../../elsewhere", "data/Talvik/Test_Game/logs"), 0);
    const std::string err = StartCapturing();
    EXPECT_EQ(err.find("Log "), std::string::npos) << err;
    EXPECT_TRUE(ov_con.log_to_file);
    ov->OV_PrintDebugf(OV_ERROR, "A line of the linked log.\n");
    EXPECT_NE(ReadFile("elsewhere/orvex-0001.log").find("A line of the linked log."), std::string::npos);
}

TEST_F(LogFailure, WriteThatFailsIsReportedOnceAndTheLinesStayInTheStore)
{
    StartEngine();
    ASSERT_TRUE(ov_con.log_to_file);
    // Every write to this device fails as on a full disk: the kept log file becomes it.
    snprintf(ov_con.log_path, sizeof ov_con.log_path, "%s", "/dev/full");
    ASSERT_NE(ov_con.log_file, nullptr);
    ASSERT_NE(freopen("/dev/full", "a", ov_con.log_file), nullptr);
    ::testing::internal::CaptureStderr();
    ov->OV_Printf("first line that cannot be written\n");
    ov->OV_Printf("second line\n");
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountOccurrences(err, "Log file '/dev/full' cannot be written (No space left on device); carrying on "
                                    "without a log.\n"),
              1)
        << err;
    EXPECT_EQ(CountOccurrences(err, "Log file"), 1) << err;
    // Both lines the log did not take reach standard error, once each.
    EXPECT_EQ(CountOccurrences(err, "first line that cannot be written\n"), 1) << err;
    EXPECT_EQ(CountOccurrences(err, "second line\n"), 1) << err;
    EXPECT_FALSE(ov_con.log_to_file);
    EXPECT_EQ(ov_con.log_file, nullptr) << "closed once it failed";
    EXPECT_TRUE(ov_con.enabled) << "the console itself goes on";
    EXPECT_TRUE(Logged("first line that cannot be written"));
    EXPECT_TRUE(Logged("second line"));
}

TEST_F(LogFailure, LogFolderMadeNowIsLoggedAndAnExistingOneIsNot)
{
    StartEngine();
    EXPECT_EQ(CountLogged("Creating Directory: 'user://logs'.."), 1);
    ORVEX_Shutdown();
    StartEngine();
    EXPECT_FALSE(Logged("Creating Directory"));
}

}  // namespace
