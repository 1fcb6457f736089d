// The mission analysis screen with a world: the lines it draws for a level.
#include "tests/support/headless_engine.h"
#include "tools/mission-analysis.h"

#include "app/ui/screen-manager.h"
#include "tools/level-editor-screens.h"
#include "tests/app/ui/widget_fixture.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <functional>

namespace {

using apptest::WriteFile;

class AnalyzeMissionTest : public gametest::GameTest {
protected:
    // The world is made at 1024 x 768 with two enemy types worth 10 and 20 points and one player
    // type. The layout puts a single marker at (100, 100).
    void SetUp() override
    {
        GameTest::SetUp();
        StartGame(1024, 768);
        if (HasFatalFailure())
            return;
        widgettest::InstallFonts();
        WriteEntities(
            "<node id=\"Grunt\" flags=\"NORMAL MOVABLE\" friend_group=\"ENEMIES\" hit_points=\"10\" radius=\"10\" "
            "points_worth=\"10\"/>\n"
            "<node id=\"Brute\" flags=\"NORMAL MOVABLE\" friend_group=\"ENEMIES\" hit_points=\"10\" radius=\"10\" "
            "points_worth=\"20\"/>\n"
            "<node id=\"Rifleman\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" hit_points=\"10\" radius=\"10\"/>\n");
        WriteFile("ui/analyze-mission.lua",
                  "CreateComp('Marker', 'dummy_names')\nSetProperty('position_type', 'ABSOLUTE')\n"
                  "SetProperty('position', 100, 100)\n");
        // Starting money 500, then 3 Grunts, a WAIT, and 1 Brute: the lines expected are 500 and
        // 530, since the WAIT gives none.
        WriteFile("levels/mission.xml",
                  "<?xml version=\"1.0\"?>\n<root><array id=\"gameplay\"><node id=\"starting_money\" value=\"500\" />"
                  "</array><array id=\"starting_troopers\"><node type=\"Rifleman\" /></array>"
                  "<array id=\"waves\"><node type=\"SPAWN\" spawn_type=\"Grunt\" num=\"3\" />"
                  "<node type=\"WAIT\" time=\"5\" /><node type=\"SPAWN\" spawn_type=\"Brute\" num=\"1\" />"
                  "</array></root>\n");
        // The screen is preloaded and entered only after the world and its files exist.
        MakeWorld();
        ASSERT_TRUE(screen.PreLoad());
        screen.Enter();
    }
    void TearDown() override
    {
        screen.FreeUI();
        GameTest::TearDown();
    }
    // Lit pixels within the box, as drawn by the screen alone.
    int LitIn(int x0, int y0, int x1, int y1)
    {
        // Only this screen is drawn, on black, so every lit pixel is its own; the draw hook is
        // cleared again after the frame.
        apptest::draw = [this](float dt) {
            ov->OV_ClearScreen(0, 0, 0);
            screen.Draw(dt);
        };
        DrawFrame();
        apptest::draw = nullptr;
        frame = widgettest::ReadFrame();
        std::array<int, 4> box =
            widgettest::LitBox(frame, x0, y0, x1, y1, [](const widgettest::Rgba &p) { return p[0] > 128; });
        // The area of the box around the lit pixels (red above 128), not their count. Pixels lit
        // from (100, 110) to (199, 129) give 100 x 20 = 2000, and nothing lit gives 0.
        return box[0] < 0 ? 0 : (box[2] - box[0] + 1) * (box[3] - box[1] + 1);
    }

    ScreenAnalyzeMission screen;
    widgettest::Frame frame;
};

TEST_F(AnalyzeMissionTest, NoMessageShowsOnlyTheUI)
{
    // Before any MISSION message there are no lines, and the whole 1024 x 768 frame has no pixel
    // with red above 128.
    EXPECT_TRUE(screen.Lines().empty());
    EXPECT_EQ(0, LitIn(0, 0, 1023, 767));
    // Only a MISSION message loads waves; any other leaves them null.
    screen.ProcessScreenMessage(nullptr, "OTHER", "levels/mission.xml");
    EXPECT_EQ(nullptr, screen.waves);
}

TEST_F(AnalyzeMissionTest, LinesForTheLevel)
{
    sman.SendScreenMessage(nullptr, &screen, "MISSION", "levels/mission.xml");
    EXPECT_EQ(500, screen.starting_money);
    // 3 x 10 added to 500 before the Brute gives the second line.
    EXPECT_EQ((std::vector<int>{500, 530}), screen.Lines());
    // Two text lines below "dummy_names", nothing above it.
    EXPECT_GT(LitIn(100, 100, 400, 160), 0);
    // Rows 0 to 95 stay dark, just above the marker at y = 100 that the text hangs from.
    EXPECT_EQ(0, LitIn(0, 0, 1023, 95));
    EXPECT_TRUE(widgettest::SavePng(frame, enginetest::ShotPath("editors", "analyze-mission.png")));
}

// A level file that does not load leaves the list empty (the developer menu may name one
// that is gone).
TEST_F(AnalyzeMissionTest, MissingLevelListsNothing)
{
    // A good level is loaded first, so the emptying below is seen to replace its state.
    sman.SendScreenMessage(nullptr, &screen, "MISSION", "levels/mission.xml");
    ASSERT_NE(nullptr, screen.waves);
    sman.SendScreenMessage(nullptr, &screen, "MISSION", "levels/no-such-level.xml");
    EXPECT_EQ(nullptr, screen.waves);
    EXPECT_EQ(0, screen.starting_money);
    EXPECT_TRUE(screen.Lines().empty());
}

TEST_F(AnalyzeMissionTest, TheEditorsRegisterByName)
{
    // Registering twice leaves every name still found by PeekScreen.
    RegisterEditorScreens();
    RegisterEditorScreens();
    for (const char *name : {"LevelEditor", "ObstacleEditor", "AnalyzeMission"})
        EXPECT_NE(nullptr, Screen::PeekScreen(name)) << name;
}

}  // namespace
