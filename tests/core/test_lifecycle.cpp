// Start-up, initialisation and shutdown of the whole engine with a test application.
#include "tests/support/engine_harness.h"
#include "tests/support/read_all.h"

#include "core/console.h"
#include "core/settings.h"
#include "gfx/rendimp-null.h"
#include "platform/headless.h"

#include <atomic>
#include <fstream>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

using namespace harness;
using testsupport::Count;

class Lifecycle : public EngineTest {};

// StartEngine runs pre-init and initialisation. These checks confirm that both `ov` and the
// record's interface point at the one `orvex` table, and that the application's init hook ran
// exactly once.
TEST_F(Lifecycle, StartsAndShutsDownInOrderWithHooksOnce)
{
    StartEngine();
    EXPECT_EQ(ov, &orvex);
    EXPECT_EQ(record.interface, &orvex);
    EXPECT_EQ(app.init_calls, 1);
    EXPECT_TRUE(ov_state.core_ready);
    EXPECT_TRUE(ov_state.app_initialized);
    EXPECT_TRUE(Logged("ORVEX Core PreInitialized."));
    EXPECT_TRUE(Logged("Initializing Program 'Test Game'.."));
    // Shutdown runs the application's shutdown hook once and then clears `ov_prog`, so no program
    // stays attached afterwards.
    ORVEX_Shutdown();
    EXPECT_EQ(app.shutdown_calls, 1);
    EXPECT_EQ(ov_prog, nullptr);
}

TEST_F(Lifecycle, PreInitEventCarriesTheTableAndParameters)
{
    StartEngine();
    ASSERT_FALSE(app.events.empty());
    // Events before initialisation are not delivered, so the first one is the direct pre-init call.
    const ov_event_t &ev = app.events.front();
    EXPECT_EQ(ev.type, OV_EVENT_PREINIT);
    EXPECT_EQ(ev.ptr, &orvex);
    EXPECT_EQ(ev.ptr2, &record.parms);
}

// With `offer_no_record` set, the harness offers no program record, and `OVI_PreInit(nullptr)`
// must report failure rather than go on.
TEST_F(Lifecycle, NoRecordFailsPreInit)
{
    offer_no_record = true;
    EXPECT_FALSE(OVI_PreInit(nullptr));
}

TEST_F(Lifecycle, WrongInterfaceVersionRunsNullApplication)
{
    bool first = true;
    // gtest already ran SetUp for the first version, so TearDown and SetUp run only from the
    // second pass on, giving each version a fresh fixture.
    for (int version : {1200, 1202}) {
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        record.interface_version = version;
        // The record is checked before the log console exists: the message goes to stderr.
        testing::internal::CaptureStderr();
        StartEngine();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ov_prog, &ov_null_prog);
        EXPECT_TRUE(ov_state.version_mismatch);
        char expected[160];
        // `%.4d` pads both numbers to at least four digits, so version 1200 prints as "1200" next
        // to the engine's own `OV_INTERFACE_VERSION`.
        snprintf(expected, sizeof expected,
                 "OV: Program library uses incompatible ORVEX interface (%.4d instead of %.4d). This program cannot run.",
                 version, OV_INTERFACE_VERSION);
        EXPECT_NE(err.find(expected), std::string::npos) << err;
        EXPECT_EQ(app.init_calls, 0);
        // The null application ignores events.
        ov_event_t ev = {};
        ev.type = OV_EVENT_KEY_DOWN;
        EXPECT_EQ(OVI_SendEvent(&ev), 0);
        ORVEX_Shutdown();
        EXPECT_EQ(ov_prog, &ov_null_prog) << "a version mismatch keeps the null application through shutdown";
        ov = nullptr;
    }
}

