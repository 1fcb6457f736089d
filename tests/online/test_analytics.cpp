// The analytics event log: line and body formats, the sinks each product feature
// opens, the play log's bytes and name, and the upload addresses.
#include "online/analytics.h"

#include "app/services/luaman.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "tests/online/service_fixture.h"

#include <string.h>
#include <sys/stat.h>

#include <string>

using datatest::CountMessages;
using servicetest::Addresses;
using servicetest::CommandArgs;
using servicetest::ServiceTest;

namespace {

// One key and value handed to the analyst; either may be empty.
struct Pair {
    const char *key;
    const char *value;
};

// name labels the trace. line is the expected comma-separated form of event and pairs, and body
// the expected upload body.
struct FormatCase {
    const char *name;
    const char *event;
    std::vector<Pair> pairs;
    const char *line;
    const char *body;
};

// The line quotes a field holding a comma, quote or line break, and doubles each quote inside it.
// The body percent-encodes keys and values: "a,b" becomes a%2Cb, a line break %0A. An empty key
// and value still leave both separators: "E,,".
const FormatCase kFormatCases[] = {
    {"no pair", "START", {}, "START", "event_id=START"},
    {"one pair", "achievement_unlocked", {{"id", "first_blood"}}, "achievement_unlocked,id,first_blood",
     "event_id=achievement_unlocked&k[id]=first_blood"},
    {"level time", "LEVELTIME", {{"level", "jungle-3"}, {"time", "42"}}, "LEVELTIME,level,jungle-3,time,42",
     "event_id=LEVELTIME&k[level]=jungle-3&k[time]=42"},
    {"comma", "E", {{"a,b", "1,2"}}, "E,\"a,b\",\"1,2\"", "event_id=E&k[a%2Cb]=1%2C2"},
    {"ampersand and equals", "E", {{"k&=", "x=y&z"}}, "E,k&=,x=y&z", "event_id=E&k[k%26%3D]=x%3Dy%26z"},
    {"quote", "E", {{"say", "he said \"hi\""}}, "E,say,\"he said \"\"hi\"\"\"",
     "event_id=E&k[say]=he%20said%20%22hi%22"},  // a blank as %20: the body goes into a query
    {"line break", "E", {{"note", "one\ntwo\r"}}, "E,note,\"one\ntwo\r\"", "event_id=E&k[note]=one%0Atwo%0D"},
    {"empty pair", "E", {{"", ""}}, "E,,", "event_id=E&k[]="},
};

// Keeps the order of pairs, which is the order they appear in both formats.
Analyst::KeyValues Pairs(const std::vector<Pair> &pairs)
{
    Analyst::KeyValues out;
    for (const Pair &p : pairs)
        out.InsertLast(Analyst::KeyValue(p.key, p.value));
    return out;
}

class AnalyticsTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        analyst.Initialize();
    }
    // Path of the profile's play log in the user folder; ReadNative gives its raw bytes.
    std::string PlayLog(const std::string &profile = "Player")
    {
        return ReadNative(UserPath("logs/playlog-" + profile + ".csv"));
    }
};

TEST_F(AnalyticsTest, LineAndBodyFormats)
{
    for (const FormatCase &c : kFormatCases) {
        SCOPED_TRACE(c.name);
        Analyst::KeyValues pairs = Pairs(c.pairs);
        EXPECT_STREQ(Analyst::GetEventKeyValuePairsInCommaSeparatedFormat(c.event, pairs).Get(), c.line);
        EXPECT_STREQ(Analyst::GetEventKeyValuePairsInTalvikAnalyticsFormat(c.event, pairs).Get(), c.body);
    }
}

TEST_F(AnalyticsTest, EveryEventReachesTheExtensionAndThePlayLog)
{
    // Both local sinks are on. Each event reaches the extension as its comma-separated line and
    // the play log as that line plus '\n'.
    SetFeatures("ANALYST ANALYST_LOCAL_STORE");
    LoadProfiles();
    analyst.LogEvent("START");
    analyst.LogEventWithKeyValue("achievement_unlocked", "id", "first_blood");
    analyst.LogEventLevelTime("jungle-3", 42);
    EXPECT_EQ(CommandArgs("LogEvent"), (std::vector<std::string>{"START", "achievement_unlocked,id,first_blood",
                                                                   "LEVELTIME,level,jungle-3,time,42"}));
    EXPECT_EQ(PlayLog(), "START\nachievement_unlocked,id,first_blood\nLEVELTIME,level,jungle-3,time,42\n");
    // ANALYST_LIVELOGGER is not set, so no upload address is recorded.
    EXPECT_TRUE(Addresses().empty());  // no live logger
}

