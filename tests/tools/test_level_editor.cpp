// The level editor on the headless engine with a world: keys, clicks, the exported
// terrain file byte for byte, import, and the fixed export file without a chooser.
#include "tests/support/headless_engine.h"
#include "tools/level-editor.h"

#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "ovrecords.h"
#include "app/services/prog.h"
#include "core/ov_state.h"
#include "game/level-view.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/app/ui/widget_fixture.h"
#include "tests/game/game_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tools/dev-edits.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <memory>

namespace {

namespace hl = ovdev::headless;
using apptest::Logged;
using apptest::WriteFile;

std::string Read(const std::string &name)
{
    long size = 0;
    char *data = ReadWholeFile(name.c_str(), &size);
    if (!data)
        return "<none>";
    std::string text(data, (size_t)size);
    free(data);
    return text;
}

std::string Marker(const char *name, int x, int y)
{
    return std::string("CreateComp('Marker', '") + name +
           "')\nSetProperty('position_type', 'ABSOLUTE')\nSetProperty('position', " + std::to_string(x) + ", " +
           std::to_string(y) + ")\n";
}

const char kAssets[] =
    "<?xml version=\"1.0\"?>\n<root>\n"
    "<array id=\"backgrounds\"><node bitmap=\"terrain/bg-a.png\" /><node bitmap=\"terrain/bg-b.png\" />"
    "<node bitmap=\"terrain/bg-c.png\" /></array>\n"
    "<array id=\"decals\"><node bitmap=\"decals/crack.png\" a=\"0.5\" angle=\"90\" />"
    "<node bitmap=\"decals/glow.png\" blend_mode=\"ADDITIVE\" scale=\"2\" /></array>\n"
    "<array id=\"obstacles\"><node obstacle=\"obstacles/rock.xml\" /><node /></array>\n"
    "</root>\n";

const char kRock[] =
    "<?xml version=\"1.0\"?>\n<root>\n<array id=\"info\"><node id=\"bitmap\" value=\"obstacles/rock.png\" />"
    "</array>\n<array id=\"edges\"><node p0x=\"-10\" p0y=\"-10\" p1x=\"10\" p1y=\"-10\" />"
    "<node p0x=\"10\" p0y=\"-10\" p1x=\"10\" p1y=\"10\" /><node p0x=\"10\" p0y=\"10\" p1x=\"-10\" p1y=\"10\" />"
    "<node p0x=\"-10\" p0y=\"10\" p1x=\"-10\" p1y=\"-10\" /></array>\n</root>\n";

widgettest::Rgba Solid(int r, int g, int b)
{
    return {r, g, b, 255};
}

class LevelEditorTest : public gametest::GameTest {
protected:
    void SetUp() override { SetUpAt(1024, 768); }
    // The editor on a w x h display whose layout is made for 1024 x 768, as the game's.
    void SetUpAt(int w, int h)
    {
        GameTest::SetUp();
        StartGame(w, h, 1024, 768);
        if (HasFatalFailure())
            return;
        widgettest::InstallFonts();
        const struct {
            const char *name;
            int size;
            widgettest::Rgba colour;
        } pictures[] = {
            {"terrain/bg-a.png", 1024, Solid(40, 60, 40)},  {"terrain/bg-b.png", 64, Solid(90, 70, 40)},
            {"terrain/bg-c.png", 64, Solid(20, 20, 90)},    {"decals/crack.png", 48, Solid(200, 40, 40)},
            {"decals/glow.png", 32, Solid(40, 200, 200)},   {"obstacles/rock.png", 40, Solid(128, 128, 128)},
            {"terrain/bunker-pad.png", 64, Solid(220, 200, 60)},
        };
        for (const auto &p : pictures) {
            widgettest::Rgba c = p.colour;
            widgettest::WritePng(p.name, p.size, p.name[0] == 't' ? 768 * p.size / 1024 : p.size,
                                 [c](int, int) { return c; });
        }
        WriteFile("obstacles/rock.xml", kRock);
        WriteFile("terrain/assets.xml", kAssets);
        WriteFile("ui/level-editor.lua", Marker("panel", 0, 600) + Marker("mode", 900, 620) +
                                             Marker("Save", 20, 650) + Marker("Load", 120, 650) +
                                             Marker("Switch", 220, 650) + Marker("New", 320, 650));
        MakeWorld();
        editor.reset(new ScreenLevelEditor);
        ASSERT_TRUE(editor->PreLoad());
        editor->Enter();
    }
    void TearDown() override
    {
        if (editor)
            editor->FreeUI();
        editor.reset();
        ovdev::headless::clear_answers();
        GameTest::TearDown();
    }
    void Key(int key)
    {
        ov_event_t e{};
        e.type = OV_EVENT_KEY_DOWN;
        e.key = key;
        editor->ProcessEvent(&e);
    }
    void Press(int x, int y)
    {
        ov_event_t e{};
        e.type = OV_EVENT_BUTTON_DOWN;
        e.x = x;
        e.y = y;
        editor->ProcessEvent(&e);
    }
    void Click(const char *name)
    {
        UIComp *comp = editor->GetComp(name);
        ASSERT_NE(comp, nullptr) << name;
        editor->ProcessUICompClick(comp, 0);
    }
    // One frame of the editor with the pointer at (x, y).
    void DrawAt(float x, float y)
    {
        ov->OV_SetKeyStatef(OV_KEY_POINTER_X, x);
        ov->OV_SetKeyStatef(OV_KEY_POINTER_Y, y);
        apptest::draw = [this](float dt) {
            ov->OV_ClearScreen(0, 0, 0);
            editor->Draw(dt);
        };
        DrawFrame();
        apptest::draw = nullptr;
    }
    std::string Exported() { return Read(DevEditPath(ScreenLevelEditor::kExportName)); }
    // One engine frame of the editor after the device's events, which go to the editor
    // as to the top screen: its update (the frame's seconds kept in frame_seconds) and
    // its drawing.
    void PumpEditorFrame(int ms = 16)
    {
        shown = editor.get();
        frame_seconds = 0.0f;
        prog.Update = [](float dt) {
            frame_seconds = dt;
            shown->Update(dt);
        };
        apptest::draw = [this](float dt) {
            ov->OV_ClearScreen(0, 0, 0);
            editor->Draw(dt);
        };
        const auto events = prog.EventProc;
        prog.EventProc = [](ov_event_t ev) { return shown->ProcessEvent(&ev); };
        PumpEvents();
        prog.EventProc = events;
        OVI_Frame(ms);
        apptest::draw = nullptr;
    }
    static ScreenLevelEditor *shown;
    static float frame_seconds;

