// The developer screens with their shipped layouts, from the build's program directory,
// opened the way a developer opens them: a console line ("PushScreen (...)") handed to
// the program's event hook in developer mode. Each is worked through its own buttons
// with touches from the headless device; no script, property, parent or asset message
// comes up; a picture of each goes to the shots folder (dev-screens/) to be looked at.
#include "tests/game/screens/shipped_screens_fixture.h"
#include "tests/support/draw_recorder.h"
#include "tests/support/headless_engine.h"

#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/timeline.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-listbox.h"
#include "app/ui/widgets/ui-textbox.h"
#include "core/services.h"
#include "game/base-kinds.h"
#include "game/entities/stock.h"
#include "game/scape.h"
#include "gfx/bitmap.h"
#include "gfx/font.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/app/ui/widget_fixture.h"
#include "tests/game/game_fixture.h"
#include "tools/level-editor-screens.h"
#include "tools/level-editor.h"
#include "tools/mission-analysis.h"
#include "tools/obstacle-editor.h"
#include "tools/screen-browser.h"
#include "tools/timeline-tools.h"
#include "tools/ui-writer.h"
#include "tools/dev-edits.h"
#include "tests/support/read_all.h"
#include "tests/support/scratch_files.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <functional>
#include <set>
#include <array>
#include <string>
#include <vector>

#ifndef ORVEX_CONTENT_DIR
#error "ORVEX_CONTENT_DIR: the build's program directory"
#endif

namespace hl = ovdev::headless;

namespace {

using screentest::LitPixels;

using gametest::popups;
using gametest::RecordPopupf;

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

// A layout's statements: its lines without comments and blank lines.
std::string Statements(const std::string &text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.compare(0, 2, "--") != 0)
            out += line + "\n";
    }
    return out;
}

class DevScreensShipped : public gametest::GameTest {
protected:
    void SetUp() override { SetUpAt(1024, 768, 0, 0); }
    // The program on a w x h display whose layout is ref_w x ref_h (0: the display's).
    void SetUpAt(int w, int h, int ref_w, int ref_h)
    {
        GameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(screentest::CopyProgramDir(ORVEX_CONTENT_DIR));
        StartGame(w, h, ref_w, ref_h);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(prog.parms.developer_mode);
        // The fixture starts with empty data tables: the shipped ones again.
        for (const char *name : {"entities.xml", "weapons.xml", "powerups.xml", "spawn-groups.xml", "spawn-events.xml",
                                 "gameplay-global.xml"}) {
            ASSERT_EQ(testsupport::CopyTree(std::string(ORVEX_CONTENT_DIR) + "/" + name, "app/native"), "") << name;
            dman().ReleaseDatabase(name);
        }
        popups.clear();
        ov->OV_Popupf = RecordPopupf;
        // As the program's start makes them: the timeline from "timeline.xml", the world
        // (the battle screen's preloading makes it; the editors and the analysis use its
        // stock), the developer screens.
        timeline.Init();
        timeline.LoadTimeline("timeline.xml");
        MakeWorld();
        GetScreenBrowser();
        GetTimelineScreen();
        RegisterEditorScreens();
        Screen::PreLoadAllScreens(false);
    }
    void TearDown() override
    {
        if (ov) {
            sman.PopAllScreens();
            // The editor lives for the process; what a case placed (its bitmaps and
            // obstacle types this engine's) goes with the case.
            GetLevelEditorScreen()->ClearPlaced();
            timeline.FreeTimeline();
        }
        GameTest::TearDown();
    }
    // A line typed into the console: the program's event hook runs it in the main Lua state.
    void Console(const std::string &line)
    {
        ov_event_t ev;
        memset(&ev, 0, sizeof ev);
        ev.type = OV_EVENT_CONSOLE_COMMAND;
        ev.ptr = (void *)line.c_str();
        ASSERT_EQ(prog.EventProc(ev), 1) << line;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; i++)
            PumpFrame();
    }
    // A tap on the centre of the top screen's component, through the headless device.
    void Tap(const char *name)
    {
        Screen *top = sman.PeekScreen(0);
        ASSERT_NE(top, nullptr);
        UIComp *comp = top->GetComp(name);
        ASSERT_NE(comp, nullptr) << name;
        vec2_t at = comp->GetAlignedPos();
        TapAt((int)(at.x + comp->width * comp->GetStaticScale() / 2),
              (int)(at.y + comp->height * comp->GetStaticScale() / 2));
    }
    void TapAt(int x, int y)
    {
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, x, y));
        PumpFrame();
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, x, y));
        PumpFrame();
        Frames(2);
    }
    widgettest::Frame Shoot(const char *file)
    {
        Frames(30);
        widgettest::Frame f = widgettest::ReadFrame();
        EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("t-devscreens", file)));
        return f;
    }
    // No message of a broken layout or a missing asset came up.
    void ExpectNoLayoutFaults()
    {
        for (const std::string &p : popups) {
            for (const char *bad : {"Unable to call", "Unknown Property", "Missing parent", "not found", "Unable to load",
                                    "Can't load", "Cant' load", "Unable to open"})
                EXPECT_EQ(p.find(bad), std::string::npos) << p;
        }
        for (const char *bad : {"Unable to call", "Unknown Property", "Missing parent"})
            EXPECT_FALSE(apptest::Logged(bad)) << bad;
    }
};