TEST_F(AnalyticsTest, NullKeyValueAndLevelBecomeEmpty)
{
    SetFeatures("ANALYST_LOCAL_STORE");
    LoadProfiles();
    analyst.LogEventWithKeyValue("E", nullptr, nullptr);
    // A null level reads as empty, and the negative time is kept as given.
    analyst.LogEventLevelTime(nullptr, -7);
    EXPECT_EQ(PlayLog(), "E,,\nLEVELTIME,level,,time,-7\n");
}

TEST_F(AnalyticsTest, DisabledOrAutoTestingReachesNoSink)
{
    // With AUTO_TESTING_MODE set, none of the three events reaches any sink. The mode is then
    // dropped, but the analyst is shut down, so the last START reaches none either. WaitForThreads
    // lets any upload thread finish before the addresses are checked.
    SetFeatures("ANALYST_LOCAL_STORE ANALYST_LIVELOGGER AUTO_TESTING_MODE");
    LoadProfiles();
    analyst.LogEvent("START");
    analyst.LogEventLevelTime("L", 1);
    analyst.LogEventWithKeyValue("E", "k", "v");
    SetFeatures("ANALYST_LOCAL_STORE ANALYST_LIVELOGGER");
    analyst.Shutdown();
    analyst.LogEvent("START");
    EXPECT_TRUE(WaitForThreads());
    EXPECT_TRUE(CommandArgs("LogEvent").empty());
    EXPECT_TRUE(Addresses().empty());
    EXPECT_FALSE(ExistsNative(UserPath("logs/playlog-Player.csv")));
}

TEST_F(AnalyticsTest, PlayLogThatCannotOpenIsReportedAndTheOtherSinksGoOn)
{
    SetFeatures("ANALYST_LOCAL_STORE");
    LoadProfiles();
    // A plain file named logs stands where the log folder must be, so the append fails. The
    // failure is reported by two lines, and the extension still gets the event.
    WriteUser("logs", "a file where the folder should be");
    analyst.LogEvent("START");
    EXPECT_EQ(CountMessages("Unable to append playlog to 'user://logs/playlog-Player.csv'.\n"), 1)
        << datatest::Dump();
    EXPECT_EQ(CountMessages("Unable to save 'user://logs/playlog-Player.csv': 'user://logs' is a file in the way: Not a "
                            "directory\n"), 1)
        << datatest::Dump();
    EXPECT_EQ(CommandArgs("LogEvent"), (std::vector<std::string>{"START"}));
}

// The files and bytes handed to the engine's crash-safe writer, one entry per call.
std::vector<std::string> writes;
ov_write_file_replacing_fn engine_write = nullptr;
// Records the name and bytes of each call, then hands them to the saved engine writer, so the file
// is still written.
int RecordWrite(const char *name, const void *data, size_t size)
{
    writes.push_back(std::string(name) + ":" + std::string((const char *)data, size));
    return engine_write(name, data, size);
}

// Each line goes to the play log through the engine's crash-safe writer, the log whole
// with the line and its end: a kill leaves the log before the line or after it.
TEST_F(AnalyticsTest, EachLineIsWrittenWithTheWholeLogThroughTheSafeWriter)
{
    SetFeatures("ANALYST_LOCAL_STORE");
    LoadProfiles();
    writes.clear();
    // The crash-safe writer sits in the ext table as an untyped pointer; it is saved and swapped
    // for RecordWrite.
    engine_write = reinterpret_cast<ov_write_file_replacing_fn>(ov->ext[OV_EXT_WRITE_FILE_REPLACING]);
    ov->ext[OV_EXT_WRITE_FILE_REPLACING] = reinterpret_cast<void *>(RecordWrite);
    analyst.LogEventWithKeyValue("achievement_unlocked", "id", "first_blood");
    analyst.LogEventLevelTime("jungle-3", 42);
    // Put back at once, so the recorder sees only the two events above.
    ov->ext[OV_EXT_WRITE_FILE_REPLACING] = reinterpret_cast<void *>(engine_write);
    const std::string log = "user://logs/playlog-Player.csv:";
    EXPECT_EQ(writes, (std::vector<std::string>{
                          log + "achievement_unlocked,id,first_blood\n",
                          log + "achievement_unlocked,id,first_blood\nLEVELTIME,level,jungle-3,time,42\n"}));
}

