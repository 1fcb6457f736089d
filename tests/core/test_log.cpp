// Printing, popups and the numbered log file.
#include "tests/support/engine_harness.h"

#include "core/console.h"

#include <fstream>
#include <regex>
#include <sys/stat.h>

using namespace harness;

class Log : public EngineTest {
protected:
    std::string LogPath(int n)
    {
        char name[64];
        snprintf(name, sizeof name, "data/Talvik/Test_Game/logs/orvex-%.4d.log", n);
        return name;
    }
};

TEST_F(Log, FileHasHeaderLinesAndEndsWithStatistics)
{
    StartEngine();
    ov->OV_PrintDebugf(2, "something failed\n");
    ov->OV_PrintDebugf(1, "something odd\n");
    ORVEX_Shutdown();
    std::string log = ReadFile(LogPath(1));
    EXPECT_EQ(log.rfind("ORVEX (core version 2958)\n-------------------------\nLogging started on ", 0), 0u) << log;
    char stats[128];
    // The statistics line and the open-file line after it are infos themselves.
    snprintf(stats, sizeof stats, "ORVEX log: %d errors, %d warnings, %d infos.\n", ov_con.level_count[2],
             ov_con.level_count[1], ov_con.level_count[0] - 2);
    EXPECT_GE(ov_con.level_count[2], 1);
    EXPECT_GE(ov_con.level_count[1], 1);
    size_t at = log.rfind(stats);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_TRUE(std::regex_match(log.substr(at + strlen(stats)), std::regex("[0-9]{4,}: \\[[0-9:.]+\\] 0 files left open\\.\\.\n")))
        << log.substr(at);
}

TEST_F(Log, NewLogTakesTheFirstFreeNumber)
{
    mkdir("data", 0755);
    mkdir("data/Talvik", 0755);
    mkdir("data/Talvik/Test_Game", 0755);
    mkdir("data/Talvik/Test_Game/logs", 0755);
    for (int n = 1; n <= 3; n++)
        std::ofstream(LogPath(n)) << "old";
    StartEngine();
    EXPECT_EQ(std::string(ov_con.log_path), "./" + LogPath(4));
    EXPECT_EQ(ReadFile(LogPath(2)), "old");
}

namespace {
void NamedWorker(void *)
{
    ov->OV_Printf("from a worker\n");
}
}  // namespace

