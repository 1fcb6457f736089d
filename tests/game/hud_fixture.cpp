// The HUD fixture (see hud_fixture.h).
#include "tests/support/headless_engine.h"
#include "tests/game/hud_fixture.h"

#include "app/services/featureman.h"
#include "app/services/prog.h"
#include "app/ui/partfx.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace hudtest {

using widgettest::Rgba;

// Every fixture bitmap is one flat colour, so a test can find where a piece of HUD art landed by
// counting pixels near its colour.
const Rgba kPanel = {200, 110, 30, 255};
const Rgba kMarker = {255, 0, 0, 255};
const Rgba kNotch = {0, 0, 255, 255};
const Rgba kStar = {255, 255, 0, 255};
const Rgba kStarsBg = {0, 160, 0, 255};

// Static so FakeExtension, a plain function with no fixture instance, can reach them; SetUp resets
// all three before each test.
std::vector<std::string> HudTest::commands;
std::string HudTest::features;
bool HudTest::game_center = false;

namespace {

// The engine's own extension handler, saved in SetUp; FakeExtension passes unanswered commands to
// it and TearDown puts it back. Null means nothing is saved.
const char *(*engine_extension)(const char *, const char *) = nullptr;

const char *FakeExtension(const char *command, const char *argument)
{
    // A null command or argument compares as an empty string.
    const std::string c = command ? command : "", a = argument ? argument : "";
    if (c == "ProgramInfo" && a == "Features")
        return HudTest::features.c_str();
    // Product values are always answered with null here.
    if (c == "GetProductValue")
        return nullptr;
    // Answered before the recording branch below, so the availability query is never added to
    // `commands`.
    if (c == "GameCenter" && a == "IsAvailable")
        return HudTest::game_center ? "1" : nullptr;
    if (c == "LogEvent" || c == "GameCenter") {
        HudTest::commands.push_back(c + "|" + a);
        return nullptr;
    }
    // Anything not answered above goes to the saved handler, or gets null when none is saved.
    return engine_extension ? engine_extension(command, argument) : nullptr;
}

void Solid(const std::string &name, int w, int h, const Rgba &colour)
{
    widgettest::WritePng(name, w, h, [&](int, int) { return colour; });
}

}  // namespace

void HudTest::SetUp()
{
    GameTest::SetUp();
    commands.clear();
    features.clear();
    game_center = false;
    StartGame(1024, 768);
    // Returning here leaves the extension slot untouched and engine_extension null, so TearDown
    // has nothing to restore.
    if (HasFatalFailure())
        return;
    widgettest::InstallFonts();
    // The panel bitmap has the same 400 x 40 size as the "Progress" component added below.
    Solid("game-ui/waves-progress-panel.png", 400, 40, kPanel);
    Solid("game-ui/waves-progress-marker.png", 16, 16, kMarker);
    Solid("game-ui/waves-progress-notch.png", 4, 16, kNotch);
    Solid("game-ui/star.png", 20, 20, kStar);
    Solid("game-ui/stars_bg.png", 150, 30, kStarsBg);
    Solid("fxs/star.png", 8, 8, {255, 255, 255, 255});
    // One long-lived particle per burst: the live count tells the bursts apart.
    apptest::WriteFile("fxs/star-lost.lua", "FXParm (\"num_parts\", 1);\nFXParm (\"bitmap\", \"fxs/star.png\");\n"
                                            "FXParm (\"age_to_die\", 10, 10);\nAddFX ();\n");
    WriteEntities("<node id=\"BaseBunker\" flags=\"NORMAL\" hit_points=\"100\"/>");
    // Saved before it is replaced; the feature manager is initialised only after the swap, so it
    // reads the features through FakeExtension, empty at this point.
    engine_extension = ov->OV_CallExtension;
    ov->OV_CallExtension = FakeExtension;
    feature_man.Initialize();
    MakeWorld();
    battle = MakeScreen("Game");
    // (1024 - 400) / 2 = 312 puts the 400 px wide progress component in the middle of the 1024 px
    // display.
    AddComp(battle, "Progress", 312, 20, 400, 40);
    profile.Reset("1.xml");
    prof = &profile;
}

void HudTest::TearDown()
{
    // Cleared only when it still points at this fixture's profile.
    if (prof == &profile)
        prof = nullptr;
    if (engine_extension) {
        ov->OV_CallExtension = engine_extension;
        engine_extension = nullptr;
    }
    apptest::draw = nullptr;
    GameTest::TearDown();
}

void HudTest::SetFeatures(const std::string &text)
{
    features = text;
    // Initialised again so the manager reads the new text through FakeExtension.
    feature_man.Initialize();
}

widgettest::Frame HudTest::Draw(const std::function<void()> &draw)
{
    // The lambda holds `draw` by reference; that stays valid because apptest::draw is cleared
    // before Draw returns.
    apptest::draw = [&draw](float) {
        ov->OV_ClearScreen(100.0f / 255.0f, 100.0f / 255.0f, 100.0f / 255.0f);
        ov->OV_PushTransform(nullptr);  // the battle screen's reference scaling
        draw();
        ov->OV_PopTransform();
    };
    DrawFrame();
    apptest::draw = nullptr;
    return widgettest::ReadFrame();
}

void HudTest::Shot(const widgettest::Frame &f, const std::string &name)
{
    EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("hud", name)));
}

int CountPixels(const widgettest::Frame &f, int x0, int y0, int x1, int y1,
                const std::function<bool(const widgettest::Rgba &)> &lit)
{
    // Both corners are inclusive; points outside the frame are skipped, so a box hanging off the
    // frame counts only its visible part, and x0 > x1 or y0 > y1 gives 0.
    int n = 0;
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++)
            if (x >= 0 && y >= 0 && x < f.w && y < f.h && lit(f.At(x, y)))
                n++;
    return n;
}

std::function<bool(const widgettest::Rgba &)> Near(const widgettest::Rgba &colour)
{
    return [colour](const widgettest::Rgba &p) {
        // Strictly under 40 on each of red, green and blue, alpha ignored: (230, 140, 0) is near
        // kPanel (200, 110, 30), as each channel differs by 30.
        return abs(p[0] - colour[0]) < 40 && abs(p[1] - colour[1]) < 40 && abs(p[2] - colour[2]) < 40;
    };
}

bool White(const widgettest::Rgba &p)
{
    // Each of red, green and blue above 200; alpha is ignored.
    return p[0] > 200 && p[1] > 200 && p[2] > 200;
}

}  // namespace hudtest