    std::unique_ptr<ScreenLevelEditor> editor;
};

ScreenLevelEditor *LevelEditorTest::shown = nullptr;
float LevelEditorTest::frame_seconds = 0.0f;

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
    "<root>\n"
    "\t<array id=\"environment\">\n"
    "\t\t<node id=\"background\" value=\"terrain/bg-a.png\" />\n"
    "\t\t<node id=\"bunker\" x=\"512\" y=\"384\" />\n"
    "\t</array>\n\n"
    "\t<array id=\"environment_decals\">\n";

TEST_F(LevelEditorTest, EnterChoosesTheFirstAssets)
{
    EXPECT_EQ(3, editor->backgrounds->GetSize());
    ASSERT_NE(editor->background, nullptr);
    EXPECT_STREQ("terrain/bg-a.png", editor->background->name);
    ASSERT_NE(editor->brush.bitmap, nullptr);
    EXPECT_STREQ("decals/crack.png", editor->brush.bitmap->name);
    EXPECT_FLOAT_EQ(0.5f, editor->brush.a);
    EXPECT_NEAR(1.5707963f, editor->brush.angle, 1e-6);
    ASSERT_NE(editor->preview.type, nullptr);
    EXPECT_STREQ("obstacles/rock.xml", editor->preview.type->name);
    EXPECT_EQ(ScreenLevelEditor::MODE_DECALS, editor->mode);
}

TEST_F(LevelEditorTest, EdgeCasesAreWrittenByteExact)
{
    // Nothing placed: both empty arrays.
    Key('S');
    EXPECT_EQ(std::string(kHead) + "\t</array>\n\n\t<array id=\"obstacles\">\n\t</array>\n\n</root>\n", Exported());
    EXPECT_TRUE(Logged("Exporting terrain...\n"));

    Key(OV_KEY_ESCAPE);  // the panel hides: a click anywhere places
    editor->brush.x = 10.9f;
    editor->brush.y = 20.0f;
    editor->brush.angle = 0.5f;
    editor->brush.a = 1.0f;
    Press(10, 700);
    editor->brush.x = -0.5f;
    editor->brush.y = 5.0f;
    editor->brush.angle = 0.0f;
    Key('I');  // additive
    Press(10, 700);
    Key('M');
    DrawAt(300, 200);
    Press(300, 200);
    Key('S');
    EXPECT_EQ(std::string(kHead) +
                  "\t\t<node bitmap=\"decals/crack.png\" x=\"10\" y=\"20\" angle=\"28.65\" scale=\"1\" r=\"1\" "
                  "g=\"1\" b=\"1\" a=\"1\"  />\n"
                  "\t\t<node bitmap=\"decals/crack.png\" x=\"0\" y=\"5\" angle=\"0.00\" scale=\"1\" r=\"1\" g=\"1\" "
                  "b=\"1\" a=\"1\" blend_mode=\"ADDITIVE\" />\n"
                  "\t</array>\n\n\t<array id=\"obstacles\">\n"
                  "\t\t<node obstacle=\"obstacles/rock.xml\" x=\"300\" y=\"200\" angle=\"0\" scale=\"1\" />\n"
                  "\t</array>\n\n</root>\n",
              Exported());
}

TEST_F(LevelEditorTest, KeysAtTheEnds)
{
    Key(8);  // BACK with nothing placed
    EXPECT_EQ(0, editor->decals.Count());
    Key('5');  // three backgrounds: the third
    EXPECT_EQ(2, editor->background_index);
    EXPECT_STREQ("terrain/bg-c.png", editor->background->name);
    Key('A');
    EXPECT_EQ(0, editor->decal_index);
    Key('Z');
    Key('Z');
    EXPECT_EQ(1, editor->decal_index);
    EXPECT_EQ(1, editor->brush.blend);
    EXPECT_FLOAT_EQ(2.0f, editor->brush.scale);
    Key('M');
    Key('Z');  // the second obstacle node names no type: nothing to place
    EXPECT_EQ(1, editor->obstacle_index);
    EXPECT_EQ(nullptr, editor->preview.type);
    Key(OV_KEY_ESCAPE);
    Press(100, 100);
    EXPECT_EQ(0, editor->obstacles.Count());
    Key('A');
    Press(100, 100);
    EXPECT_EQ(1, editor->obstacles.Count());
    Key(8);
    Key(8);
    EXPECT_EQ(0, editor->obstacles.Count());
    // Below the panel's top with the panel shown nothing is placed; above it, it is.
    Key(OV_KEY_ESCAPE);
    Key('M');
    Press(100, 650);
    EXPECT_EQ(0, editor->decals.Count());
    Press(100, 500);
    EXPECT_EQ(1, editor->decals.Count());
    // Arrows move the placement offset of the brush; B puts the bunker at the pointer
    // itself, as its help says.
    Key(OV_KEY_LEFT);
    Key(OV_KEY_DOWN);
    EXPECT_FLOAT_EQ(-1.0f, editor->offset.x);
    EXPECT_FLOAT_EQ(1.0f, editor->offset.y);
    ov->OV_SetKeyStatef(OV_KEY_POINTER_X, 123);
    ov->OV_SetKeyStatef(OV_KEY_POINTER_Y, 45);
    Key('B');
    EXPECT_FLOAT_EQ(123.0f, editor->bunker.x) << "the pointer, not where the brush goes";
    EXPECT_FLOAT_EQ(45.0f, editor->bunker.y);
    EXPECT_STREQ("Sets bunker position to mouse position.", FindLevelEditorKey('B')->help);
}

TEST_F(LevelEditorTest, WheelAndHeldKeysTurnAndScale)
{
    float angle = editor->brush.angle;
    ov_event_t wheel{};
    wheel.type = 4;
    wheel.wheel = 240;
    editor->ProcessEvent(&wheel);
    EXPECT_NEAR(angle - 2 * 3.1415927f * 0.0625f, editor->brush.angle, 1e-5);
    angle = editor->brush.angle;
    ASSERT_TRUE(hl::inject_key('C', true));
    ASSERT_TRUE(hl::inject_key('V', true));
    PumpEditorFrame();
    const float dt = frame_seconds;
    ASSERT_TRUE(hl::inject_key('C', false));
    ASSERT_TRUE(hl::inject_key('V', false));
    PumpEditorFrame();
    EXPECT_NEAR(angle + 0.1f * dt, editor->brush.angle, 1e-5);
    EXPECT_NEAR(1.0f + 0.25f * dt, editor->brush.scale, 1e-5);
    // In obstacle mode the preview turns instead.
    Key('M');
    editor->ProcessEvent(&wheel);
    EXPECT_NEAR(-2 * 3.1415927f * 0.0625f, editor->preview.angle, 1e-5);
}

// Key sequences through the device layer, one engine frame after each step's events:
// the brush turns (D left, C right) and scales (F smaller, V bigger) in every frame its
// key is held, under the letter's capital or small code, whatever modifiers went down
// with it, and in no other frame: not after a chord's release, not for a tap between two
// frames, not for a number a script left in a key's float state.
TEST_F(LevelEditorTest, TheBrushTurnsAndScalesOnlyWhileItsKeysAreHeld)
{
    const int S = ovdev::KEYCODE_LEFT_SHIFT, C = ovdev::KEYCODE_LEFT_CTRL, A = ovdev::KEYCODE_LEFT_ALT;
    struct Step {
        std::vector<std::pair<int, bool>> keys;  // the events before the frame
        int turn, grow;                          // -1, 0 or +1 in that frame
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"D alone", {{{{'D', true}}, -1, 0}, {{}, -1, 0}, {{{'D', false}}, 0, 0}, {{}, 0, 0}}},
        {"d alone", {{{{'d', true}}, -1, 0}, {{{'d', false}}, 0, 0}}},
        {"Shift + D", {{{{S, true}, {'D', true}}, -1, 0}, {{{'D', false}}, 0, 0}, {{}, 0, 0}, {{{S, false}}, 0, 0}}},
        {"Control + D, then D alone",
         {{{{C, true}, {'D', true}}, -1, 0}, {{{'D', false}, {C, false}}, 0, 0}, {{}, 0, 0}, {{{'D', true}}, -1, 0},
          {{{'D', false}}, 0, 0}}},
        {"Alt + D tapped between two frames", {{{{A, true}, {'D', true}, {'D', false}, {A, false}}, 0, 0}, {{}, 0, 0}}},
        {"C and V together", {{{{'C', true}, {'V', true}}, 1, 1}, {{{'C', false}}, 0, 1}, {{{'V', false}}, 0, 0}}},
        {"F, Control meanwhile", {{{{'F', true}}, 0, -1}, {{{C, true}}, 0, -1}, {{{'F', false}}, 0, 0}, {{{C, false}}, 0, 0}}},
        {"D and C together", {{{{'D', true}, {'c', true}}, 0, 0}, {{{'c', false}}, -1, 0}, {{{'D', false}}, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Numbers a script left in the float states of the keys.
        for (int key : {'D', 'C', 'F', 'V', 'd', 'c', 'f', 'v'})
            ov->OV_SetKeyStatef(key, 1.0f);
        for (size_t i = 0; i < c.steps.size(); i++) {
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            const float angle = editor->brush.angle, scale = editor->brush.scale;
            for (const auto &k : c.steps[i].keys)
                ASSERT_TRUE(hl::inject_key(k.first, k.second));
            PumpEditorFrame();
            ASSERT_GT(frame_seconds, 0.0f);
            EXPECT_NEAR(angle + 0.1f * frame_seconds * (float)c.steps[i].turn, editor->brush.angle, 1e-6);
            EXPECT_NEAR(scale + 0.25f * frame_seconds * (float)c.steps[i].grow, editor->brush.scale, 1e-6);
        }
    }
}

TEST_F(LevelEditorTest, ImportTakesTheDefaults)
{
    WriteFile("levels/partial.xml",
              "<?xml version=\"1.0\"?>\n<root><array id=\"environment_decals\"><node bitmap=\"decals/glow.png\" "
              "y=\"50\" /></array><array id=\"obstacles\"><node obstacle=\"obstacles/rock.xml\" scale=\"2\" />"
              "</array></root>\n");
    ASSERT_TRUE(editor->ImportTerrain("levels/partial.xml"));
    ASSERT_EQ(1, editor->decals.Count());
    EXPECT_FLOAT_EQ(100.0f, editor->decals[0].x);
    EXPECT_FLOAT_EQ(50.0f, editor->decals[0].y);
    EXPECT_FLOAT_EQ(1.0f, editor->decals[0].a);
    EXPECT_EQ(0, editor->decals[0].blend);
    ASSERT_EQ(1, editor->obstacles.Count());
    EXPECT_FLOAT_EQ(100.0f, editor->obstacles[0]->pos.x);
    EXPECT_FLOAT_EQ(2.0f, editor->obstacles[0]->scale);
    EXPECT_FLOAT_EQ(200.0f, editor->bunker.x);
    EXPECT_STREQ("terrain/bg-a.png", editor->background->name);  // no background node: kept
}

TEST_F(LevelEditorTest, ExportThenImportWithoutAChooserRestoresTheItems)
{
    Key(OV_KEY_ESCAPE);
    editor->brush.x = 40;
    editor->brush.y = 60;
    Press(1, 1);
    Key('M');
    DrawAt(500, 300);
    Press(500, 300);
    editor->bunker = {700, 500};
    Click("Save");  // no chooser reply: the fixed export file
    std::string saved = Exported();
    ASSERT_NE("<none>", saved);
    Click("New");
    EXPECT_EQ(0, editor->decals.Count());
    EXPECT_EQ(0, editor->obstacles.Count());
    editor->bunker = {0, 0};
    Click("Load");
    ASSERT_EQ(1, editor->decals.Count());
    EXPECT_FLOAT_EQ(40.0f, editor->decals[0].x);
    ASSERT_EQ(1, editor->obstacles.Count());
    EXPECT_FLOAT_EQ(500.0f, editor->obstacles[0]->pos.x);
    EXPECT_FLOAT_EQ(700.0f, editor->bunker.x);
    // The same again through L gives the same file.
    Key('L');
    Key('S');
    EXPECT_EQ(saved, Exported());
}

TEST_F(LevelEditorTest, ChosenPaths)
{
    Key(OV_KEY_ESCAPE);
    Press(1, 1);
    ovdev::headless::set_answer("SaveFileDialog", "proj\\data\\levels\\mine.xml");
    Click("Save");
    std::string mine = Read("user://dev-edits/levels/mine.xml");
    EXPECT_NE(std::string::npos, mine.find("decals/crack.png")) << mine;
    EXPECT_TRUE(Logged("Selected 'proj\\data\\levels\\mine.xml'\n"));

    ovdev::headless::set_answer("SaveFileDialog", "/tmp/elsewhere.xml");
    Click("Save");
    EXPECT_TRUE(Logged("The file needs to be located under 'data/' directory."));
    EXPECT_TRUE(Logged("This isn't: '/tmp/elsewhere.xml'"));
    EXPECT_EQ("<none>", Read("user://dev-edits/elsewhere.xml"));

    // A name that climbs out of the edits folder is refused, never written.
    ovdev::headless::set_answer("SaveFileDialog", "data/../../escape.xml");
    Click("Save");
    EXPECT_TRUE(Logged("Unable to save to file"));

    WriteFile("levels/two.xml", "<?xml version=\"1.0\"?>\n<root><array id=\"environment_decals\"><node /><node />"
                                "</array></root>\n");
    ovdev::headless::set_answer("OpenFileDialog", "D:/game/data/levels/two.xml");
    Click("Load");
    EXPECT_EQ(2, editor->decals.Count());
}

// Load with no file chooser reads the export file: a shipped level copied there comes in,
// and one that is not there, or holds no terrain, is said (with how to bring one in),
// keeping what was placed.
TEST_F(LevelEditorTest, LoadWithoutAChooserLoadsTheExportFileOrSaysWhyNot)
{
    Key(OV_KEY_ESCAPE);
    Press(1, 1);
    Click("Load");
    EXPECT_EQ(1, editor->decals.Count());
    EXPECT_EQ(apptest::CountLogged("No level loaded: '" + DevEditPath(ScreenLevelEditor::kExportName) +
                                   "' is not there."),
              1)
        << "said once, not repeated as a popup";
    EXPECT_TRUE(Logged("copy its file there (the shipped levels are the program directory's missions/*.xml)"));
    ASSERT_TRUE(WriteDevEdit(ScreenLevelEditor::kExportName,
                             "<?xml version=\"1.0\"?>\n<root><array id=\"waves\"><node /></array></root>\n", "%s"));
    Click("Load");
    EXPECT_EQ(1, editor->decals.Count());
    EXPECT_EQ(apptest::CountLogged("' holds none of the terrain arrays"), 1);
    ASSERT_TRUE(WriteDevEdit(ScreenLevelEditor::kExportName,
                             "<?xml version=\"1.0\"?>\n<root><array id=\"environment\"><node id=\"bunker\" x=\"300\" "
                             "y=\"320\" /></array><array id=\"environment_decals\"><node /><node /><node /></array>"
                             "</root>\n",
                             "%s"));
    Click("Load");
    EXPECT_EQ(3, editor->decals.Count());
    EXPECT_FLOAT_EQ(300.0f, editor->bunker.x);
    EXPECT_TRUE(Logged("Loaded level '" + DevEditPath(ScreenLevelEditor::kExportName) + "': 3 decals, 0 obstacles."));
}

// The editor entered with the pointer where the tap that opened it was draws no brush
// there (nothing that looks placed) until the pointer moves or presses in it; then the
// brush follows it and a tap places it there.
TEST_F(LevelEditorTest, TheBrushIsDrawnOnceThePointerActsInTheEditor)
{
    const auto brushes = [this] {
        enginetest::DrawRecorder rec;
        PumpEditorFrame();
        int n = 0;
        for (const enginetest::DrawnPiece &p : rec.Take())
            n += p.kind == enginetest::DrawnPiece::BITMAP && p.label == "decals/crack.png";
        return n;
    };
    ASSERT_TRUE(hl::inject_pointer(300, 200, 0));
    PumpEditorFrame();
    EXPECT_EQ(1, brushes());
    editor->Leave();
    editor->Enter();
    EXPECT_EQ(0, brushes()) << "the brush drawn where the opening tap was";
    EXPECT_EQ(0, editor->decals.Count());
    ASSERT_TRUE(hl::inject_pointer(320, 210, 0));
    EXPECT_EQ(1, brushes()) << "the brush under the pointer once it moved";
    EXPECT_EQ(0, editor->decals.Count());
    ASSERT_TRUE(hl::inject_touch(ovdev::headless::TouchPhase::Down, 0, 320, 210));
    ASSERT_TRUE(hl::inject_touch(ovdev::headless::TouchPhase::Up, 0, 320, 210));
    EXPECT_EQ(2, brushes()) << "the placed decal and the brush";
    ASSERT_EQ(1, editor->decals.Count());
    const vec2_t at = DisplayToLevel({320.0f, 210.0f});
    EXPECT_NEAR(at.x, editor->decals[0].x, 1.0f);
    EXPECT_NEAR(at.y, editor->decals[0].y, 1.0f);
}

TEST_F(LevelEditorTest, AFailedImportKeepsTheItems)
{
    Key(OV_KEY_ESCAPE);
    Press(1, 1);
    Press(2, 2);
    WriteFile("levels/waves-only.xml", "<?xml version=\"1.0\"?>\n<root><array id=\"waves\"><node /></array></root>\n");
    for (const char *name : {"levels/no-such-level.xml", "levels/waves-only.xml"}) {
        EXPECT_FALSE(editor->ImportTerrain(name)) << name;
        EXPECT_EQ(2, editor->decals.Count()) << name;
    }
}

TEST_F(LevelEditorTest, ImportingTheRunningLevelLeavesItsDatabaseAlone)
{
    // The battle's level is the registry's database; the import must not free it.
    WriteFile("levels/battle.xml",
              "<?xml version=\"1.0\"?>\n<root><array id=\"environment\"><node id=\"bunker\" x=\"300\" y=\"320\" />"
              "</array><array id=\"obstacles\"><node obstacle=\"obstacles/rock.xml\" x=\"400\" y=\"300\" />"
              "</array><array id=\"waves\"><node type=\"SPAWN\" /></array></root>\n");
    DMDatabase *level = dman().GetDatabase("levels/battle.xml");
    ASSERT_TRUE(editor->ImportTerrain("levels/battle.xml"));
    EXPECT_EQ(level, dman().GetDatabase("levels/battle.xml"));
    EXPECT_STREQ("SPAWN", level->GetValue("waves", 0, "type"));
    EXPECT_EQ(1, level->GetArraySize("obstacles"));
    EXPECT_EQ(1, editor->obstacles.Count());
    // And the world goes on with it: a second update and draw of the world.
    world->Update(0.016f);
    DrawFrame();
}

TEST_F(LevelEditorTest, EmptyAssetsFileSelectsNothing)
{
    WriteFile("terrain/assets.xml", "");
    dman().ReleaseDatabase("terrain/assets.xml");
    ScreenLevelEditor empty_editor;
    empty_editor.Enter();
    EXPECT_EQ(nullptr, empty_editor.backgrounds);
    EXPECT_EQ(nullptr, empty_editor.background);
    EXPECT_EQ(nullptr, empty_editor.preview.type);
    ov_event_t e{};
    e.type = OV_EVENT_KEY_DOWN;
    for (int key : {65, 90, 51, 77, 65, 90, 8}) {
        e.key = key;
        empty_editor.ProcessEvent(&e);
    }
    e.type = OV_EVENT_BUTTON_DOWN;
    empty_editor.ProcessEvent(&e);
    EXPECT_EQ(0, empty_editor.obstacles.Count());
    apptest::draw = [&](float dt) { empty_editor.Draw(dt); };
    DrawFrame();
    apptest::draw = nullptr;
}

// The brush on the screen, under the pointer: Shift + D held for fifteen frames of 0.2 s
// turns it by 0.3 radians, and the picture stands still from D's release, Shift held on
// or not; D held alone turns it on. The half-seen red square's lit box widens as it
// turns (its start, 90 degrees, looks as a square not turned).
TEST_F(LevelEditorTest, TheBrushOnTheScreenTurnsOnlyWhileDIsHeld)
{
    const auto red = [](const widgettest::Rgba &c) { return c[0] > 90 && c[1] < 70; };
    const auto width = [&](const widgettest::Frame &f) {
        const std::array<int, 4> box = widgettest::LitBox(f, 200, 200, 400, 400, red);
        return box[0] < 0 ? 0 : box[2] - box[0] + 1;
    };
    const auto frames = [&](int n) {
        for (int i = 0; i < n; i++)
            PumpEditorFrame(200);
    };
    ASSERT_TRUE(hl::inject_pointer(300, 300, 0));
    frames(1);
    const float start = editor->brush.angle;
    EXPECT_NEAR(width(widgettest::ReadFrame()), 48, 2) << "the 48-unit decal, not turned";
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_LEFT_SHIFT, true));
    ASSERT_TRUE(hl::inject_key('D', true));
    frames(15);
    ASSERT_TRUE(hl::inject_key('D', false));
    frames(1);
    EXPECT_NEAR(start - 0.3f, editor->brush.angle, 1e-4);
    const widgettest::Frame released = widgettest::ReadFrame();
    EXPECT_NEAR(width(released), 48 * (cosf(0.3f) + sinf(0.3f)), 3);
    frames(5);
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_LEFT_SHIFT, false));
    frames(1);
    const widgettest::Frame later = widgettest::ReadFrame();
    EXPECT_NEAR(start - 0.3f, editor->brush.angle, 1e-4);
    EXPECT_TRUE(later.px == released.px) << "nothing turns once D is up";
    ASSERT_TRUE(hl::inject_key('D', true));
    frames(15);
    const widgettest::Frame held = widgettest::ReadFrame();
    ASSERT_TRUE(hl::inject_key('D', false));
    frames(1);
    EXPECT_NEAR(start - 0.6f, editor->brush.angle, 1e-4);
    EXPECT_NEAR(width(held), 48 * (cosf(0.6f) + sinf(0.6f)), 3);
    EXPECT_TRUE(widgettest::SavePng(later, enginetest::ShotPath("editors", "level-editor-brush-after-shift-d.png")));
    EXPECT_TRUE(widgettest::SavePng(held, enginetest::ShotPath("editors", "level-editor-brush-d-held.png")));
}

