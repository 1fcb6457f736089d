// The built program on sums and products of held values that overflow an int, and a
// long: a main menu whose screen script sets scissor rectangles with edges past the int
// range from its draw function ((0, 2e9, 100, 2e9), (2e9, 0, 2e9, 100) and (-2e9, -2e9,
// -2e9, -2e9), then a band across the width from far left), and a data manifest that
// gives three of the menu's bitmaps sizes of 23200, 100000 and 2147483647 a side: each
// is said once and held to the longest side a bitmap may have, and the developer run
// counts their bytes as the menu's UI loads, every 30 frames for the memory watchdog, and
// in the resource listing (F4). The run folder's program directory is the
// built one with those files edited. Headless, in the sanitizer build (told to end on the
// first report), the menu is shown and no report comes; on a private Xvfb the band shows
// across the whole window and the three rectangles off the screen draw nothing. Every
// wait is for the program's own word in its log or for the screen to show what is
// awaited, with a deadline.
#include "tests/entry/program_run_fixture.h"
#include "tests/support/program_on_xvfb.h"

#include <X11/Xutil.h>

#include <memory>
#include <string>

using namespace programrun;
using testsupport::WaitUntilDone;

namespace {

const char kShotsDir[] = ORVEX_SHOTS_DIR;
const char kShown[] = "Screen 'MainMenu' shown.";

// What the edited screen script draws over the menu: white through each rectangle, once
// said in the log.
const char kOnDraw[] =
    "\nlocal said = false;\n"
    "local function Through (x, y, w, h)\n"
    "\tOV_SetScissorRect (x, y, w, h);\n"
    "\tOV_DrawRect (0, 0, 1024, 768);\n"
    "end\n"
    "function OnDraw ()\n"
    "\tOV_SetAlpha (1);\n"
    "\tOV_SetColor (1, 1, 1);\n"
    "\tThrough (0, 2e9, 100, 2e9);\n"
    "\tThrough (2e9, 0, 2e9, 100);\n"
    "\tThrough (-2e9, -2e9, -2e9, -2e9);\n"
    "\tThrough (-2e9, 100, 2147483647, 50);\n"
    "\tOV_RemoveScissorRect ();\n"
    "\tif not said then\n"
    "\t\tPrint (\"Scissors past the int range drawn.\");\n"
    "\t\tsaid = true;\n"
    "\tend\n"
    "end\n";
const char kDrawn[] = "Scissors past the int range drawn.";

// The menu's backdrop, the big buttons' picture and the panel of the templates at
// 23200, 100000 and 2147483647 pixels a side.
const char kSizes[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"BITMAPS\">\n"
    "\t\t<node id=\"ui/gfx/menu-bg.png\" w=\"23200\" h=\"23200\" />\n"
    "\t\t<node id=\"ui/gfx/button-idle.png\" w=\"100000\" h=\"100000\" />\n"
    "\t\t<node id=\"ui/gfx/panel.png\" w=\"2147483647\" h=\"2147483647\" />\n"
    "\t</array>\n</root>\n";

class ProgramScissors : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        const fs::path shipped_ui = fs::path(kProgramDir) / "ui";
        ReplaceProgramFile("ui/main-menu-events.lua", ReadAll(shipped_ui / "main-menu-events.lua") + kOnDraw);
    }
};

TEST_F(ProgramScissors, HeadlessRunDrawsThemWithoutAReport)
{
    // The first draw says it as the menu fades in, before the menu is shown whole.
    const int status = RunScript(Await(LogName(1), kDrawn) + Await(LogName(1), kShown) + "wait 200\nexit\n", "",
                                 std::string("env ") + kHaltOnSanitizerReport);
    const std::string out = Output(), log = Log(1);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
    EXPECT_TRUE(AllAwaitsSeen()) << out;
    EXPECT_NE(log.find(kShown), std::string::npos) << log;
    EXPECT_EQ(Count(log, kDrawn), 1u) << log;
    EXPECT_EQ(log.find("Unable to call"), std::string::npos) << log;
}