// An edit-mode save of each shipped layout writes it back statement for statement, so
// that the developer-edits script brings a save back into the content unchanged.
TEST_F(DevScreensShipped, EachLayoutIsWhatTheUIScriptWriterWrites)
{
    const struct {
        UISet *set;
        const char *file;
    } layouts[] = {
        {GetScreenBrowser().own_ui, "ui/fw/screen-browser.lua"},
        {GetTimelineScreen().ui, "ui/fw/timeline.lua"},
        {GetLevelEditorScreen()->ui, "ui/level-editor.lua"},
        {GetObstacleEditorScreen()->ui, "ui/obstacle-editor.lua"},
        {GetAnalyzeMissionScreen()->ui, "ui/analyze-mission.lua"},
    };
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.file);
        ASSERT_NE(l.set, nullptr);
        std::string written;
        ASSERT_TRUE(UIScriptText(l.set, l.file, &written));
        EXPECT_EQ(Statements(written), Statements(Read(std::string("res://") + l.file)));
    }
}

TEST_F(DevScreensShipped, ScreenBrowserListsTheRegistryAndShowsThePickedScreen)
{
    Console("PushScreen (\"ScreenBrowser\", 0)");
    Frames(40);
    ScreenScreenBrowser *browser = &GetScreenBrowser();
    ASSERT_EQ(sman.PeekScreen(0), browser);
    UICompListbox *list = dynamic_cast<UICompListbox *>(browser->own_ui->GetComp("Screens"));
    ASSERT_NE(list, nullptr);
    int total = Screen::total_num_screens.load();
    ASSERT_EQ(list->GetNumberOfLines(), total);
    widgettest::Frame f = Shoot("screen-browser.png");
    EXPECT_GT(LitPixels(f), 100000);
    // The highlight of the selected line spans the line: from the list's left edge over
    // its whole width, and over the line's text from top to bottom.
    {
        list->selected = 1;
        enginetest::DrawRecorder rec;
        PumpFrame();
        const vec2_t at = list->GetAlignedPos();
        enginetest::Box highlight, line;
        for (const enginetest::DrawnPiece &p : rec.Take()) {
            if (p.kind == enginetest::DrawnPiece::BITMAP && p.label == "ui/gfx/listbox-selection.png")
                highlight.Add(p.box);
            else if (p.kind == enginetest::DrawnPiece::TEXT && p.label == list->lines[1].text)
                line.Add(p.box);
        }
        ASSERT_FALSE(highlight.empty);
        ASSERT_FALSE(line.empty);
        EXPECT_NEAR(highlight.x0, at.x, 1.0f);
        EXPECT_NEAR(highlight.W(), list->width, 1.0f) << highlight.Str();
        EXPECT_TRUE(highlight.Contains(line, 1.0f)) << line.Str() << " in " << highlight.Str();
    }

    // The timeline's line picked, then "Edit" shows its layout in the browser.
    int timeline = Screen::GetScreenIndexByName("Timeline");
    ASSERT_GE(timeline, 0);
    list->selected = timeline;
    Tap("Edit");
    EXPECT_EQ(browser->browsed, (Screen *)&GetTimelineScreen());
    EXPECT_EQ(browser->ui, GetTimelineScreen().ui);
    Shoot("screen-browser-timeline.png");
    ExpectNoLayoutFaults();
}

TEST_F(DevScreensShipped, TimelineListsItsEventsAndBackPops)
{
    Console("PushScreen (\"Timeline\", 0)");
    Frames(40);
    ScreenTimeline *timeline = &GetTimelineScreen();
    ASSERT_EQ(sman.PeekScreen(0), timeline);
    UICompListbox *list = dynamic_cast<UICompListbox *>(timeline->GetComp("Events"));
    ASSERT_NE(list, nullptr);
    EXPECT_GT(list->GetNumberOfLines(), 0) << "the shipped timeline's events";
    Shoot("timeline.png");
    Tap("Back");
    Frames(30);
    EXPECT_FALSE(sman.IsScreenInStack(timeline));
    ExpectNoLayoutFaults();
}