// A line cut short (a kill or a full disk in the middle of its write) is not read, and
// the next event does not run on from it: it is dropped first.
TEST_F(AnalyticsTest, CutLastLineIsNeitherReadNorContinued)
{
    SetFeatures("ANALYST_LOCAL_STORE");
    LoadProfiles();
    // Three whole records, the second a quoted field holding a line break, each ending in '\n'.
    // The appended text has no ending, so the reader drops it.
    const std::string whole = "START\nE,note,\"one\ntwo\"\nLEVELTIME,level,a,time,4\n";
    WriteUser("logs/playlog-Player.csv", whole + "achievement_unlocked,id,fir");
    EXPECT_EQ(Analyst::ReadPlayLog("user://logs/playlog-Player.csv"),
              (std::vector<std::string>{"START", "E,note,\"one\ntwo\"", "LEVELTIME,level,a,time,4"}));
    // A cut inside a quoted field: its line break is not the line's end.
    WriteUser("logs/playlog-Player.csv", whole + "E,note,\"one\n");
    // The cut opens a quote the file never closes, so its line break does not end a record. The
    // unfinished part is dropped and three records remain.
    EXPECT_EQ(Analyst::ReadPlayLog("user://logs/playlog-Player.csv").size(), 3u);
    analyst.LogEvent("NEXT");
    // The cut bytes are removed before NEXT is appended, so NEXT starts its own line instead of
    // joining the open quote.
    EXPECT_EQ(PlayLog(), whole + "NEXT\n");
    EXPECT_EQ(Analyst::ReadPlayLog("user://logs/playlog-Player.csv").back(), "NEXT");
    // A log that does not exist reads as no records.
    EXPECT_TRUE(Analyst::ReadPlayLog("user://logs/no-such-log.csv").empty());
}

TEST_F(AnalyticsTest, PlayLogNameFollowsTheProfileName)
{
    struct NameCase {
        const char *profile;  // null: no active profile
        const char *file;
    };
    // As the cases show, each character other than a letter, digit, '-' or '_' becomes one '_'.
    // "../../etc/x" has six such characters before "etc", giving "______etc_x", and the non-ASCII
    // byte becomes a single '_'. An empty or missing profile gives "default".
    const NameCase kCases[] = {
        {"Player", "user://logs/playlog-Player.csv"},
        {"Anna-Lee_2", "user://logs/playlog-Anna-Lee_2.csv"},
        {"Jo Smith", "user://logs/playlog-Jo_Smith.csv"},
        {"../../etc/x", "user://logs/playlog-______etc_x.csv"},
        {"a/b\\c:d", "user://logs/playlog-a_b_c_d.csv"},
        {"J\xf6rg", "user://logs/playlog-J_rg.csv"},
        {"", "user://logs/playlog-default.csv"},
        {nullptr, "user://logs/playlog-default.csv"},
    };
    // prof points at the loaded profile for the named cases and is null for the no-profile case.
    // It is restored before the real write.
    LoadProfiles();
    Profile *active = prof;
    for (const NameCase &c : kCases) {
        SCOPED_TRACE(c.profile ? c.profile : "(no profile)");
        if (c.profile) {
            prof = active;
            prof->SetName(c.profile);
        } else {
            prof = nullptr;
        }
        EXPECT_STREQ(Analyst::GetPlayLogFileName().Get(), c.file);
    }
    prof = active;
    SetFeatures("ANALYST_LOCAL_STORE");
    prof->SetName("Jo Smith");
    analyst.LogEvent("START");
    EXPECT_EQ(ReadNative(UserPath("logs/playlog-Jo_Smith.csv")), "START\n");
}