// A picture of the editor to look at (the shots folder, editors/).
TEST_F(LevelEditorTest, Screenshot)
{
    Key(OV_KEY_ESCAPE);
    for (int i = 0; i < 3; i++) {
        editor->brush.x = 200.0f + 150 * i;
        editor->brush.y = 250.0f;
        editor->brush.angle = 0.4f * i;
        Press(1, 1);
    }
    Key('M');
    DrawAt(600, 450);
    Press(600, 450);
    Key(OV_KEY_ESCAPE);
    DrawAt(300, 420);
    widgettest::Frame f = widgettest::ReadFrame();
    widgettest::Rgba ground = f.At(5, 300);
    EXPECT_EQ(40, ground[0]);
    EXPECT_EQ(60, ground[1]);
    widgettest::Rgba rock = f.At(600, 450);
    EXPECT_EQ(128, rock[0]);
    widgettest::Rgba pad = f.At(512, 384);
    EXPECT_EQ(220, pad[0]);
    // While F1 is held, the help box over the ground; from its release, none.
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, true));
    PumpEditorFrame();
    PumpEditorFrame();
    widgettest::Frame help = widgettest::ReadFrame();
    widgettest::Rgba boxed = help.At(105, 150);
    EXPECT_LT(boxed[1], 20);  // 0.8 black over (40, 60, 40)
    EXPECT_GT(boxed[1], 5);
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, false));
    PumpEditorFrame();
    EXPECT_EQ(widgettest::ReadFrame().At(105, 150)[1], 60) << "the help goes with the key";
    ov->OV_SetKeyStatef(OV_KEY_F1, 1.0f);  // a script's number in its float state shows no help
    PumpEditorFrame();
    ov->OV_SetKeyStatef(OV_KEY_F1, 0.0f);
    EXPECT_EQ(widgettest::ReadFrame().At(105, 700 - 105)[1], 60);
    EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("editors", "level-editor.png")));
    EXPECT_TRUE(widgettest::SavePng(help, enginetest::ShotPath("editors", "level-editor-help.png")));
}