TEST_F(DevScreensShipped, LevelEditorPlacesSavesAndLoadsTheTerrainExport)
{
    Console("PushScreen (\"LevelEditor\", 0)");
    Frames(40);
    ScreenLevelEditor *editor = GetLevelEditorScreen();
    ASSERT_EQ(sman.PeekScreen(0), editor);
    ASSERT_NE(editor->backgrounds, nullptr) << "terrain/assets.xml";
    EXPECT_EQ(editor->backgrounds->GetSize(), 9);
    EXPECT_EQ(editor->decal_assets->GetSize(), 11);
    EXPECT_EQ(editor->obstacle_assets->GetSize(), 16);  // 12 obstacles, the three bases and the tent
    ASSERT_NE(editor->background, nullptr);
    ASSERT_NE(editor->decal_bitmap, nullptr);

    // A decal above the panel, then an obstacle (mode switched with the panel's button).
    ov->OV_SetKeyStatef(OV_KEY_POINTER_X, 300);
    ov->OV_SetKeyStatef(OV_KEY_POINTER_Y, 300);
    Frames(1);
    TapAt(300, 300);
    ASSERT_EQ(editor->decals.Count(), 1);
    Tap("Switch");
    ASSERT_EQ(editor->mode, ScreenLevelEditor::MODE_OBSTACLES);
    ov->OV_SetKeyStatef(OV_KEY_POINTER_X, 700);
    ov->OV_SetKeyStatef(OV_KEY_POINTER_Y, 250);
    Frames(1);
    TapAt(700, 250);
    ASSERT_EQ(editor->obstacles.Count(), 1);
    EXPECT_EQ(editor->decals.Count(), 1) << "a tap on the panel's button places nothing";
    Shoot("level-editor.png");

    Tap("Save");
    std::string saved = Read("user://dev-edits/terrain-export.xml");
    ASSERT_NE(saved, "<none>");
    EXPECT_NE(saved.find("terrain/decals/crater-a.png"), std::string::npos) << saved;
    EXPECT_NE(saved.find("terrain/obstacles/rock-a.xml"), std::string::npos) << saved;
    Tap("New");
    EXPECT_EQ(editor->decals.Count(), 0);
    EXPECT_EQ(editor->obstacles.Count(), 0);
    Tap("Load");
    ASSERT_EQ(editor->decals.Count(), 1);
    EXPECT_NEAR(editor->decals[0].x, 300.0f, 1.0f);
    ASSERT_EQ(editor->obstacles.Count(), 1);
    EXPECT_NEAR(editor->obstacles[0]->pos.x, 700.0f, 1.0f);
    Tap("Back");
    Frames(30);
    EXPECT_FALSE(sman.IsScreenInStack(editor));
    ExpectNoLayoutFaults();
}

TEST_F(DevScreensShipped, ObstacleEditorShowsAShippedOutlineAndSavesIt)
{
    Console("PushScreen (\"ObstacleEditor\", 0)");
    Frames(40);
    ScreenObstacleEditor *editor = GetObstacleEditorScreen();
    ASSERT_EQ(sman.PeekScreen(0), editor);
    ASSERT_TRUE(editor->editable);
    EXPECT_EQ(editor->num_vertices, ObstacleType::GetObstacleType("terrain/obstacles/rock-a.xml")->num_edges);
    EXPECT_GT(editor->num_vertices, 2);
    EXPECT_GT(editor->zoom, 1) << "the bitmap fills the grid";
    Shoot("obstacle-editor.png");
    Tap("Save");
    std::string saved = Read("user://dev-edits/terrain/obstacles/rock-a.xml");
    ASSERT_NE(saved, "<none>");
    EXPECT_NE(saved.find("terrain/obstacles/rock-a.png"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<array id=\"edges\">"), std::string::npos) << saved;
    Tap("Back");
    Frames(30);
    EXPECT_FALSE(sman.IsScreenInStack(editor));
    ExpectNoLayoutFaults();
}

TEST_F(DevScreensShipped, AnalyzeMissionShowsAShippedLevelsMoney)
{
    Console("PushScreen (\"AnalyzeMission\", 0)");
    Frames(40);
    ScreenAnalyzeMission *screen = GetAnalyzeMissionScreen();
    // The level as the developer menu names it (a console line has no screen to send from).
    sman.SendScreenMessage(nullptr, screen, "MISSION", "missions/1_1.xml");
    ASSERT_EQ(sman.PeekScreen(0), screen);
    std::vector<int> lines = screen->Lines();
    ASSERT_GT(lines.size(), 1u);
    EXPECT_GT(lines.back(), lines.front()) << "kills add money";
    Shoot("analyze-mission.png");
    Tap("Back");
    Frames(30);
    EXPECT_FALSE(sman.IsScreenInStack(screen));
    ExpectNoLayoutFaults();
}

