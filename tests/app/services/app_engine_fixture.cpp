// The headless engine set-up shared by the application-service tests (see
// app_engine_fixture.h).
#include "tests/app/services/app_engine_fixture.h"
#include "tests/support/headless_engine.h"

#include "app/services/localization.h"
#include "app/services/prog.h"
#include "app/services/random.h"
#include "core/console.h"
#include "core/ov_state.h"
#include "gfx/gl-table.h"
#include "gfx/rendimp.h"
#include "gfx/window.h"
#include "platform/device.h"
#include "platform/screen.h"
#include "tests/support/scratch_files.h"

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apptest {

// The hook AppDraw forwards each frame's argument to; SetUp clears it, so a hook one case set
// never runs in the next case.
std::function<void(float)> draw;

namespace {

// Counts AppDraw calls over the whole process; DrawFrame compares it before and after a frame, so
// it needs no reset between cases.
int drawn = 0;

int AppInit()
{
    return 1;
}
void AppDraw(float s)
{
    // Counted before the hook is called, so a frame still counts when no hook is set.
    drawn++;
    if (draw)
        draw(s);
}
int AppEvent(ov_event_t)
{
    return 0;
}

}  // namespace

void ResetRandomAsAtStart()
{
    // The scripted source is cleared before seeding, so the seed and the run-seed setting apply to
    // the helper's own generator; srand(1) gives the C library the sequence it has before any
    // srand call.
    AppSetRandomSource(nullptr);
    AppSeedRandom(1);
    AppSetRunSeed(false, 0);
    srand(1);
}

void AppEngineTest::SetUp()
{
    draw = nullptr;
    ResetRandomAsAtStart();
    ASSERT_TRUE(enginetest::EnterScratchDirectory("orvex-app", &dir_, &old_dir_));
}

void AppEngineTest::Start(int display_w, int display_h)
{
    // Set before the backend is chosen so Mesa renders in software; the last argument overwrites
    // any value from the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ASSERT_TRUE(ovdev::UseHeadlessBackend());
    ASSERT_TRUE(enginetest::OpenHeadlessWindow(display_w, display_h));
    OVI_SetProgramSettingsHook(enginetest::DeveloperSettings);
    // Set before pre-initialisation, so TearDown still closes the engine when an assertion below
    // ends Start early.
    started_ = true;
    ASSERT_TRUE(OVI_PreInit(nullptr));
    ASSERT_TRUE(OVI_Init());
    ASSERT_NE(ov, nullptr);
    // A copy of the table as Init filled it; TearDown writes it back, so slots a case replaced do
    // not reach the next case.
    saved_ = *ov;
}

void AppEngineTest::DrawFrame()
{
    // The frame must raise the draw count, so a frame that skipped the application's draw fails
    // the case.
    int before = drawn;
    OVI_Frame(16);
    ASSERT_GT(drawn, before);
}

void AppEngineTest::TearDown()
{
    if (started_ && ov) {
        *ov = saved_;
        // A language one case started is not the next case's: the table lives in the process.
        loc_man().Shutdown();
    }
    // Runs whether or not the case started the engine, so the scratch directory is always left.
    enginetest::CloseEngine(started_);
    enginetest::LeaveScratchDirectory(dir_, old_dir_);
    ResetRandomAsAtStart();
}

Rgba Pixel(int x, int y)
{
    return enginetest::ReadPixel(x, y);
}

bool Logged(const std::string &fragment)
{
    return CountLogged(fragment) > 0;
}

int CountLogged(const std::string &fragment)
{
    return enginetest::CountLogLines(fragment);
}

void WriteFile(const std::string &name, const std::string &text)
{
    // Relative to the working directory, which SetUp made the scratch directory; a non-empty
    // message from MakeFoldersAbove fails the case before anything is written.
    std::string path = "app/native/" + name;
    ASSERT_EQ(testsupport::MakeFoldersAbove(path), "");
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void WriteFileIfMissing(const std::string &name, const std::string &text)
{
    // The error_code overload does not throw; when the check fails, exists reports false and the
    // file is written.
    std::error_code ignored;
    if (!std::filesystem::exists("app/native/" + name, ignored))
        WriteFile(name, text);
}

}  // namespace apptest

// The application's record, as the entry hands it over.
extern "C" ov_prog_t *OV_GetInterface(void)
{
    // Zeroed on every call, so no field from an earlier case carries over before the fixed values
    // are filled in.
    memset(&prog, 0, sizeof prog);
    prog.interface_version = OV_INTERFACE_VERSION;
    prog.parms.width = 320;
    prog.parms.height = 240;
    prog.parms.reference_counting = 1;
    strcpy(prog.title, "AppTest");
    strcpy(prog.id, "app.test");
    strcpy(prog.version, "2.5.1");
    strcpy(prog.developer_name, "Tests");
    prog.Init = apptest::AppInit;
    prog.Draw = apptest::AppDraw;
    prog.EventProc = apptest::AppEvent;
    return &prog;
}