// The texts drawn in one frame of the editor, in order.
std::vector<std::string> TextsDrawn(const std::vector<enginetest::DrawnPiece> &pieces)
{
    std::vector<std::string> texts;
    for (const enginetest::DrawnPiece &p : pieces)
        if (p.kind == enginetest::DrawnPiece::TEXT)
            texts.push_back(p.label);
    return texts;
}

// F1 held on the device shows the help: "INSTRUCTIONS", then one line per entry of the
// editor's key table (its keys, then what they do), and besides them only the pointer's
// read-outs, each line of them its own text; without F1 the mode instead.
TEST_F(LevelEditorTest, TheHelpIsTheKeyTableAndNothingElse)
{
    ASSERT_TRUE(hl::inject_pointer(500, 300, 0));
    PumpEditorFrame();
    std::vector<std::string> expected = {"INSTRUCTIONS"};
    for (int i = 0; i < kLevelEditorKeyCount; i++) {
        expected.push_back(LevelEditorKeyLabel(kLevelEditorKeys[i]));
        expected.push_back(kLevelEditorKeys[i].help);
    }
    for (const char *line : {"x 0.49", "y 0.39", "x 500", "y 300"})
        expected.push_back(line);
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, true));
    {
        enginetest::DrawRecorder rec;
        PumpEditorFrame();
        EXPECT_EQ(TextsDrawn(rec.Take()), expected);
    }
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, false));
    enginetest::DrawRecorder rec;
    PumpEditorFrame();
    EXPECT_EQ(TextsDrawn(rec.Take()),
              (std::vector<std::string>{"MODE: Decals", "x 0.49", "y 0.39", "x 500", "y 300"}));
    // The help's keys, as a player reads them.
    std::vector<std::string> labels;
    for (int i = 0; i < kLevelEditorKeyCount; i++)
        labels.push_back(LevelEditorKeyLabel(kLevelEditorKeys[i]));
    EXPECT_EQ(labels, (std::vector<std::string>{"F1", "ESCAPE", "1..7", "a/z", "d/c", "f/v", "LEFT/RIGHT/UP/DOWN",
                                                "BACKSPACE", "i", "m", "b", "s", "l"}));
}