// A level the battle refuses is refused by the analysis with the battle loader's own
// reason, told in the notice, and nothing is charted: a file the game cannot read is said
// so, a level read whole that holds no battle is said to hold none, with what it lacks.
TEST_F(DevScreensShipped, AnalyzeMissionRefusesALevelTheBattleRefuses)
{
    Console("PushScreen (\"AnalyzeMission\", 0)");
    Frames(40);
    ScreenAnalyzeMission *screen = GetAnalyzeMissionScreen();
    const std::string shipped = testsupport::ReadAll("app/native/missions/1_1.xml");
    const size_t waves = shipped.find("<array id=\"waves\"");
    ASSERT_NE(waves, std::string::npos);
    const size_t waves_end = shipped.find("</array>", waves) + strlen("</array>");
    const struct {
        const char *what;
        std::string text;
        const char *said;
    } cases[] = {
        {"emptied", "", "its file 'missions/1_1.xml' cannot be read: it holds no element"},
        {"its waves taken out", shipped.substr(0, waves) + shipped.substr(waves_end),
         "its level 'missions/1_1.xml' holds no battle: it holds no waves"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        apptest::WriteFile("missions/1_1.xml", c.text);
        dman().ReleaseDatabase("missions/1_1.xml");
        EXPECT_EQ(sman.SendScreenMessage(nullptr, screen, "MISSION", "missions/1_1.xml"), 0);
        EXPECT_TRUE(screen->Lines().empty());
        EXPECT_EQ(apptest::CountLogged("The mission analysis has nothing to list for 'missions/1_1.xml': " +
                                       std::string(c.said) + "."),
                  1);
        Frames(40);
    }
    apptest::WriteFile("missions/1_1.xml", shipped);
    dman().ReleaseDatabase("missions/1_1.xml");
}

// A tap on a tool's button of the developer menu opens the tool and acts in it only once
// it is shown: the level editor, opened by the tap on "Level editor" (its press and its
// release at the device), has nothing placed where the button was.
TEST_F(DevScreensShipped, TheTapThatOpensTheLevelEditorPlacesNothing)
{
    Screen *menu = Screen::GetScreen("DevMenu");  // made by the shipped autoexec
    ASSERT_NE(menu, nullptr);
    ScreenLevelEditor *editor = GetLevelEditorScreen();
    editor->ClearPlaced();
    sman.PushScreen(menu, 0);
    for (int visit = 0; visit < 2; visit++) {
        SCOPED_TRACE(visit);
        Frames(40);
        ASSERT_EQ(sman.PeekScreen(0), menu);
        Tap("LevelEditor");
        Frames(40);
        ASSERT_EQ(sman.PeekScreen(0), editor);
        EXPECT_EQ(editor->decals.Count(), 0) << "the tap on the menu's button placed a decal";
        EXPECT_EQ(editor->obstacles.Count(), 0);
        Tap("Back");
    }
}

// What one frame draws, as the engine hands it to the renderer.
std::vector<enginetest::DrawnPiece> DrawnFrame(const std::function<void()> &pump)
{
    enginetest::DrawRecorder rec;
    pump();
    return rec.Take();
}

// Whether a text piece of the frame is a part (a line) of the text.
bool DrawsTextOf(const std::vector<enginetest::DrawnPiece> &frame, const std::string &text)
{
    for (const enginetest::DrawnPiece &p : frame)
        if (p.kind == enginetest::DrawnPiece::TEXT && !p.label.empty() && text.find(p.label) != std::string::npos)
            return true;
    return false;
}

// Whether the frame draws the pieces of the signature (a component's own drawing) where
// they were: each label again, over the same box.
bool DrawsSignature(const std::vector<enginetest::DrawnPiece> &frame, const std::vector<enginetest::DrawnPiece> &sig)
{
    if (sig.empty())
        return false;
    for (const enginetest::DrawnPiece &want : sig) {
        bool found = false;
        for (const enginetest::DrawnPiece &p : frame) {
            const auto overlap = p.box.Overlap(want.box);
            found = found || (p.kind == want.kind && p.label == want.label && overlap[0] > 0.5f * want.box.W() &&
                              overlap[1] > 0.5f * want.box.H());
        }
        if (!found)
            return false;
    }
    return true;
}

// The action a tool's hint names for Escape: its words after "Escape: " up to the full stop.
std::string EscapeAction(const std::string &hint)
{
    const size_t at = hint.find("Escape: ");
    if (at == std::string::npos)
        return "";
    const size_t from = at + strlen("Escape: ");
    const size_t end = hint.find('.', from);
    return hint.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Every tool screen of the program's list has the way back its hint names. Each is opened
// as a developer opens it, by a tap at the device on its button of the developer menu
// (the browser then viewing a screen); its hint names what Escape does, and what is drawn
// after Escape at the device is what the hint says: "leave" draws the menu beneath and
// nothing of the tool; "to the list, then leave" draws the browser's own list and
// none of the viewed screen, and a second Escape leaves; "hide or show this panel" draws
// nothing of the panel (its words, its Back) but the line that says how it comes back, and
// a second Escape draws it again. The tool's Back, drawn where it stands, then leaves it
// when tapped there.
TEST_F(DevScreensShipped, EveryToolScreenHasItsWayBack)
{
    ASSERT_GE(kToolScreenCount, 5);
    Screen *menu = Screen::GetScreen("DevMenu");  // made by the shipped autoexec
    ASSERT_NE(menu, nullptr);
    sman.PushScreen(menu, 0);
    const auto pump = [this] { PumpFrame(); };
    const auto wait_for = [this](const std::function<bool()> &done, const char *what) {
        for (int frame = 0; frame < 600 && !done(); frame++)
            PumpFrame();
        ASSERT_TRUE(done()) << "no " << what << " after 600 frames";
        Frames(2);
    };
    const auto escape = [] {
        ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_ESCAPE, true));
        ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_ESCAPE, false));
    };
    const auto shown_on_top = [](Screen *s) {
        return [s] { return sman.PeekScreen(0) == s && s->shown && s->trans_phase >= 1.0f && !s->leaving; };
    };
    // The menu as it is drawn: its title.
    const auto draws_menu = [&](const std::vector<enginetest::DrawnPiece> &frame) {
        const UICompTextbox *title = dynamic_cast<UICompTextbox *>(menu->GetComp("Title"));
        return title && DrawsTextOf(frame, title->GetText());
    };
    const std::set<std::string> actions = {"leave", "to the list, then leave", "hide or show this panel"};
    for (int i = 0; i < kToolScreenCount; i++) {
        const ToolScreen &tool = kToolScreens[i];
        SCOPED_TRACE(tool.name);
        Screen *screen = tool.get();
        ASSERT_NE(screen, nullptr);
        ASSERT_NO_FATAL_FAILURE(wait_for(shown_on_top(menu), "menu on top"));
        ASSERT_NE(menu->GetComp(tool.name), nullptr) << "the developer menu's button of the tool";
        Tap(tool.name);
        ASSERT_NO_FATAL_FAILURE(wait_for(shown_on_top(screen), "tool shown"));
        UISet *own = screen->ui;
        ASSERT_NE(own, nullptr);
        const UICompTextbox *hint_box = dynamic_cast<UICompTextbox *>(own->GetComp("Hint"));
        ASSERT_NE(hint_box, nullptr) << "a tool without a hint";
        const std::string hint = hint_box->GetText() ? hint_box->GetText() : "";
        const std::string action = EscapeAction(hint);
        ASSERT_TRUE(actions.count(action)) << "the hint names no way back by Escape: " << hint;
        ASSERT_TRUE(DrawsTextOf(DrawnFrame(pump), hint)) << "the hint is drawn";
        UIComp *back = own->GetComp("Back");
        ASSERT_NE(back, nullptr) << "a tool without a Back";
        std::vector<enginetest::DrawnPiece> back_drawn;
        {
            enginetest::DrawRecorder rec;
            back->Draw();
            back_drawn = rec.Take();
        }
        ASSERT_FALSE(back_drawn.empty()) << "the Back draws nothing";

        if (action == "to the list, then leave") {
            UICompListbox *list = dynamic_cast<UICompListbox *>(own->GetComp("Screens"));
            ASSERT_NE(list, nullptr);
            list->selected = Screen::GetScreenIndexByName("Timeline");
            Tap("Edit");
            const UICompTextbox *viewed_hint = dynamic_cast<UICompTextbox *>(GetTimelineScreen().GetComp("Hint"));
            ASSERT_NE(viewed_hint, nullptr);
            ASSERT_TRUE(DrawsTextOf(DrawnFrame(pump), viewed_hint->GetText())) << "the viewed screen is drawn";
            escape();
            Frames(2);
            const auto frame = DrawnFrame(pump);
            EXPECT_TRUE(DrawsTextOf(frame, hint)) << "Escape did not come back to the list";
            EXPECT_FALSE(DrawsTextOf(frame, viewed_hint->GetText())) << "the viewed screen is still drawn";
            EXPECT_TRUE(DrawsSignature(frame, back_drawn)) << "the list's Back is drawn";
        }
        if (action == "hide or show this panel") {
            // Each component of the panel as it draws itself on show.
            std::vector<std::pair<std::string, std::vector<enginetest::DrawnPiece>>> panel;
            for (int c = 0; c < own->GetNumberOfComps(); c++) {
                UIComp *comp = own->GetCompByIndex(c);
                enginetest::DrawRecorder rec;
                comp->Draw();
                std::vector<enginetest::DrawnPiece> drawn = rec.Take();
                if (!drawn.empty())
                    panel.emplace_back(comp->name ? comp->name : "", drawn);
            }
            ASSERT_GE(panel.size(), 6u) << "the frame, the four buttons, the hint and the Back";
            escape();
            Frames(30);
            auto frame = DrawnFrame(pump);
            EXPECT_FALSE(DrawsTextOf(frame, hint)) << "the hint is still drawn";
            for (const auto &comp : panel)
                EXPECT_FALSE(DrawsSignature(frame, comp.second)) << comp.first << " is still drawn";
            EXPECT_TRUE(DrawsTextOf(frame, ScreenLevelEditor::kShowPanelNote)) << "how the panel comes back is not said";
            escape();
            Frames(30);
            frame = DrawnFrame(pump);
            EXPECT_TRUE(DrawsTextOf(frame, hint)) << "the panel did not come back";
        }
        if (action == "leave" || action == "to the list, then leave") {
            escape();
            ASSERT_NO_FATAL_FAILURE(wait_for(shown_on_top(menu), "menu on top after Escape"));
            const auto frame = DrawnFrame(pump);
            EXPECT_FALSE(sman.IsScreenInStack(screen)) << "Escape did not leave";
            EXPECT_TRUE(draws_menu(frame)) << "the menu is not drawn";
            EXPECT_FALSE(DrawsTextOf(frame, hint)) << "the tool is still drawn";
            // Again, for its Back.
            Tap(tool.name);
            ASSERT_NO_FATAL_FAILURE(wait_for(shown_on_top(screen), "tool shown again"));
        }
        // The Back, drawn where it stands, leaves when tapped there.
        ASSERT_EQ(screen->ui, own);
        const auto frame = DrawnFrame(pump);
        ASSERT_TRUE(DrawsSignature(frame, back_drawn)) << "the Back is not drawn";
        const enginetest::Box at = enginetest::Union(back_drawn);
        TapAt((int)((at.x0 + at.x1) / 2), (int)((at.y0 + at.y1) / 2));
        ASSERT_NO_FATAL_FAILURE(wait_for(shown_on_top(menu), "menu on top after Back"));
        EXPECT_FALSE(sman.IsScreenInStack(screen)) << "Back leaves the tool";
        EXPECT_TRUE(draws_menu(DrawnFrame(pump))) << "the menu is drawn after Back";
    }
    ExpectNoLayoutFaults();
}