TEST_F(AnalyticsTest, UploadAddressesCarryTheApplicationIdAndItsSuffix)
{
    LoadProfiles();
    // The udid in each address is the profile's random number as decimal text.
    const std::string udid = std::to_string(prof->GetRandom());
    const std::string tail = "&version=1.2&platform=linux/tablet&udid=" + udid + "&event_id=START";
    // Four uploads follow, in order: the program id alone, with BETA, with analytics_id replacing
    // the program id, and with developer mode.
    SetFeatures("ANALYST_LIVELOGGER");
    analyst.LogEvent("START");  // program id, no suffix
    ASSERT_TRUE(WaitForThreads());
    SetFeatures("ANALYST_LIVELOGGER BETA");
    analyst.LogEvent("START");
    ASSERT_TRUE(WaitForThreads());
    // A product value named analytics_id replaces the program id from here on; the BETA suffix
    // stays.
    servicetest::platform.product_values["analytics_id"] = "talvik-a1";
    analyst.LogEvent("START");
    ASSERT_TRUE(WaitForThreads());
    prog.parms.developer_mode = 1;  // developer mode wins over the beta
    analyst.LogEvent("START");
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(Addresses(), (std::vector<std::string>{
                               "http://analytics.invalid/?app_id=orvextest" + tail,
                               "http://analytics.invalid/?app_id=orvextest_beta" + tail,
                               "http://analytics.invalid/?app_id=talvik-a1_beta" + tail,
                               "http://analytics.invalid/?app_id=talvik-a1_devmode" + tail,
                           }));
    // Auto-testing sends nothing, but its address would carry "_autoplayer".
    SetFeatures("ANALYST_LIVELOGGER AUTO_TESTING_MODE BETA");
    // Builds an address without sending it. The four "ret:200" answers and four "Constructed URL"
    // lines below match the four uploads.
    EXPECT_EQ(std::string(Analyst::BuildUploadAddress("event_id=X").Get()),
              "http://analytics.invalid/?app_id=talvik-a1_autoplayer&version=1.2&platform=linux/tablet&udid=" + udid +
                  "&event_id=X");
    EXPECT_EQ(datatest::CountMessages("ret:200\n"), 4);
    EXPECT_EQ(datatest::CountContaining("Constructed URL: 'http://analytics.invalid/?app_id="), 4);
}

TEST_F(AnalyticsTest, NoProfileOrLongBodyStartsNoUpload)
{
    SetFeatures("ANALYST_LIVELOGGER");
    // No profile is loaded, so this START starts no upload, though it still reaches the extension.
    analyst.LogEvent("START");  // no profile loaded
    LoadProfiles();
    // "event_id=E&k[k]=" is 16 characters, so value is 2031 'x' and the body exactly 2047. Adding
    // "y" makes 2048, which is refused.
    std::string value(2047 - strlen("event_id=E&k[k]="), 'x');
    analyst.LogEventWithKeyValue("E", "k", value.c_str());  // exactly 2047 characters
    analyst.LogEventWithKeyValue("LONG", "k", (value + "y").c_str());
    // Each comma encodes as %2C, three characters, so 700 commas give 2100 and the body 2116. The
    // length is judged after encoding.
    analyst.LogEventWithKeyValue("E", "k", std::string(700, ',').c_str());  // 2100 once encoded
    ASSERT_TRUE(WaitForThreads());
    ASSERT_EQ(Addresses().size(), 1u);
    // The body ends the address, so the address's last 2047 characters are the body itself.
    EXPECT_EQ(Addresses()[0].substr(Addresses()[0].size() - 2047), "event_id=E&k[k]=" + value);
    EXPECT_EQ(CountMessages("Analytics event 'LONG' too long to upload.\n"), 1);
    EXPECT_EQ(CountMessages("Analytics event 'E' too long to upload.\n"), 1);
    // The START sent before a profile was loaded, plus the three events after it.
    EXPECT_EQ(CommandArgs("LogEvent").size(), 4u);  // the other sinks still had every event
}

TEST_F(AnalyticsTest, WithoutTheFakeTheEngineRequestAnswersZero)
{
    LoadProfiles();
    // The engine's own request function replaces FakeHttp here, and its answer is logged as ret:0.
    UseEngineHttp();
    SetFeatures("ANALYST_LIVELOGGER");
    analyst.LogEvent("START");
    ASSERT_TRUE(WaitForThreads());
    EXPECT_EQ(CountMessages("ret:0\n"), 1) << datatest::Dump();
}

TEST_F(AnalyticsTest, ScriptFunctionsLogEvents)
{
    SetFeatures("ANALYST_LOCAL_STORE");
    LoadProfiles();
    // The functions are registered before the state is opened.
    Analyst::RegisterLuaFunctions();
    lua_State *L = lua_man.OpenLuaState();
    ASSERT_NE(L, nullptr);
    EXPECT_TRUE(lua_man.ExecLuaString(L, "Analyst_LogEvent('MENU'); Analyst_LogEventLevelTime('L1', 42.9);"
                                         "Analyst_LogEvent(); Analyst_LogEventLevelTime('L2')"));
    lua_man.CloseLuaState(L);
    // A fractional time is cut to its whole part (42.9 gives 42), and a missing time gives 0.
    // Analyst_LogEvent() with no event name writes no line.
    EXPECT_EQ(PlayLog(), "MENU\nLEVELTIME,level,L1,time,42\nLEVELTIME,level,L2,time,0\n");
}

}  // namespace