// The program on a private Xvfb, as a desktop player starts it.
TEST_F(ProgramScissors, OnScreenOnlyTheBandOnTheScreenIsDrawn)
{
    testsupport::ProgramOnXvfb x("1920x1080x24");
    if (x.name().empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/deps.sh installs xvfb)";
    ASSERT_NE(x.display(), nullptr);
    ASSERT_NO_FATAL_FAILURE(x.Start(kProgram, dir_.string(), (dir_ / "run.out").string(), {kHaltOnSanitizerReport}));
    ASSERT_TRUE(WaitUntilDone([&] { return Log(1).find(kDrawn) != std::string::npos; })) << Log(1) << Output();
    const Window window = x.FindWindow("Orvex Game");
    ASSERT_NE(window, 0u);
    XWindowAttributes size;
    ASSERT_TRUE(XGetWindowAttributes(x.display(), window, &size));
    // The band's middle row, white from the window's left edge to its right; rows above
    // and below it keep the menu (which shows no white at these places).
    struct Seen {
        int band_white = 0, outside_white = 0;
    } seen;
    const int probes_x[] = {2, size.width / 4, size.width / 2, size.width - 3};
    auto look = [&] {
        XImage *image = XGetImage(x.display(), window, 0, 0, size.width, size.height, AllPlanes, ZPixmap);
        if (!image)
            return false;
        seen = Seen();
        for (int px : probes_x) {
            seen.band_white += (XGetPixel(image, px, 125) & 0xffffff) == 0xffffff;
            seen.outside_white += (XGetPixel(image, px, 40) & 0xffffff) == 0xffffff;
            seen.outside_white += (XGetPixel(image, px, size.height - 20) & 0xffffff) == 0xffffff;
        }
        XDestroyImage(image);
        return seen.band_white == 4;
    };
    const bool shown = WaitUntilDone(look);
    x.Shot(std::string(kShotsDir) + "/held-sums", "menu-scissor-band.png");
    EXPECT_TRUE(shown) << seen.band_white << " of 4 points of the band are white";
    EXPECT_EQ(seen.outside_white, 0);
    EXPECT_EQ(x.Stop(), 0);
    const std::string out = Output();
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
}

// The manifest is named by the settings' variants (the one the device chooses is read).
class ProgramHugeBitmaps : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        std::string settings = ReadAll(fs::path(kProgramDir) / "prog.xml");
        const std::string renderer = "renderer_implementation=\"ri_gles\"";
        size_t named = 0;
        for (size_t at = settings.find(renderer); at != std::string::npos; at = settings.find(renderer, at + 1)) {
            settings.insert(at + renderer.size(), " manifest=\"sizes.xml\"");
            named++;
        }
        ASSERT_GT(named, 0u) << "the shipped settings name a renderer in each variant";
        ReplaceProgramFile("prog.xml", settings);
        ReplaceProgramFile("sizes.xml", kSizes);
    }
};

TEST_F(ProgramHugeBitmaps, DeveloperRunCountsTheirBytesWithoutAReport)
{
    // F3 draws the memory watchdog's graph while held; F5 held for a few frames lists the
    // resources once, the listing ending with the ranking.
    const int status = RunScript(Await(LogName(1), kShown) + "key f3 down\nkey f5 down\nwait 100\nkey f5 up\n" +
                                     Await(LogName(1), "Memory Hogs") + "wait 200\nkey f3 up\nexit\n",
                                 "--developer", std::string("env ") + kHaltOnSanitizerReport);
    const std::string out = Output(), log = Log(1);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
    EXPECT_TRUE(AllAwaitsSeen()) << out;
    EXPECT_NE(log.find(kShown), std::string::npos) << log;
    // Each side said once, with the text the manifest gives and what it is held to; each
    // bitmap listed at the held size.
    const struct {
        const char *name, *side;
    } bitmaps[] = {{"ui/gfx/menu-bg.png", "23200"}, {"ui/gfx/button-idle.png", "100000"},
                   {"ui/gfx/panel.png", "2147483647"}};
    for (const auto &b : bitmaps) {
        for (const char *key : {"w", "h"}) {
            const std::string said = std::string("res://sizes.xml: value '") + b.side + "' of " + key + " in node '" +
                                     b.name + "' is out of range; read as 8192.";
            EXPECT_EQ(Count(log, said), 1u) << said << "\n" << log;
        }
        const std::string listed = std::string("8192x8192 '") + b.name + "'";
        EXPECT_NE(log.find(listed), std::string::npos) << listed << "\n" << log;
    }
}

}  // namespace