// The shipped levels: every level file of the program directory's missions folder.
std::vector<std::string> ShippedLevels()
{
    std::vector<std::string> names;
    if (DIR *dir = opendir((std::string(ORVEX_CONTENT_DIR) + "/missions").c_str())) {
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0)
                names.push_back("missions/" + name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Whether a value reads whole as a number (the level's units), and which.
bool WholeNumber(const char *text, double *out)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    *out = strtod(text, &end);
    return end && *end == '\0';
}

// What a saved value says against the original's, in the level's units: the same text,
// or the same number to a hundredth (a place, an angle in degrees, a scale).
bool SameInLevelUnits(const char *saved, const char *original)
{
    double a = 0, b = 0;
    if (WholeNumber(saved, &a) && WholeNumber(original, &b))
        return fabs(a - b) <= 0.005;
    return saved && original && strcmp(saved, original) == 0;
}

// The differences between two read levels, array by array and node by node: an array,
// node or attribute of one that the other lacks, or a value that says another thing. An
// attribute the saved file adds must say what the reader takes when it is missing (the
// written decal's colour, angle and scale).
std::vector<std::string> LevelDifferences(const DMDatabase &saved, const DMDatabase &original)
{
    const std::map<std::string, std::string> kDefaults = {{"angle", "0"}, {"scale", "1"}, {"r", "1"},
                                                         {"g", "1"},     {"b", "1"},     {"a", "1"}};
    std::vector<std::string> out;
    if (saved.GetNumberOfArrays() != original.GetNumberOfArrays())
        out.push_back("arrays: " + std::to_string(saved.GetNumberOfArrays()) + " saved, " +
                      std::to_string(original.GetNumberOfArrays()) + " in the level");
    for (int a = 0; a < original.GetNumberOfArrays(); a++) {
        const DMArray *o = original.GetArray(a);
        const std::string id = o->id ? o->id : "";
        const DMArray *s = saved.GetArray(o->id);
        if (!s) {
            out.push_back("array " + id + " lost");
            continue;
        }
        if (s->GetSize() != o->GetSize()) {
            out.push_back("array " + id + ": " + std::to_string(s->GetSize()) + " nodes saved, " +
                          std::to_string(o->GetSize()) + " in the level");
            continue;
        }
        for (int n = 0; n < o->GetSize(); n++) {
            const DMNode *on = o->GetNode(n), *sn = s->GetNode(n);
            const std::string where = id + "[" + std::to_string(n) + "]";
            for (int k = 0; k < on->count; k++) {
                const char *key = on->pairs[k].key;
                if (!SameInLevelUnits(sn->GetValue(key), on->pairs[k].value))
                    out.push_back(where + "." + key + ": '" + (sn->GetValue(key) ? sn->GetValue(key) : "<none>") +
                                  "' saved, '" + on->pairs[k].value + "' in the level");
            }
            for (int k = 0; k < sn->count; k++) {
                const char *key = sn->pairs[k].key;
                if (on->GetValue(key))
                    continue;
                const auto d = kDefaults.find(key);
                if (d == kDefaults.end() || !SameInLevelUnits(sn->pairs[k].value, d->second.c_str()))
                    out.push_back(where + "." + key + ": '" + sn->pairs[k].value + "' added");
            }
        }
    }
    return out;
}

// The level editor keeps what it loaded: every shipped level, copied where the editor's
// Load reads it, loaded with L and saved with S at the device, reads back as the level
// does in the level's units, array by array, node by node, attribute by attribute: its
// ground, its decals and obstacles, its base's place, kind and pad, its emitters, its
// gameplay, troopers and waves. The editor then draws the level's base kind.
TEST_F(DevScreensShipped, LevelEditorSavesEveryShippedLevelAsItLoadedIt)
{
    const std::vector<std::string> levels = ShippedLevels();
    ASSERT_GE(levels.size(), 36u) << "thirty missions and six extra ones";
    Console("PushScreen (\"LevelEditor\", 0)");
    Frames(40);
    ScreenLevelEditor *editor = GetLevelEditorScreen();
    ASSERT_EQ(sman.PeekScreen(0), editor);
    const std::string export_name = DevEditPath(ScreenLevelEditor::kExportName);
    const auto key = [this](int code) {
        ASSERT_TRUE(hl::inject_key(code, true));
        ASSERT_TRUE(hl::inject_key(code, false));
        Frames(2);
    };
    for (const std::string &level : levels) {
        SCOPED_TRACE(level);
        const std::string text = Read("res://" + level);
        ASSERT_NE(text, "<none>");
        ASSERT_TRUE(WriteDevEdit(ScreenLevelEditor::kExportName, text, "Unable to save to file '%s'.\n"));
        ASSERT_NO_FATAL_FAILURE(key('l'));
        DMDatabase original;
        ASSERT_TRUE(original.Load(("res://" + level).c_str()));
        ASSERT_EQ(editor->base_kind, original.GetArray("environment")->GetNodeValue("bunker", "type")
                                         ? original.GetArray("environment")->GetNodeValue("bunker", "type")
                                         : ScreenLevelEditor::kDefaultBaseKind);
        ASSERT_NO_FATAL_FAILURE(key('s'));
        DMDatabase saved;
        ASSERT_TRUE(saved.Load(export_name.c_str())) << Read(export_name);
        const std::vector<std::string> differences = LevelDifferences(saved, original);
        EXPECT_TRUE(differences.empty()) << testing::PrintToString(differences);
    }
    ExpectNoLayoutFaults();
}

// The lines the engine's exit report would give for the bitmaps and fonts as they are
// held now: each one still held by a load beyond the reference its by-name getters share.
std::vector<std::string> ExitReportNow()
{
    std::vector<std::string> lines;
    char line[512];
    for (int i = 0; i < OVI_GetBitmapHighWater(); i++) {
        const ov_bitmap_t *b = OVI_GetBitmapRecord(i);
        if (!b || !b->name || b->name[0] == '!')
            continue;
        if (OVI_HeldAtExit(b->refcount, (b->flags & OV_BITMAP_FETCHED) ? 1 : 0)) {
            snprintf(line, sizeof line, "Bitmap '%s' Reference count %d at exit", b->name, b->refcount);
            lines.push_back(line);
        }
    }
    for (int i = 0; i < OVI_GetFontCount(); i++) {
        const ov_font_t *f = OVI_GetFontRecord(i);
        if (!f || !f->name || f->name[0] == '!')
            continue;
        if (OVI_HeldAtExit(f->refs, (f->flags & OV_FONT_FROM_GETFONT) ? 1 : 0)) {
            snprintf(line, sizeof line, "Font '%s' Reference count %d at exit", f->name, f->refs);
            lines.push_back(line);
        }
    }
    return lines;
}

// Every tool screen of the program's list, entered twice through the console as a
// developer does and left by popping it, gives back every bitmap and font it took: the
// exit report holds no line it did not hold before the tools were visited.
TEST_F(DevScreensShipped, EveryToolScreenGivesBackWhatItTook)
{
    ASSERT_GE(kToolScreenCount, 5);
    // The kinds of base, whose entity types the level editor draws, made first as a battle
    // makes them: a type is the registry's for the run (and its pictures and effects with
    // it), freed at the program's end.
    ASSERT_NE(GetScape(), nullptr);
    ASSERT_NE(GetScape()->stock, nullptr);
    for (int i = 0; i < BaseKindCount(); i++)
        ASSERT_NE(GetScape()->stock->GetEntityType(BaseKindAt(i).type), nullptr) << BaseKindAt(i).type;
    const std::vector<std::string> before = ExitReportNow();
    for (int i = 0; i < kToolScreenCount; i++) {
        const ToolScreen &tool = kToolScreens[i];
        SCOPED_TRACE(tool.name);
        Screen *screen = tool.get();
        ASSERT_NE(screen, nullptr);
        for (int visit = 0; visit < 2; visit++) {
            Console(std::string("PushScreen (\"") + tool.name + "\", 0)");
            if (strcmp(tool.name, "AnalyzeMission") == 0)
                sman.SendScreenMessage(nullptr, screen, "MISSION", "missions/1_1.xml");
            Frames(20);
            ASSERT_EQ(sman.PeekScreen(0), screen);
            sman.PopScreen(screen, false);
            Frames(20);
            ASSERT_FALSE(sman.IsScreenInStack(screen));
        }
    }
    std::vector<std::string> added;
    for (const std::string &line : ExitReportNow())
        if (std::find(before.begin(), before.end(), line) == before.end())
            added.push_back(line);
    EXPECT_TRUE(added.empty()) << testing::PrintToString(added);
}

// The level editor as the game shows it (its layout made for 1024 x 768) on three
// displays: B puts the bunker under the pointer, and F1 held shows the help of its keys,
// every line on the screen; a picture of each goes to the shots folder.
class DevScreensShippedAtSize : public DevScreensShipped, public testing::WithParamInterface<std::array<int, 2>> {
protected:
    void SetUp() override { SetUpAt(GetParam()[0], GetParam()[1], 1024, 768); }
};

TEST_P(DevScreensShippedAtSize, LevelEditorHelpAndBunker)
{
    const int w = GetParam()[0], h = GetParam()[1];
    Console("PushScreen (\"LevelEditor\", 0)");
    Frames(40);
    ScreenLevelEditor *editor = GetLevelEditorScreen();
    ASSERT_EQ(sman.PeekScreen(0), editor);
    ASSERT_TRUE(hl::inject_pointer(500, 300, 0));
    ASSERT_TRUE(hl::inject_key('b', true));
    ASSERT_TRUE(hl::inject_key('b', false));
    Frames(2);
    // Every text on the panel lies inside it, clear of its buttons.
    {
        const auto box_of = [](UIComp *c) {
            enginetest::Box b;
            const vec2_t at = c->GetAlignedPos();
            b.Add(at.x, at.y);
            b.Add(at.x + c->width * c->GetStaticScale(), at.y + c->height * c->GetStaticScale());
            return b;
        };
        UIComp *panel = editor->GetComp("panel");
        ASSERT_NE(panel, nullptr);
        const enginetest::Box panel_box = box_of(panel);
        std::vector<enginetest::Box> buttons;
        for (const char *name : {"Save", "Load", "Switch", "New", "Back"})
            buttons.push_back(box_of(editor->GetComp(name)));
        enginetest::DrawRecorder texts;
        PumpFrame();
        int on_panel = 0;
        for (const enginetest::DrawnPiece &p : texts.Take()) {
            if (p.kind != enginetest::DrawnPiece::TEXT || p.box.y1 < panel_box.y0 || p.box.W() <= 0)
                continue;
            on_panel++;
            EXPECT_TRUE(panel_box.Contains(p.box, 0.5f)) << p.label << " " << p.box.Str() << " in " << panel_box.Str();
            const bool button_text = p.label == "Save" || p.label == "Load" || p.label == "Mode" || p.label == "Clear";
            for (const enginetest::Box &b : buttons) {
                const bool apart = p.box.x1 <= b.x0 || p.box.x0 >= b.x1 || p.box.y1 <= b.y0 || p.box.y0 >= b.y1;
                EXPECT_TRUE(apart || button_text) << p.label << " " << p.box.Str() << " over " << b.Str();
            }
        }
        EXPECT_GE(on_panel, 6) << "the mode, the four buttons' words and the hint";
    }
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, true));
    Frames(30);
    enginetest::DrawRecorder rec;
    PumpFrame();
    enginetest::Box screen;
    screen.Add(0, 0);
    screen.Add((float)w, (float)h);
    int bunkers = 0, lines = 0;
    for (const enginetest::DrawnPiece &p : rec.Take()) {
        if (p.kind == enginetest::DrawnPiece::BITMAP && p.label.rfind("bunker/bunker.", 0) == 0) {
            bunkers++;
            EXPECT_NEAR((p.box.x0 + p.box.x1) / 2, 500.0f, 1.5f) << p.box.Str();
            EXPECT_NEAR((p.box.y0 + p.box.y1) / 2, 300.0f, 1.5f) << p.box.Str();
        } else if (p.kind == enginetest::DrawnPiece::TEXT) {
            for (int i = 0; i < kLevelEditorKeyCount; i++)
                lines += p.label == kLevelEditorKeys[i].help;
            EXPECT_TRUE(screen.Contains(p.box, 0.5f)) << p.label << " " << p.box.Str();
        }
    }
    EXPECT_EQ(bunkers, 1);
    EXPECT_EQ(lines, kLevelEditorKeyCount);
    widgettest::Frame f = widgettest::ReadFrame();
    EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("t-devscreens", "level-editor-help-" + std::to_string(w) +
                                                                             "x" + std::to_string(h) + ".png")));
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, false));
    Frames(2);
    ExpectNoLayoutFaults();
}