// What the editor shows and keeps, to tell whether a key did anything.
std::string EditorState(ScreenLevelEditor &e, const std::vector<enginetest::DrawnPiece> &drawn)
{
    char text[512];
    UIComp *panel = e.GetComp("panel");
    snprintf(text, sizeof text,
             "mode %d panel %d background %d decal %d obstacle %d offset %g,%g bunker %g,%g brush %.6f %.6f %d "
             "placed %d %d preview %.6f %.6f",
             e.mode, panel && panel->fading, e.background_index, e.decal_index, e.obstacle_index, e.offset.x,
             e.offset.y, e.bunker.x, e.bunker.y, e.brush.angle, e.brush.scale, e.brush.blend, e.decals.Count(),
             e.obstacles.Count(), e.preview.angle, e.preview.scale);
    std::string state = text;
    for (const std::string &t : TextsDrawn(drawn))
        state += " [" + t + "]";
    return state;
}

// Every key of the device, each letter in both cases, pressed and held through a frame
// in the two states below, does something in one of them exactly when the editor's key
// table has it: a key the editor read beside the table, or an entry whose key does
// nothing (as 8 and 9 once listed among the backgrounds), shows here. Saving and loading
// show in the terrain they leave and bring.
TEST_F(LevelEditorTest, EveryKeyActsExactlyWhenTheKeyTableHasIt)
{
    std::vector<std::pair<std::string, int>> keys;  // the name and the device's symbol
    for (int c = ' '; c < 127; c++)
        keys.push_back({std::string("'") + (char)c + "'", c});
    for (const ovdev::NamedKeycode &k : ovdev::kNamedKeycodes)
        keys.push_back({k.name, k.sym});
    const std::string saved_terrain = std::string(kHead) + "\t\t<node bitmap=\"decals/glow.png\" x=\"5\" y=\"6\" />\n"
                                                           "\t</array>\n\n\t<array id=\"obstacles\">\n\t</array>\n\n</root>\n";
    // Two states between them let every key act that can: the first and the last
    // asset and background, nothing and something placed, in both modes.
    const auto prepare = [&](int which) {
        editor->ClearPlaced();
        editor->Enter();
        if (UIComp *panel = editor->GetComp("panel"))
            panel->fading = false;
        editor->brush.angle = 0.0f;
        editor->brush.scale = 1.0f;
        if (which == 1) {
            editor->SetBackground(2);
            editor->SetDecal(1);
            editor->SetObstacle(1);
            editor->decals.InsertLast(editor->brush);
            editor->mode = ScreenLevelEditor::MODE_OBSTACLES;
            editor->SetObstacle(0);
            ov_event_t place{};
            place.type = OV_EVENT_BUTTON_DOWN;
            place.y = 10;
            editor->ProcessEvent(&place);
            editor->SetObstacle(1);
            editor->SetObstacle(0);
            editor->mode = ScreenLevelEditor::MODE_DECALS;
        }
        ASSERT_TRUE(WriteDevEdit(ScreenLevelEditor::kExportName, saved_terrain, "%s"));
    };
    ASSERT_TRUE(hl::inject_pointer(300, 200, 0));
    // The engine's own developer overlays (F2 to F6, gfx/hud.h) are no keys of the editor.
    const uint8_t developer = ov_state.developer_mode;
    ov_state.developer_mode = 0;
    for (const auto &key : keys) {
        SCOPED_TRACE(key.first);
        bool acted = false;
        for (int which = 0; which < 2; which++) {
            prepare(which);
            enginetest::DrawRecorder rec;
            PumpEditorFrame();
            const std::string before = EditorState(*editor, rec.Take());
            ASSERT_TRUE(hl::inject_key(key.second, true));
            PumpEditorFrame();
            std::string after = EditorState(*editor, rec.Take());
            ASSERT_TRUE(hl::inject_key(key.second, false));
            PumpEditorFrame();
            rec.Take();
            if (after != before || Exported() != saved_terrain)
                acted = true;
        }
        const int code = OVI_MapKeySymbol(key.second);
        EXPECT_EQ(acted, FindLevelEditorKey(code) != nullptr) << "code " << code;
    }
    ov_state.developer_mode = developer;
}