TEST_F(Lifecycle, InitFailureSkipsShutdownHookButKeepsRunning)
{
    // With `init_result` 0 the application's init hook fails. The engine logs the failure, keeps
    // `app_initialized` false and still runs frames.
    switches.developer_mode = true;
    init_result = 0;
    StartEngine();
    EXPECT_FALSE(ov_state.app_initialized);
    EXPECT_TRUE(Logged("OV: Program initialization failed."));
    OVI_Frame(16);
    EXPECT_EQ(app.updates.size(), 1u) << "the frame still runs the hooks";
    ORVEX_Shutdown();
    // The shutdown hook is skipped because initialisation never succeeded, even though update
    // hooks kept running.
    EXPECT_EQ(app.shutdown_calls, 0);
}

TEST_F(Lifecycle, MinFrameTimeIsSetWhenTheRecordLoads)
{
    // The 123 set here is overwritten when the record loads; the expected 8 comes from the engine,
    // not from this value.
    record.parms.min_frame_ms = 123;
    StartEngine();
    EXPECT_EQ(record.parms.min_frame_ms, 8);
    EXPECT_EQ(record.parms.command_line, nullptr);
}

TEST_F(Lifecycle, InterfaceTableIsFullAndExtensionTableHasItsEntries)
{
    StartEngine();
    void **slots = (void **)&orvex;
    static_assert(sizeof(orvex_t) == 125 * sizeof(void *), "125 pointer-sized slots");
    // The loop requires only the first 124 of the 125 pointer-sized slots to be set.
    for (int i = 0; i < 124; i++)
        EXPECT_NE(slots[i], nullptr) << "slot " << i;
    ASSERT_EQ(orvex.ext, ov_ext);
    for (int i = 0; i < OV_EXT_SLOTS; i++)
        EXPECT_EQ(orvex.ext[i] != nullptr, i < 5 || i == OV_EXT_GET_SOUND_LENGTH || i == OV_EXT_WRITE_FILE_REPLACING ||
                                               i == OV_EXT_SET_PLAYER_PATH_CHECK || i == OV_EXT_KEY_CHORD ||
                                               i == OV_EXT_FILE_STRUCTURE)
            << "extension slot " << i;
    EXPECT_EQ(orvex.ext[5], nullptr);
}

TEST_F(Lifecycle, MissingIdentityTextsRaisePopupsInDeveloperMode)
{
    switches.developer_mode = true;  // the record has it from the settings, before initialisation
    record.id[0] = 0;
    record.version[0] = 0;
    StartEngine();
    // The record's title is left at its default, so no title message appears while the other three
    // missing texts each raise one.
    EXPECT_FALSE(Logged("Program doesn't have parm title set"));
    EXPECT_TRUE(Logged("OV: Program doesn't have parm id set: set value prog->id"));
    EXPECT_TRUE(Logged("OV: Program doesn't have parm version: set value prog->version to e.g. \"1.0.0\""));
    EXPECT_TRUE(Logged("OV: Program doesn't have parm developer: set value prog->developer_name"));
}

TEST_F(Lifecycle, ParameterValidationForcesWindowedBelow640x480)
{
    struct Case {
        int w, h, windowed, expect;
    } cases[] = {{639, 480, 0, 1}, {640, 479, 0, 1}, {640, 480, 0, 0}, {320, 200, 1, 1}, {1024, 600, 1, 1}};
    for (const Case &c : cases) {
        ov_parms_t p = {};
        p.width = c.w;
        p.height = c.h;
        p.windowed = (uint8_t)c.windowed;
        OVI_ValidateParms(&p);
        EXPECT_EQ(p.windowed, c.expect) << c.w << "x" << c.h;
    }
}

TEST_F(Lifecycle, UserDirectoryNames)
{
    struct Case {
        const char *developer, *title, *dev_dir, *prog_dir;
    } cases[] = {
        {"", "My Game!", "Talvik", "My_Game_"},
        {nullptr, "", "Talvik", "unknown"},
        {"Studio-9", "a/../b", "Studio-9", "a____b"},
        {"x", "0123456789012345678901234567890123456789", "x", "0123456789012345678901234567890"},
    };
    for (const Case &c : cases) {
        char dev[32], prog[32];
        OVI_DeveloperDirName(c.developer, dev);
        OVI_ProgramDirName(c.title, prog);
        EXPECT_STREQ(dev, c.dev_dir);
        EXPECT_STREQ(prog, c.prog_dir);
    }
}

