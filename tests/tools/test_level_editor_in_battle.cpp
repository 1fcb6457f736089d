// The level editor and the battle agree on where a level's places are drawn, on the
// shipped program directory at three display sizes of the game's 1024 x 768 layout:
// a shipped level loaded in the editor is drawn as the battle draws its ground, and the
// base that B puts under the pointer (events at the device) and S exports is drawn under
// that point in a battle of the exported level, found by its pixels. The pictures go to
// the shots folder (editors/).
#include "tests/game/screens/screen_tour_fixture.h"
#include "tests/support/headless_engine.h"

#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/transition.h"
#include "app/ui/ui-comps.h"
#include "core/ov_state.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/game-script.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "game/screens/battle-screen.h"
#include "game/screens/loader-transition.h"
#include "game/screens/shop.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "ovrecords.h"
#include "tests/app/ui/widget_fixture.h"
#include "tools/dev-edits.h"
#include "tools/level-editor-screens.h"
#include "tools/level-editor.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <string>

namespace {

namespace hl = ovdev::headless;

const char kMission[] = "CHAPTER1:MISSION1_4";
const char kLevel[] = "missions/1_4.xml";

std::string Read(const std::string &name)
{
    long size = 0;
    char *data = ReadWholeFile(name.c_str(), &size);
    if (!data)
        return "";
    std::string text(data, (size_t)size);
    free(data);
    return text;
}

// The level's text with its ground and base (the arrays the editor writes) taken from
// the terrain file instead.
std::string WithTerrain(std::string level, const std::string &terrain)
{
    for (const char *id : {"environment", "environment_decals", "obstacles"}) {
        const std::string open = std::string("<array id=\"") + id + "\">";
        const size_t at = level.find(open);
        if (at == std::string::npos)
            continue;
        const size_t end = level.find("</array>", at);
        level.erase(at, end + strlen("</array>") - at);
    }
    const size_t body = terrain.find("<root>\n") + strlen("<root>\n");
    const std::string arrays = terrain.substr(body, terrain.rfind("</root>") - body);
    const size_t root = level.find("<root>") + strlen("<root>");
    level.insert(root, "\n" + arrays);
    return level;
}

class LevelEditorInBattle : public screentest::ScreenTourTest,
                            public testing::WithParamInterface<std::array<int, 2>> {
protected:
    void SetUp() override
    {
        device_width_ = GetParam()[0];
        device_height_ = GetParam()[1];
        ScreenTourTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(screentest::RegisterTourScreens());
        ASSERT_NO_FATAL_FAILURE(screentest::PreloadBattleScreens());
        RegisterEditorScreens();
        editor = GetLevelEditorScreen();
        editor->preloaded.store(false);
        ASSERT_TRUE(Screen::PreLoadScreen(editor));
        prog.parms.developer_mode = 1;
    }
    void TearDown() override
    {
        if (ov) {
            sman.PopAllScreens();
            GetLevelEditorScreen()->ClearPlaced();
            GetLevelEditorScreen()->FreeUI();
        }
        ScreenTourTest::TearDown();
    }
    bool TopIs(const char *name)
    {
        Screen *top = sman.PeekScreen(0);
        return top && top->name && strcmp(top->name, name) == 0;
    }
    void Press(int key)
    {
        ASSERT_TRUE(hl::inject_key(key, true));
        PumpFrame();
        ASSERT_TRUE(hl::inject_key(key, false));
        PumpFrame();
    }
    // The battle of the mission, through its briefing, by taps at the device.
    void EnterBattle()
    {
        sman.PopAllScreens();
        sman.SendScreenMessage(nullptr, &screen_loader_transition, "ENTER_BATTLE", kMission);
        sman.SwitchScreen("LoaderTransition");
        for (int i = 0; i < 400 && !screen_loader_transition.waiting_for_tap && !TopIs("Game"); i++)
            OVI_Frame(50);
        UIComp *panel = screen_loader_transition.GetComp("panel");
        const vec2_t at = panel ? panel->GetCenterPos() : vec2_t{device_width_ / 2.0f, device_height_ / 2.0f};
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, (int)at.x, (int)at.y));
        PumpFrame();
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, (int)at.x, (int)at.y));
        PumpFrame();
        for (int i = 0; i < 400 && !(TopIs("Game") && screen_game.trans_phase >= 1.0f); i++)
            OVI_Frame(50);
        ASSERT_TRUE(TopIs("Game"));
        game.invulnerable = 1;
    }
    // One frame drawn with nothing updated (the battle stands still between two).
    widgettest::Frame StillFrame()
    {
        const auto update = prog.Update;
        prog.Update = [](float) {};
        DrawFrame();
        prog.Update = update;
        return widgettest::ReadFrame();
    }
    std::string Shot(const std::string &what)
    {
        return enginetest::ShotPath("editors", "level-editor-in-battle-" + std::to_string(device_width_) + "x" +
                                                   std::to_string(device_height_) + "-" + what + ".png");
    }
    ScreenLevelEditor *editor = nullptr;
};

// The pixels of b that differ from a (any channel by more than 8) within the region.
std::array<int, 4> ChangedBox(const widgettest::Frame &a, const widgettest::Frame &b, int x0, int y0, int x1, int y1)
{
    std::array<int, 4> box = {-1, -1, -1, -1};
    for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < a.h; y++) {
        for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < a.w; x++) {
            const widgettest::Rgba p = a.At(x, y), q = b.At(x, y);
            if (abs(p[0] - q[0]) <= 8 && abs(p[1] - q[1]) <= 8 && abs(p[2] - q[2]) <= 8)
                continue;
            if (box[0] < 0)
                box = {x, y, x, y};
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    }
    return box;
}