// The bunker as B puts it (its pad), drawn where the pointer is, as a decal placed there is, at
// three display sizes of a layout made for 1024 x 768; the terrain it exports holds that
// place in the layout's units, and importing it draws the bunker there again.
class LevelEditorAtSize : public LevelEditorTest, public testing::WithParamInterface<std::array<int, 2>> {
protected:
    void SetUp() override { SetUpAt(GetParam()[0], GetParam()[1]); }
};

TEST_P(LevelEditorAtSize, TheBunkerLandsUnderThePointerAsADecalDoes)
{
    const auto centre = [](const std::vector<enginetest::DrawnPiece> &pieces, const char *name) {
        std::vector<std::array<float, 2>> centres;
        for (const enginetest::DrawnPiece &p : pieces)
            if (p.kind == enginetest::DrawnPiece::BITMAP && p.label == name)
                centres.push_back({(p.box.x0 + p.box.x1) / 2, (p.box.y0 + p.box.y1) / 2});
        return centres;
    };
    const int w = GetParam()[0], h = GetParam()[1];
    const std::array<int, 2> points[] = {{500, 300}, {w / 4, h - 200}, {w - 40, 40}};
    Key(OV_KEY_ESCAPE);  // the panel away: a click anywhere places
    for (const auto &pt : points) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " pointer " << pt[0] << "," << pt[1]);
        ASSERT_TRUE(hl::inject_pointer(pt[0], pt[1], 0));
        ASSERT_TRUE(hl::inject_key('b', true));
        ASSERT_TRUE(hl::inject_key('b', false));
        PumpEditorFrame();
        editor->decals.Clear();
        ASSERT_TRUE(hl::inject_touch(ovdev::headless::TouchPhase::Down, 0, pt[0], pt[1]));
        ASSERT_TRUE(hl::inject_touch(ovdev::headless::TouchPhase::Up, 0, pt[0], pt[1]));
        ASSERT_TRUE(hl::inject_pointer(w / 2, h / 2, 0));  // the brush away from both
        PumpEditorFrame();
        ASSERT_EQ(1, editor->decals.Count());
        enginetest::DrawRecorder rec;
        PumpEditorFrame();
        const auto pieces = rec.Take();
        const auto bunker = centre(pieces, "terrain/bunker-pad.png");
        const auto decal = centre(pieces, "decals/crack.png");
        ASSERT_EQ(1u, bunker.size());
        ASSERT_EQ(2u, decal.size()) << "the placed decal and the brush";
        EXPECT_NEAR(bunker[0][0], pt[0], 1.0f);
        EXPECT_NEAR(bunker[0][1], pt[1], 1.0f);
        EXPECT_NEAR(decal[0][0], bunker[0][0], 1.0f);
        EXPECT_NEAR(decal[0][1], bunker[0][1], 1.0f);
        // Exported in the level's units (the 1024 x 768 layout's), whole units; imported,
        // it lands there again, within the unit the export cut off.
        Key('S');
        const float sx = (float)w / 1024.0f, sy = (float)h / 768.0f;
        char node[96];
        snprintf(node, sizeof node, "<node id=\"bunker\" x=\"%d\" y=\"%d\" />", (int)(pt[0] / sx),
                 (int)(pt[1] / sy));
        EXPECT_NE(std::string::npos, Exported().find(node)) << Exported();
        editor->bunker = {0, 0};
        Key('L');
        PumpEditorFrame();
        const auto again = centre(rec.Take(), "terrain/bunker-pad.png");
        ASSERT_EQ(1u, again.size());
        EXPECT_NEAR(again[0][0], pt[0], sx + 0.5f);
        EXPECT_NEAR(again[0][1], pt[1], sy + 0.5f);
    }
    // The help at this size, to look at: every line inside its box and on the screen.
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, true));
    enginetest::DrawRecorder rec;
    PumpEditorFrame();
    enginetest::Box box, screen;
    screen.Add(0, 0);
    screen.Add((float)w, (float)h);
    std::vector<enginetest::DrawnPiece> lines;
    for (const enginetest::DrawnPiece &p : rec.Take()) {
        if (p.kind == enginetest::DrawnPiece::RECT && p.box.W() * p.box.H() > box.W() * box.H())
            box = p.box;  // the help's box, the largest
        else if (p.kind == enginetest::DrawnPiece::TEXT && p.box.y0 >= 100)
            lines.push_back(p);
    }
    ASSERT_EQ(lines.size(), 1u + 2 * kLevelEditorKeyCount);
    for (const enginetest::DrawnPiece &p : lines) {
        EXPECT_TRUE(box.Contains(p.box, 0.5f)) << p.label << " " << p.box.Str() << " in " << box.Str();
        EXPECT_TRUE(screen.Contains(p.box, 0.5f)) << p.label;
    }
    EXPECT_TRUE(widgettest::SavePng(widgettest::ReadFrame(),
                                    enginetest::ShotPath("editors", "level-editor-help-" + std::to_string(w) + "x" +
                                                                       std::to_string(h) + ".png")));
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, false));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LevelEditorAtSize,
                         testing::Values(std::array<int, 2>{1024, 768}, std::array<int, 2>{1024, 600},
                                         std::array<int, 2>{1920, 1080}),
                         [](const testing::TestParamInfo<std::array<int, 2>> &i) {
                             return std::to_string(i.param[0]) + "x" + std::to_string(i.param[1]);
                         });

}  // namespace