TEST_F(Lifecycle, UserDirectoriesAreCreatedUnderData)
{
    strcpy(record.title, "My Game!");
    StartEngine();
    // "My Game!" becomes "My_Game_" as in the name table above, created under data/Talvik.
    EXPECT_TRUE(FileExists("data/Talvik/My_Game_"));
    EXPECT_STREQ(ov->OV_GetPath(OV_PATH_USER, "logs"), "user://logs");
}

TEST_F(Lifecycle, ZeroWidthRecordRunsAtTheDeviceSize)
{
    record.parms.width = 0;
    StartEngine();
    // A zero width is logged as an important parameter. The size is then taken from the headless
    // device, here 1024x600.
    EXPECT_TRUE(Logged("Important parameter is 0: width=0 height=600"));
    EXPECT_EQ(record.parms.width, 1024);
    EXPECT_EQ(record.parms.height, 600);
}

TEST_F(Lifecycle, LandscapeRecordOnLandscapeDeviceKeepsSizeAndMask3)
{
    StartEngine();
    EXPECT_EQ(record.parms.width, 1024);
    EXPECT_EQ(record.parms.height, 600);
    EXPECT_EQ(ov_state.allowed_orientations, 3);
    EXPECT_EQ(ov_device_info.orientation, 4);
}

namespace {
// -1 means the hook never saw the pre-init event; the test expects 1 or 0 once it has.
int developer_mode_at_preinit = -1;
// Installed as the record's EventProc, it notes the record's developer mode when pre-init arrives
// and returns 0 for every event.
int RecordDeveloperModeAtPreInit(ov_event_t ev)
{
    if (ev.type == OV_EVENT_PREINIT)
        developer_mode_at_preinit = record.parms.developer_mode;
    return 0;
}
}  // namespace

TEST_F(Lifecycle, PreInitEventSeesTheDeveloperModeOfTheSettings)
{
    for (bool developer : {true, false}) {
        SCOPED_TRACE(developer ? "developer mode" : "player mode");
        // TearDown and SetUp run on every pass, the first included, so each mode starts from a
        // fresh fixture with its own switches.
        TearDown();
        SetUp();
        switches.developer_mode = developer;
        record.EventProc = RecordDeveloperModeAtPreInit;
        developer_mode_at_preinit = -1;
        StartEngine();
        EXPECT_EQ(developer_mode_at_preinit, developer ? 1 : 0);
        EXPECT_EQ(record.parms.developer_mode, developer ? 1 : 0);
    }
}

TEST_F(Lifecycle, SignalShutdownSetsQuit)
{
    StartEngine();
    // OV_SignalShutdown returns 1 and raises both the engine's `shutdown_requested` flag and the
    // record's `quit` parameter.
    EXPECT_EQ(ov->OV_SignalShutdown(), 1);
    EXPECT_TRUE(ov_state.shutdown_requested);
    EXPECT_EQ(record.parms.quit, 1);
}

namespace {
// This flag is shared between the test thread and StuckWorker; the worker polls it every
// millisecond until the test releases it.
std::atomic<bool> release_worker{false};
void StuckWorker(void *)
{
    while (!release_worker.load())
        usleep(1000);
}
void QuickWorker(void *) {}
}  // namespace