TEST_P(LevelEditorInBattle, TheGroundAndTheBasePlacedUnderThePointerAreDrawnThereInTheBattle)
{
    const int w = device_width_, h = device_height_;
    const float sx = (float)w / 1024.0f, sy = (float)h / 768.0f;
    // The pointer where a developer put it at 1024 x 600, at the same place of the display.
    const int px = 300 * w / 1024, py = 400 * h / 600;

    sman.PopAllScreens();
    sman.PushScreen(editor, 0);
    Settle(10);
    ASSERT_TRUE(TopIs("LevelEditor"));
    ASSERT_TRUE(editor->ImportTerrain(kLevel));
    ASSERT_NO_FATAL_FAILURE(Press(ovdev::KEYCODE_ESCAPE));  // the panel away
    ASSERT_TRUE(hl::inject_pointer(px, py, 0));
    PumpFrame();
    ASSERT_NO_FATAL_FAILURE(Press('b'));
    Settle(10);
    const widgettest::Frame in_editor = StillFrame();
    EXPECT_TRUE(widgettest::SavePng(in_editor, Shot("editor")));
    ASSERT_NO_FATAL_FAILURE(Press('s'));

    // Saved in the level's units: the layout's, whatever the display.
    const std::string terrain = Read(DevEditPath(ScreenLevelEditor::kExportName));
    const size_t node = terrain.find("<node id=\"bunker\"");
    ASSERT_NE(node, std::string::npos) << terrain;
    int bx = -1, by = -1;
    ASSERT_EQ(2, sscanf(terrain.c_str() + node, "<node id=\"bunker\" x=\"%d\" y=\"%d\"", &bx, &by));
    EXPECT_EQ(bx, (int)((float)px / sx));
    EXPECT_EQ(by, (int)((float)py / sy));

    // A battle of the exported level: the mission's own level with the exported ground.
    apptest::WriteFile(kLevel, WithTerrain(Read(std::string("res://") + kLevel), terrain));
    dman().ReleaseDatabase(kLevel);
    ASSERT_NO_FATAL_FAILURE(EnterBattle());
    Scape *world = GetScape();
    ASSERT_NE(world, nullptr);
    ASSERT_NE(world->terrain, nullptr);

    // The battle's ground, alone, is the editor's above its panel (whose buttons stay
    // when it hides) but for the base, the brush under the pointer, the read-outs in the
    // corner and the marks the battle's dust has left on its ground.
    apptest::draw = [](float) {
        Scape *scape = GetScape();
        ov->OV_ClearScreen(0, 0, 0);
        ov->OV_SetColor(1, 1, 1);
        ov->OV_SetAlpha(1);
        ov->OV_SetBlend(0);
        ov->OV_DrawBitmapRS(scape->terrain, scape->terrain->width / 2.0f, scape->terrain->height / 2.0f, 0.0f, 1.0f);
    };
    const widgettest::Frame ground = StillFrame();
    EXPECT_TRUE(widgettest::SavePng(ground, Shot("battle-ground")));
    apptest::draw = screentest::DrawStackOnBlack;
    const float panel_top = sman.GetStaticPos(editor->GetComp("panel")).y;
    ASSERT_GT(panel_top, h * 0.75f);
    const float reach = 160.0f * (sx + sy) / 2.0f;  // the base's picture and the brush around the pointer
    int differ = 0, compared = 0;
    for (int y = 0; y < (int)panel_top; y += 2) {
        for (int x = 0; x < w; x += 2) {
            if ((x < 160 && y < 70) || ((float)abs(x - px) < reach && (float)abs(y - py) < reach))
                continue;
            compared++;
            const widgettest::Rgba p = ground.At(x, y), q = in_editor.At(x, y);
            differ += abs(p[0] - q[0]) > 8 || abs(p[1] - q[1]) > 8 || abs(p[2] - q[2]) > 8;
        }
    }
    EXPECT_LT(differ, compared / 50) << differ << " of " << compared << " pixels differ";

    // The base, found by its pixels: the battle drawn with it and with it moved away.
    Entity *base = nullptr;
    Entity *found[64];
    const int n = world->QueryEntitiesInFriendGroup(Entity::BLOCKS_MOVEMENT, Entity::PLAYERS, found, 64);
    for (int i = 0; i < n; i++)
        if (found[i]->type && found[i]->type->name && strcmp(found[i]->type->name, "BaseBunker") == 0)
            base = found[i];
    ASSERT_NE(base, nullptr);
    const widgettest::Frame with = StillFrame();
    const vec2_t kept = base->pos;
    base->pos = {-2000.0f, -2000.0f};
    const widgettest::Frame without = StillFrame();
    base->pos = kept;
    EXPECT_TRUE(widgettest::SavePng(with, Shot("battle")));
    const std::array<int, 4> box = ChangedBox(with, without, 0, 0, w - 1, h - 1);
    ASSERT_GE(box[0], 0) << "the base is drawn nowhere";
    EXPECT_NEAR((box[0] + box[2]) / 2.0f, (float)px, 3.0f + sx) << box[0] << ".." << box[2];
    EXPECT_NEAR((box[1] + box[3]) / 2.0f, (float)py, 3.0f + sy) << box[1] << ".." << box[3];
}

INSTANTIATE_TEST_SUITE_P(Sizes, LevelEditorInBattle,
                         testing::Values(std::array<int, 2>{1024, 600}, std::array<int, 2>{1024, 768},
                                         std::array<int, 2>{1920, 1080}),
                         [](const testing::TestParamInfo<std::array<int, 2>> &i) {
                             return std::to_string(i.param[0]) + "x" + std::to_string(i.param[1]);
                         });

}  // namespace
