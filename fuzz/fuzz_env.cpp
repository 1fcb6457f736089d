// The fuzz programs' shared environment (see fuzz_env.h): the application record the
// engine asks for, a scratch directory as res://, one pre-initialisation per process.
#include "fuzz/fuzz_env.h"

#include "core/console.h"
#include "core/ov_state.h"
#include "gfx/window.h"
#include "platform/device.h"
#include "platform/screen.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

ov_prog_t s_own_record;
// The record handed to the engine: the environment's own unless a program gave another.
ov_prog_t *s_record = &s_own_record;
bool s_started = false;
std::string s_res;
std::string s_scratch;
void (*s_draw)() = nullptr;

// A settings file that names the program and a variant for every platform, so the
// pre-initialisation of the fuzz process itself never ends on a missing variant.
const char kProg[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n"
    "\t<array id=\"PARAMETERS\">\n\t\t<node id=\"APPLICATION\" program_id=\"fuzz\" />\n\t</array>\n"
    "\t<array id=\"VARIANTS\">\n\t\t<node id=\"QNX\" />\n\t\t<node id=\"UNKNOWN\" />\n\t</array>\n</root>\n";

void QuietConsole()
{
    ov_state.console = 0;
    ov_state.logging = 0;
    ov_state.verbose_level = 0;
    ov_con.Free();              // keeps no line
    ov_con.initialised = true;  // and prints nothing to standard error
}

int AppInit()
{
    return 1;
}

void AppDraw(float)
{
    if (s_draw)
        s_draw();
}

// The scratch directory, its settings file and the engine pre-initialised on the
// headless device (with its window first when drawing is wanted).
void PreInit(bool window, int width, int height)
{
    // Under TMPDIR when it is set (fuzz/run.sh points it at a memory filesystem: the
    // programs that save write and sync a file for every input).
    const char *tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/orvex-fuzz-XXXXXX";
    if (!mkdtemp(&tmpl[0]) || chdir(tmpl.c_str()) != 0 || mkdir("app", 0755) != 0 ||
        mkdir("app/native", 0755) != 0) {
        fprintf(stderr, "fuzz: cannot make a scratch directory under %s\n", tmpl.c_str());
        exit(1);
    }
    s_scratch = tmpl;
    s_res = s_scratch + "/app/native/";
    if (!fuzzenv::WriteResFile("prog.xml", (const uint8_t *)kProg, sizeof kProg - 1)) {
        fprintf(stderr, "fuzz: cannot write prog.xml\n");
        exit(1);
    }
    ovdev::UseHeadlessBackend();
    if (window && (!ovdev::SetDisplayMode(width, height) ||
                   ovdev::screen_create_context(&ov_qnx_screen_context, 0) != 0 || OV_QNX_InitWindowAndContexts() != 1)) {
        fprintf(stderr, "fuzz: no headless window of %d x %d\n", width, height);
        exit(1);
    }
    memset(s_record, 0, sizeof *s_record);
    s_record->interface_version = OV_INTERFACE_VERSION;
    s_record->parms.width = window ? width : 1024;
    s_record->parms.height = window ? height : 600;
    s_record->parms.reference_counting = 1;
    if (window) {
        s_record->Init = AppInit;
        s_record->Draw = AppDraw;
    }
    if (!OVI_PreInit(nullptr)) {
        fprintf(stderr, "fuzz: the engine did not pre-initialise\n");
        exit(1);
    }
    s_record->parms.developer_mode = 1;
    QuietConsole();
    // The engine is shut down as the program would be, so that the leak check at exit
    // sees only what the loaders lost; the scratch directory goes with it. A run that
    // crashes leaves it behind, beside the input that crashed it.
    atexit([] {
        if (ov)
            ORVEX_Shutdown();
        if (ov_qnx_screen_context) {
            ovdev::screen_destroy_context(ov_qnx_screen_context);
            ov_qnx_screen_context = nullptr;
        }
        std::error_code ignored;
        std::filesystem::remove_all(s_scratch, ignored);
    });
}

}  // namespace

extern "C" ov_prog_t *OV_GetInterface(void)
{
    return s_record;
}

namespace fuzzenv {

void Start()
{
    if (s_started)
        return;
    s_started = true;
    PreInit(false, 0, 0);
}

void StartDrawing(int width, int height, void (*draw)(), int reference_width, int reference_height)
{
    if (s_started)
        return;
    s_started = true;
    PreInit(true, width, height);
    // Sound plays no part in drawing: the null implementation stands in.
    s_record->parms.no_sound = 1;
    if (reference_width > 0 && reference_height > 0) {
        s_record->parms.reference_width = reference_width;
        s_record->parms.reference_height = reference_height;
        ov_state.autoscale = 1;
    }
    if (!OVI_Init()) {
        fprintf(stderr, "fuzz: the engine did not initialise its renderer\n");
        exit(1);
    }
    QuietConsole();
    s_draw = draw;
}

void UseProgramRecord(ov_prog_t *record)
{
    s_record = record ? record : &s_own_record;
}

void Frame()
{
    OVI_Frame(16);
}

void BeginInput()
{
    OVI_ResetPopups();
    QuietConsole();
    if (ov_prog)
        ov_prog->parms.developer_mode = 1;
}

bool WriteResFile(const std::string &name, const uint8_t *data, size_t size)
{
    FILE *f = fopen((s_res + name).c_str(), "wb");
    if (!f)
        return false;
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

std::string ResPath(const std::string &name)
{
    return s_res + name;
}

void RemoveResFile(const std::string &name)
{
    unlink((s_res + name).c_str());
}

std::string ReadText(const std::string &path)
{
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    return text;
}

}  // namespace fuzzenv