TEST_F(Lifecycle, ShutdownWaitsAtMostSixtyTimesFiftyMsForAStuckThread)
{
    StartEngine();
    // The fake clock is installed only after start-up, so the sleeps it records are those of the
    // shutdown below.
    FakeClock::Install();
    release_worker = false;
    ASSERT_GT(ov->OV_CreateThread("stuck", StuckWorker, nullptr, 0), 0);
    ORVEX_Shutdown();
    // Shutdown polls for running threads 60 times at 50,000 µs each, 3 seconds in all, before
    // logging the timeout.
    EXPECT_EQ(FakeClock::sleeps_us.size(), 60u);
    for (unsigned us : FakeClock::sleeps_us)
        EXPECT_EQ(us, 50000u);
    std::string log = ReadFile(std::string(ov_con.log_path));
    EXPECT_NE(log.find("Time out: 1 threads left running!"), std::string::npos);
    // The worker is released and awaited so it does not outlive the test and count as running in
    // later ones.
    release_worker = true;
    while (OVT_GetNumberOfThreadsRunning() > 0)
        usleep(1000);
}

TEST_F(Lifecycle, ShutdownDoesNotSleepWithoutThreads)
{
    StartEngine();
    // The quick worker is awaited before the fake clock goes in, so shutdown finds no thread left
    // and never sleeps.
    ov->OV_CreateThread("quick", QuickWorker, nullptr, 0);
    while (OVT_GetNumberOfThreadsRunning() > 0)
        usleep(1000);
    FakeClock::Install();
    ORVEX_Shutdown();
    EXPECT_TRUE(FakeClock::sleeps_us.empty());
}

namespace {
// A renderer that records the eye mode of each frame start.
class EyeRecorder : public RendImpNull {
public:
    std::vector<int> eyes;
    // Each FrameStart appends its eye mode, so a frame's eye sequence can be compared after the
    // run.
    void FrameStart(ov_eye_mode_t eye) override { eyes.push_back(eye); }
};
}  // namespace

// What the application still holds at exit is reported as a warning and released when
// it counts references, and released without a word when it does not. The one reference
// all by-name getters share is the pool's own: alone it is no leak and is not reported;
// with a load's reference on top the count is reported whole.
TEST_F(Lifecycle, ResourcesHeldAtExitAreReportedOnlyWithReferenceCounting)
{
    const bool counting_cases[] = {true, false};
    bool first = true;
    for (bool counting : counting_cases) {
        SCOPED_TRACE(counting);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        switches.verbose_level = OV_WARNING;  // the log file keeps warnings and above only
        record.parms.reference_counting = counting ? 1 : 0;
        StartEngine();
        // Expected counts at exit: "held" is created once, giving 1, and the font is loaded twice,
        // giving 2.
        ASSERT_NE(ov->OV_CreateBitmap("held", 8, 8, 0), nullptr);
        ASSERT_NE(ov->OV_LoadFont("fonts/held.mft"), nullptr);
        ASSERT_NE(ov->OV_LoadFont("fonts/held.mft"), nullptr);
        // Two gets of "by-name" share the pool's single reference, so neither is reported.
        ASSERT_NE(ov->OV_GetBitmap("by-name"), nullptr);
        ASSERT_NE(ov->OV_GetBitmap("by-name"), nullptr);
        ASSERT_NE(ov->OV_GetBitmap("by-name-and-loaded"), nullptr);
        // The get's pool reference plus this load's reference make the 2 that the log must report.
        ASSERT_NE(ov->OV_LoadBitmap("by-name-and-loaded", 4), nullptr);
        ASSERT_NE(ov->OV_GetFont("fonts/by-name.mft"), nullptr);
        ORVEX_Shutdown();
        const std::string log = ReadFile("data/Talvik/Test_Game/logs/orvex-0001.log");
        ASSERT_NE(log.find("ORVEX Shutdown."), std::string::npos) << log;
        EXPECT_EQ(log.find("Bitmap 'held' Reference count 1 at exit, releasing...\n") != std::string::npos, counting)
            << log;
        EXPECT_EQ(log.find("Font 'fonts/held.mft' Reference count 2 at exit, releasing...\n") != std::string::npos,
                  counting)
            << log;
        EXPECT_EQ(log.find("Bitmap 'by-name-and-loaded' Reference count 2 at exit, releasing...\n") !=
                      std::string::npos,
                  counting)
            << log;
        EXPECT_EQ(log.find("'by-name' Reference count"), std::string::npos) << log;
        EXPECT_EQ(log.find("'fonts/by-name.mft' Reference count"), std::string::npos) << log;
        // The other wording of the exit report must not appear in either mode.
        EXPECT_EQ(log.find("at exit (ref count"), std::string::npos);
    }
}