// The obstacle editor names its keys and its way back as its siblings do: its hint, drawn
// on the screen, names F1 and Escape, and F1 held at the device draws every line of its
// help, each inside the display; released, the help goes.
TEST_P(DevScreensShippedAtSize, ObstacleEditorHintAndHelp)
{
    const int w = GetParam()[0], h = GetParam()[1];
    Console("PushScreen (\"ObstacleEditor\", 0)");
    Frames(40);
    ScreenObstacleEditor *editor = GetObstacleEditorScreen();
    ASSERT_EQ(sman.PeekScreen(0), editor);
    const UICompTextbox *hint = dynamic_cast<UICompTextbox *>(editor->GetComp("Hint"));
    ASSERT_NE(hint, nullptr) << "the obstacle editor has no hint";
    const std::string hint_text = hint->GetText();
    EXPECT_NE(hint_text.find("F1"), std::string::npos) << hint_text;
    EXPECT_NE(hint_text.find("Escape"), std::string::npos) << hint_text;
    enginetest::Box screen;
    screen.Add(0, 0);
    screen.Add((float)w, (float)h);
    const auto help_lines_drawn = [&](const std::vector<enginetest::DrawnPiece> &frame) {
        int lines = 0;
        for (const enginetest::DrawnPiece &p : frame) {
            if (p.kind != enginetest::DrawnPiece::TEXT)
                continue;
            for (int i = 0; i < kObstacleEditorHelpCount; i++) {
                if (p.label == kObstacleEditorHelp[i].what) {
                    lines++;
                    EXPECT_TRUE(screen.Contains(p.box, 0.5f)) << p.label << " " << p.box.Str();
                }
            }
        }
        return lines;
    };
    {
        enginetest::DrawRecorder rec;
        PumpFrame();
        const std::vector<enginetest::DrawnPiece> frame = rec.Take();
        EXPECT_TRUE(std::any_of(frame.begin(), frame.end(), [&](const enginetest::DrawnPiece &p) {
            return p.kind == enginetest::DrawnPiece::TEXT && !p.label.empty() && hint_text.find(p.label) == 0;
        })) << "the hint is not drawn";
        EXPECT_EQ(help_lines_drawn(frame), 0);
    }
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, true));
    Frames(2);
    {
        enginetest::DrawRecorder rec;
        PumpFrame();
        EXPECT_EQ(help_lines_drawn(rec.Take()), kObstacleEditorHelpCount);
    }
    widgettest::Frame f = widgettest::ReadFrame();
    EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("t-devscreens", "obstacle-editor-help-" + std::to_string(w) +
                                                                             "x" + std::to_string(h) + ".png")));
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_F1, false));
    Frames(2);
    {
        enginetest::DrawRecorder rec;
        PumpFrame();
        EXPECT_EQ(help_lines_drawn(rec.Take()), 0) << "the help stays after F1 is let go";
    }
    ExpectNoLayoutFaults();
}

INSTANTIATE_TEST_SUITE_P(Sizes, DevScreensShippedAtSize,
                         testing::Values(std::array<int, 2>{1024, 768}, std::array<int, 2>{1024, 600},
                                         std::array<int, 2>{1920, 1080}),
                         [](const testing::TestParamInfo<std::array<int, 2>> &i) {
                             return std::to_string(i.param[0]) + "x" + std::to_string(i.param[1]);
                         });

}  // namespace