TEST_F(Log, LinesCarryNumberTimeAndThreadName)
{
    StartEngine();
    ov->OV_Printf("from main\n");
    ov->OV_CreateThread("Loader", NamedWorker, nullptr, 0);
    while (OVT_GetNumberOfThreadsRunning() > 0)
        usleep(1000);
    std::string log = ReadFile(LogPath(1));
    EXPECT_TRUE(std::regex_search(log, std::regex("\n[0-9]{4,}: \\[[0-9]{2}:[0-9]{2}\\.[0-9]{2}\\] from main\n"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\n[0-9]{4,}: \\[[0-9]{2}:[0-9]{2}\\.[0-9]{2}\\] \\[Loader\\]> from a worker\n")))
        << log;
    EXPECT_EQ(std::string(ov_con.lines.back().thread), "Loader");
}

// The file is opened once and kept: lines logged after it was moved away still reach
// it (no new file appears under the old name), and each line is in the file as soon
// as it is logged (a crash loses nothing).
TEST_F(Log, FileIsOpenedOnceAndEveryLineReachesItAtOnce)
{
    StartEngine();
    ASSERT_EQ(rename(LogPath(1).c_str(), "moved.log"), 0);
    ov->OV_Printf("after the move\n");
    EXPECT_FALSE(FileExists(LogPath(1))) << "the log was opened again by its name";
    std::string moved = ReadFile("moved.log");
    EXPECT_NE(moved.find("] after the move\n"), std::string::npos) << moved;
    ov->OV_Printf("one more\n");
    EXPECT_NE(ReadFile("moved.log").find("] one more\n"), std::string::npos) << "flushed with its line";
}

TEST_F(Log, VerboseLevelFilters)
{
    switches.verbose_level = 1;
    StartEngine();
    EXPECT_EQ(ov->OV_Printf("info %d\n", 1), 0);
    EXPECT_EQ(ov->OV_PrintDebugf(0, "info\n"), 0);
    EXPECT_EQ(ov->OV_PrintDebugf(1, "warning %s\n", "w"), (int)strlen("warning w\n"));
    EXPECT_FALSE(Logged("info 1"));
    EXPECT_TRUE(Logged("warning w"));
}

TEST_F(Log, MultiLineTextsAreSplitAndLevelsAbove7CountAsErrors)
{
    StartEngine();
    size_t before = ov_con.lines.size();
    int errors = ov_con.level_count[2];
    ov->OV_PrintDebugf(0, "a\nb");
    ASSERT_EQ(ov_con.lines.size(), before + 2);
    EXPECT_STREQ(ov_con.lines[before].text, "a");
    EXPECT_STREQ(ov_con.lines[before + 1].text, "b");
    ov->OV_PrintDebugf(0, "c\n");
    EXPECT_STREQ(ov_con.lines.back().text, "c\n");
    ov->OV_PrintDebugf(9, "odd level\n");
    EXPECT_EQ(ov_con.lines.back().level, 2);
    EXPECT_EQ(ov_con.level_count[2], errors + 1);
    std::string long_text(600, 'x');
    long_text += "\nend";
    ov->OV_PrintDebugf(0, "%s", long_text.c_str());
    EXPECT_STREQ(ov_con.lines.back().text, "end") << "long multi-line texts are split too";
    EXPECT_EQ(strlen(ov_con.lines[ov_con.lines.size() - 2].text), 600u);
}

// A message longer than the printer holds keeps its start and its end (where a message
// says why), joined by a mark; one that fits is kept whole. Each print call, each length
// at the edge of its buffer and one past it, and one far past.
TEST_F(Log, AnOverlongMessageKeepsItsReason)
{
    switches.developer_mode = true;
    StartEngine();
    const std::string reason = ": the reason.\n";
    const struct {
        const char *call;
        size_t holds;  // characters the call's buffer holds
    } kCalls[] = {{"PrintDebugf", 4095}, {"Popupf", 4095}, {"PrintDebugOncef", 1023}};
    int n = 0;
    for (const auto &c : kCalls) {
        for (size_t total : {c.holds - 1, c.holds, c.holds + 1, c.holds + 900, size_t(100000)}) {
            SCOPED_TRACE(std::string(c.call) + " " + std::to_string(total));
            const std::string head = "msg" + std::to_string(n++) + " ";
            const std::string name = head + std::string(total - head.size() - reason.size(), 'n');
            if (std::string(c.call) == "PrintDebugf")
                ov->OV_PrintDebugf(1, "%s%s", name.c_str(), reason.c_str());
            else if (std::string(c.call) == "Popupf")
                ov->OV_Popupf(1, "%s%s", name.c_str(), reason.c_str());
            else
                OVI_PrintDebugOncef(1, "%s%s", name.c_str(), reason.c_str());
            const ovConsole::line_t *line = nullptr;
            for (const ovConsole::line_t &l : ov_con.lines)
                if (strncmp(l.text, head.c_str(), head.size()) == 0)
                    line = &l;
            ASSERT_NE(line, nullptr);
            const std::string text = line->text;
            if (total <= c.holds) {
                EXPECT_EQ(text, name + reason);
            } else {
                EXPECT_EQ(text.size(), c.holds);
                EXPECT_NE(text.find(" [...] "), std::string::npos);
                EXPECT_EQ(text.compare(text.size() - reason.size(), reason.size(), reason), 0) << text.substr(text.size() - 40);
            }
        }
    }
}

TEST_F(Log, StoreKeepsAtMost8192LinesWithAMarkerFirst)
{
    switches.logging = false;  // 8193 file appends would only slow the test down
    StartEngine();
    for (int i = 0; i < 8193; i++)
        ov->OV_Printf("line %d\n", i);
    ASSERT_EQ(ov_con.lines.size(), 8192u);
    EXPECT_STREQ(ov_con.lines[0].text, "...");
    EXPECT_EQ(ov_con.lines[0].level, 3);
    EXPECT_EQ(ov_con.lines[0].number, 0);
    EXPECT_EQ(ov_con.lines[0].thread, nullptr);
}

// The warnings and errors of a run stay named however many lines followed them: an early
// warning of a long run (the store keeps the last 8192 lines) is in "LogLines" at its end,
// in order with its number; past the cap of kept ones, the rest are counted.
TEST_F(Log, EveryWarningOfALongRunIsNamedAtItsEnd)
{
    switches.logging = false;
    StartEngine();
    ov->OV_PrintDebugf(1, "an early warning\n");
    const int early = ov_con.line_counter;
    ov->OV_PrintDebugf(2, "an early error\n");
    for (int i = 0; i < 3 * ovConsole::kMaxLines; i++)
        ov->OV_Printf("line %d\n", i);
    ov->OV_Printf("WARNING: a late warning printed plainly\n");
    char first[64];
    snprintf(first, sizeof first, "%.4d: an early warning\n%.4d: an early error\n", early, early + 1);
    const std::string warnings = ov->OV_CallExtension("LogLines", "WARNING");
    EXPECT_EQ(warnings.rfind(first, 0), 0u) << warnings;
    EXPECT_NE(warnings.find(": WARNING: a late warning printed plainly\n"), std::string::npos) << warnings;
    EXPECT_EQ(warnings.find("line "), std::string::npos);
    const std::string errors = ov->OV_CallExtension("LogLines", "ERROR");
    char error_line[64];
    snprintf(error_line, sizeof error_line, "%.4d: an early error\n", early + 1);
    EXPECT_EQ(errors, error_line);
    EXPECT_EQ(ov->OV_CallExtension("LogLines", "INFO"), nullptr) << "only warnings and errors are kept";

    // Exactly at the cap every one is named; one past it is counted, not named.
    const size_t kept = ov_con.warned.size();
    for (size_t i = kept; i < (size_t)ovConsole::kMaxWarned; i++)
        ov->OV_PrintDebugf(1, "w%zu\n", i);
    std::string all = ov->OV_CallExtension("LogLines", "WARNING");
    EXPECT_EQ(ov_con.warned.size(), (size_t)ovConsole::kMaxWarned);
    EXPECT_EQ(all.find("more lines at warning or error level"), std::string::npos);
    ov->OV_PrintDebugf(1, "one too many\n");
    all = ov->OV_CallExtension("LogLines", "WARNING");
    EXPECT_EQ(all.find("one too many"), std::string::npos);
    EXPECT_NE(all.find("\n1 more lines at warning or error level are not kept.\n"), std::string::npos);
    EXPECT_EQ(ov_con.level_count[1], ovConsole::kMaxWarned) << "every one counted";
}

TEST_F(Log, PopupsShowOncePerTextOnlyInDeveloperMode)
{
    StartEngine();
    EXPECT_EQ(ov->OV_Popupf(2, "no developer mode\n"), 0);

    TearDown();
    SetUp();
    switches.developer_mode = true;
    StartEngine();
    EXPECT_EQ(ov->OV_Popupf(1, "popup %d\n", 1), 4);
    EXPECT_EQ(ov->OV_Popupf(1, "popup %d\n", 1), 1);
    EXPECT_EQ(ov->OV_Popupf(1, "popup %d\n", 2), 4);
    EXPECT_EQ(CountLogged("OV: popup 1"), 1);
    EXPECT_EQ(CountLogged("OV: popup 2"), 1);
    // After initialisation the text is also logged at its own level.
    EXPECT_EQ(CountLogged("popup 1\n"), 3);
}

TEST_F(Log, PopupAtVerboseLevel1LeavesOnlyItsOwnLine)
{
    switches.developer_mode = true;
    switches.verbose_level = 1;
    StartEngine();
    EXPECT_EQ(ov->OV_Popupf(2, "level two\n"), 4);
    EXPECT_EQ(CountLogged("level two"), 1);
    EXPECT_FALSE(Logged("OV: level two"));
}

TEST_F(Log, NoConsoleMeansNoLog)
{
    switches.console = false;
    StartEngine();
    ov->OV_Printf("nothing\n");
    EXPECT_FALSE(ov_con.enabled);
    EXPECT_TRUE(ov_con.lines.empty());
    EXPECT_FALSE(FileExists("data/Talvik/Test_Game/logs"));
}

// A warning said while the settings are read, before the log file opens, reaches
// standard error at once and the log once it opens: a bad frame-rate limit in prog.xml
// is in the log once, after its head lines.
TEST_F(Log, WarningsSaidBeforeTheLogOpensAreInIt)
{
    std::ofstream("app/native/prog.xml")
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"PARAMETERS\">\n"
           "\t\t<node id=\"APPLICATION\" fps_limit=\"inf\" />\n\t</array>\n\t<array id=\"VARIANTS\">\n"
           "\t\t<node id=\"QNX\" />\n\t</array>\n</root>\n";
    StartEngine();
    const std::string said =
        "res://prog.xml: value 'inf' of fps_limit is not a decimal number (1 to 1000); read as no value (left as it "
        "is).\n";
    const std::string log = ReadFile(LogPath(1));
    const size_t head = log.find("Logging started on ");
    const size_t at = log.find(said);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_LT(head, at) << log;
    EXPECT_EQ(log.find(said, at + 1), std::string::npos) << log;
    EXPECT_EQ(CountLogged(said), 1);
    EXPECT_EQ(record.parms.min_frame_ms, 8);
}

// Every message ends its line on standard error, whether it came with its line feed or
// not: before the log opens (the resolution's choice, said while the settings are read)
// and, in developer mode, as the log's echo.
TEST_F(Log, EveryMessageEndsItsLineOnStandardError)
{
    std::ofstream("app/native/prog.xml")
        << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"VARIANTS\">\n"
           "\t\t<node id=\"QNX\" resolutions=\"1024x600\" />\n\t</array>\n</root>\n";
    switches.developer_mode = true;
    ::testing::internal::CaptureStderr();
    StartEngine();
    ov->OV_Printf("no line feed");
    ov->OV_Printf("its own line feed\n");
    ov->OV_Printf("two\nlines");
    ov->OV_Printf("after them\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Trying to find any resolution.\n"), std::string::npos) << err;
    EXPECT_NE(err.find("no line feed\nits own line feed\ntwo\nlines\nafter them\n"), std::string::npos) << err;
}