TEST_F(Lifecycle, StereoFrameDrawsTwiceAndUpdatesOnce)
{
    EyeRecorder recorder;
    // The override points at a local object, so it is cleared before the test returns to leave no
    // dangling renderer for later tests.
    OVID_SetRendImpOverride(&recorder);
    StartEngine();
    // In stereo, one frame updates once but starts and draws twice, with eye modes 1 then 2; a
    // mono frame starts with eye mode 0.
    ov_state.render_stereo = 1;
    OVI_Frame(16);
    EXPECT_EQ(app.updates.size(), 1u);
    EXPECT_EQ(app.draws.size(), 2u);
    EXPECT_EQ(recorder.eyes, (std::vector<int>{1, 2}));
    EXPECT_EQ(app.draw_eye_modes, (std::vector<int>{1, 2}));
    ov_state.render_stereo = 0;
    OVI_Frame(16);
    EXPECT_EQ(recorder.eyes.back(), 0);
    ORVEX_Shutdown();
    OVID_SetRendImpOverride(nullptr);
}

// ---- the window's title

namespace {
// res://prog.xml naming the program.
void WriteProgXmlNamed(const char *name)
{
    // A prog.xml with an APPLICATION node carrying the given name and a single QNX variant.
    std::string text = std::string("<?xml version=\"1.0\"?>\n<root>\n\t<array id=\"PARAMETERS\">\n"
                                   "\t\t<node id=\"APPLICATION\" name=\"") +
                       name + "\" />\n\t</array>\n\t<array id=\"VARIANTS\">\n\t\t<node id=\"QNX\" />\n"
                              "\t</array>\n</root>\n";
    FILE *f = fopen("app/native/prog.xml", "wb");
    ASSERT_NE(f, nullptr);
    fputs(text.c_str(), f);
    fclose(f);
}
}  // namespace

TEST_F(Lifecycle, TheWindowTitleIsTheProgramsTitleFromProgXml)
{
    WriteProgXmlNamed("Crystal Siege");
    StartEngine();
    EXPECT_STREQ(record.title, "Crystal Siege");
    EXPECT_EQ(ovdev::headless::window_title(), "Crystal Siege");
}

#if __has_include(<SDL.h>)
#include <SDL.h>

#include "platform/device.h"

// The desktop's own window shows it (SDL's dummy window here: the null renderer draws).
TEST_F(Lifecycle, TheDesktopWindowShowsTheProgramsTitle)
{
    // The dummy video driver lets SDL create a window without a display; it is set before the
    // desktop backend is chosen.
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    std::string error;
    ASSERT_TRUE(ovdev::UseDesktopBackend(&error)) << error;
    RendImpNull renderer;
    OVID_SetRendImpOverride(&renderer);
    WriteProgXmlNamed("Crystal Siege");
    StartEngine();
    SDL_Window *window = nullptr;
    // The window's id is not exposed, so ids 1 to 63 are tried until SDL returns a window.
    for (Uint32 id = 1; id < 64 && !window; ++id)
        window = SDL_GetWindowFromID(id);
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Crystal Siege");
    ORVEX_Shutdown();
    OVID_SetRendImpOverride(nullptr);
    ovdev::headless::reset();
    unsetenv("SDL_VIDEODRIVER");
}
#endif

namespace {
// The command the application ends the start with at its pre-initialisation event, as the
// start's judgement of its data does: a picture of the program directory cut short.
const char *ending_command = nullptr;
// Three tab-separated fields: the resource path, its kind and the reason. They come back as "its
// picture, <dir>/app/native/game-ui/cut.png, cannot be read: its PNG data ends before its end
// chunk."
const char kCutPicture[] = "res://game-ui/cut.png\tpicture\tits PNG data ends before its end chunk";
int EndTheStartAtPreInit(ov_event_t ev)
{
    // `ev.ptr` is the interface table itself, as the pre-init event test checks, so the extension
    // call goes through the engine's own table.
    if (ev.type == OV_EVENT_PREINIT)
        static_cast<orvex_t *>(ev.ptr)->OV_CallExtension(ending_command, kCutPicture);
    return 0;
}
}  // namespace

// The application ends the start (or a run under way) through the engine's commands: the
// message is in the log as it is written, once, counted as an error in the log's closing
// count unless the application logged and counted the failure where it found it; and it
// reaches standard error once in every mode: as the log's echo in developer mode and
// when the log cannot be made, else from main, once the run ends (OVI_CannotStartSaid
// false). Generated over the commands and the modes.
TEST_F(Lifecycle, AnEndedStartIsLoggedCountedAndSaidOnceInEveryMode)
{
    // The "AsTold" commands are not counted, so for them the log's closing count expects 0 errors
    // instead of 1.
    const struct {
        const char *command;
        const char *heading;
        bool counted;
    } commands[] = {
        {"CannotStart", "Orvex cannot start: ", true},
        {"CannotGoOn", "Orvex cannot go on: ", true},
        {"CannotStartAsTold", "Orvex cannot start: ", false},
        {"CannotGoOnAsTold", "Orvex cannot go on: ", false},
    };
    enum Mode { kPlain, kDeveloper, kNoLog };
    const char *const kModeNames[] = {"plain", "developer mode", "no log (a file at its folder)"};
    const std::string log_path = "data/Talvik/Test_Game/logs/orvex-0001.log";
    for (const auto &c : commands)
        for (const Mode mode : {kPlain, kDeveloper, kNoLog}) {
            SCOPED_TRACE(std::string(c.command) + ", " + kModeNames[mode]);
            TearDown();
            SetUp();
            switches.developer_mode = mode == kDeveloper;
            // A plain file put where the logs folder belongs stops the log file from being
            // created.
            if (mode == kNoLog) {
                mkdir("data", 0755);
                mkdir("data/Talvik", 0755);
                mkdir("data/Talvik/Test_Game", 0755);
                std::ofstream("data/Talvik/Test_Game/logs") << "in the log folder's place";
            }
            ending_command = c.command;
            record.EventProc = EndTheStartAtPreInit;
            ::testing::internal::CaptureStderr();
            // OVI_Main runs the whole start, which the application ends at pre-init, so it returns
            // status 1.
            const int status = OVI_Main();
            const std::string err = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(status, 1) << err;
            const std::string message = std::string(c.heading) + "its picture, " + dir +
                                        "/app/native/game-ui/cut.png, cannot be read: its PNG data ends before its "
                                        "end chunk.\n";
            EXPECT_EQ(OVI_ProgramSettingsCannotStart(), message);
            const std::string log = ReadFile(log_path);
            const std::string counts = std::string("ORVEX log: ") + (c.counted ? "1" : "0") + " errors, ";
            if (mode == kNoLog) {
                EXPECT_FALSE(FileExists(log_path));
                // Without a log file, the closing count still appears once, on standard error.
                EXPECT_EQ(Count(err, counts), 1u) << "the closing count, on standard error\n" << err;
            } else {
                EXPECT_EQ(Count(log, message), 1u) << log;
                EXPECT_EQ(Count(log, counts), 1u) << log;
            }
            // Developer and no-log modes echo the message to standard error during the run. In
            // plain mode nothing is captured here, and OVI_CannotStartSaid returning false leaves
            // the saying to the caller.
            const bool echoed = mode != kPlain;
            EXPECT_EQ(OVI_CannotStartSaid(), echoed);
            EXPECT_EQ(Count(err, message), echoed ? 1u : 0u) << err;
        }
}
