// The shipped menu screens made by "ui/autoexec.lua" (play menu, extras, tutorial,
// options, field guide, credits, profiles and their popups), loaded from the build's
// program directory through the real screen manager at the 1024 x 768 reference size
// and driven by injected taps on their components, on fixture profiles and a fixture
// mission catalogue. A picture of each goes to the shots folder (menus/).
#include "tests/game/screens/shipped_screens_fixture.h"
#include "tests/support/headless_engine.h"
#include "app/services/audioman.h"
#include "app/services/player-writer.h"
#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/transition.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-listbox.h"
#include "app/ui/widgets/ui-textbox.h"
#include "game/gamestate.h"
#include "game/savegame-format.h"
#include "game/screens/flags.h"
#include "game/screens/leaderboards-screen.h"
#include "game/screens/level-won.h"
#include "game/screens/load-game-prompt.h"
#include "game/screens/loader-transition.h"
#include "game/screens/loading.h"
#include "game/screens/main-menu.h"
#include "online/achievementman.h"
#include "online/leaderboards-manager.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "tests/app/ui/widget_fixture.h"
#include "tests/game/game_fixture.h"
#include "tests/support/scratch_files.h"

#include <gtest/gtest.h>
#include <ctype.h>
#include <lua.hpp>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORVEX_CONTENT_DIR
#error "ORVEX_CONTENT_DIR: the build's program directory"
#endif

namespace {

namespace hl = ovdev::headless;

// A small catalogue: chapter 1 of ten missions, chapter 2 of ten, chapter 3 of two and
// two extras opened by stars.
std::string Missions()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";
    const int counts[3] = {10, 10, 2};
    for (int c = 1; c <= 3; c++) {
        text += "<array id=\"CHAPTER" + std::to_string(c) + "\">\n";
        for (int m = 1; m <= counts[c - 1]; m++) {
            const std::string n = std::to_string(c) + "_" + std::to_string(m);
            text += "<node id=\"MISSION" + n + "\" mode=\"LEVEL\" level=\"missions/" + n + ".xml\" name=\"Field " + n +
                    "\" desc=\"Hold field " + n + ".\" />\n";
        }
        text += "</array>\n";
    }
    text += "<array id=\"EXTRAS\">\n"
            "<node id=\"DUNE_SURVIVAL\" mode=\"SURVIVAL\" level=\"missions/x-dune-survival.xml\" name=\"Dune Survival\""
            " desc=\"Endless waves.\" unlock_stars=\"10\" />\n"
            "<node id=\"SUPPLY_RUN\" mode=\"COLLECTOR\" level=\"missions/x-supply-run.xml\" name=\"Supply Run\""
            " desc=\"Grab the drops.\" unlock_stars=\"25\" />\n"
            "</array>\n</root>\n";
    return text;
}

class MenuScreens : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(screentest::CopyProgramDir(ORVEX_CONTENT_DIR));
        StartGame(1024, 768);
        if (HasFatalFailure())
            return;
        // The shipped aliens for the field guide (the game fixture writes an empty table).
        ASSERT_EQ(testsupport::CopyTree(std::string(ORVEX_CONTENT_DIR) + "/entities.xml", "app/native/entities.xml"), "");
        dman().ReleaseDatabase("entities.xml");
        apptest::WriteFile("missions.xml", Missions());
        dman().ReleaseDatabase("missions.xml");
        Profile *p = screentest::StartMenuServices("Scout");
        ASSERT_NE(p, nullptr);
        // The flow's chapter opening (a stand-in when its layout has not come yet).
        if (Screen *begin = Screen::PeekScreen("Chapter_1_Begin"))
            ASSERT_TRUE(sman.PreloadScreen(begin));
        else
            MakeScreen("Chapter_1_Begin");
        for (const char *name : {"PlayMenu", "Extras", "Tutorial", "Options", "Zedivevor", "Credits", "Profiles",
                                 "NewProfile", "DeleteProfile", "PopupOk"}) {
            Screen *s = Screen::PeekScreen(name);
            ASSERT_NE(s, nullptr) << name << " is not created by ui/autoexec.lua";
            ASSERT_TRUE(sman.PreloadScreen(s)) << name;
            ASSERT_NE(s->ui, nullptr) << name;
        }
        ASSERT_TRUE(sman.PreloadScreen(&screen_main_menu));
        ASSERT_TRUE(sman.PreloadScreen(&screen_loader_transition));
        ASSERT_TRUE(sman.PreloadScreen(&screen_transition));
        apptest::draw = screentest::DrawStackOnBlack;
    }
    void TearDown() override
    {
        // No script error and no developer complaint about the menus' own doings.
        EXPECT_FALSE(apptest::Logged("Unable to call"));
        for (const char *name : {"PlayMenu", "Extras", "Tutorial", "Options", "Zedivevor", "Credits", "Profiles",
                                 "NewProfile", "DeleteProfile", "PopupOk"})
            EXPECT_FALSE(apptest::Logged(std::string("for localizable component '") + name + "/")) << name;
        EXPECT_FALSE(apptest::Logged("reference count less than zero"));
        EXPECT_FALSE(apptest::Logged("not found"));
        apptest::draw = nullptr;
        screentest::StopMenuServices();
        dman().ReleaseDatabase("missions.xml");
        GameTest::TearDown();
    }

    static Screen *S(const char *name) { return Screen::PeekScreen(name); }
    // Runs frames until fades are over.
    void Settle(int frames = 25)
    {
        for (int i = 0; i < frames; i++) {
            sman.Update(0.05f);
            DrawFrame();
        }
    }
    void Open(const char *name)
    {
        sman.PushScreen(S(name), 0);
        Settle();
    }
    // One tap on the centre of a component of the top screen.
    void Tap(const char *comp)
    {
        Screen *top = sman.PeekScreen(0);
        ASSERT_NE(top, nullptr);
        UIComp *c = top->GetComp(comp);
        ASSERT_NE(c, nullptr) << comp << " on " << top->name;
        vec2_t p = c->GetCenterPos();
        TapAt((int)p.x, (int)p.y);
    }
    void TapAt(int x, int y)
    {
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, x, y));
        PumpFrame();
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, x, y));
        PumpFrame();
    }
    // A quick click: press and release reach the engine within one frame.
    void QuickTapAt(int x, int y)
    {
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, x, y));
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, x, y));
        PumpFrame();
    }
    // A property of a component as the screen's script reads it ("" for nothing).
    static std::string Get(Screen *screen, const std::string &path)
    {
        lua_State *L = screen->ui->L;
        const std::string chunk = "return tostring (GetProperty (\"" + path + "\"))";
        std::string out;
        if (luaL_loadstring(L, chunk.c_str()) == 0 && lua_pcall(L, 0, 1, 0) == 0) {
            const char *s = lua_tostring(L, -1);
            out = s ? s : "";
        }
        lua_settop(L, 0);
        return out == "nil" ? "" : out;
    }
    static std::string Text(Screen *screen, const char *comp)
    {
        UIComp *c = screen->GetComp(comp);
        if (!c || c->type != UICOMP_TEXTBOX)
            return "";
        return static_cast<UICompTextbox *>(c)->GetText();
    }
    static bool Shown(Screen *screen, const char *comp) { return screen->GetComp(comp)->IsVisible(); }
    static bool Active(Screen *screen, const char *comp) { return screen->GetComp(comp)->IsActive(); }
    static std::vector<std::string> Stack()
    {
        std::vector<std::string> names;
        for (int i = 0; i < sman.stack.Count(); i++)
            if (sman.stack[i]->in_stack)
                names.push_back(sman.stack[i]->name);
        return names;
    }
    void Shot(const char *file)
    {
        Settle(4);
        widgettest::SavePng(widgettest::ReadFrame(), enginetest::ShotPath("menus", file));
    }
};

// Progress of a player two missions into the campaign: the first won with three stars,
// the second with five, the third open.
void TwoMissionsWon()
{
    prof->AddTag("chapters", "CHAPTER1");
    for (const char *m : {"MISSION1_1", "MISSION1_2", "MISSION1_3"})
        prof->AddTag("missions", m);
    prof->SetValue("missions", "MISSION1_1", "rating", "3");
    prof->SetValue("missions", "MISSION1_1", "times_played", "1");
    prof->SetValue("missions", "MISSION1_2", "rating", "5");
    prof->SetValue("missions", "MISSION1_2", "times_played", "2");
    prof->SetValue("current_game", "active_chapter", "value", "CHAPTER1");
    prof->SetValue("current_game", "active_mission", "value", "MISSION1_3");
}

TEST_F(MenuScreens, PlayMenuShowsProgressAndEntersTheChosenMission)
{
    TwoMissionsWon();
    Screen *menu = S("PlayMenu");
    // Alone on the stack, as the loader transition leaves it: the main menu comes under it.
    Open("PlayMenu");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu", "PlayMenu"}));

    EXPECT_EQ(Text(menu, "MissionName"), "Field 1_3");
    EXPECT_EQ(Text(menu, "StarTotal"), "8");
    for (int i = 0; i < 10; i++)
        EXPECT_TRUE(Shown(menu, ("Row_" + std::to_string(i)).c_str())) << i;
    EXPECT_TRUE(Active(menu, "Row_2"));
    EXPECT_FALSE(Active(menu, "Row_3"));
    EXPECT_TRUE(Shown(menu, "Row_3_Lock"));
    EXPECT_FALSE(Shown(menu, "Row_0_Lock"));
    EXPECT_EQ(Get(menu, "Row_0_Star_3:image.bitmap"), "ui/gfx/star-small.png");
    EXPECT_EQ(Get(menu, "Row_0_Star_4:image.bitmap"), "ui/gfx/star-small-empty.png");
    // The selector lies under the chosen row.
    EXPECT_TRUE(Shown(menu, "RowSelector"));
    EXPECT_NEAR(menu->GetComp("RowSelector")->GetStaticPos().y, menu->GetComp("Row_2")->GetStaticPos().y, 0.5f);
    EXPECT_FALSE(Active(menu, "CHAPTER2"));
    EXPECT_FALSE(Active(menu, "EXTRAS"));
    // The closed extras tab says what opens it: the first extra wants 10 stars, 8 are won.
    EXPECT_EQ(Get(menu, "EXTRAS:button.text"), "Win 2 more stars\nto open");
    EXPECT_FALSE(Shown(menu, "ExtrasIntel"));
    EXPECT_FALSE(Shown(menu, "Leaderboards"));
    // The rows stand 1.2 selector heights apart inside "Missions".
    const float row0 = menu->GetComp("Row_0")->GetStaticPos().y, row1 = menu->GetComp("Row_1")->GetStaticPos().y;
    EXPECT_NEAR(row1 - row0, 1.2f * 44.0f, 0.5f);
    EXPECT_NEAR(row0, menu->GetComp("Missions")->GetStaticPos().y, 0.5f);
    Shot("play-menu.png");

    // A won mission shows its best rating; a locked one cannot be chosen.
    Tap("Row_1");
    EXPECT_EQ(Text(menu, "MissionName"), "Field 1_2");
    EXPECT_EQ(Text(menu, "MissionStars"), "Best: 5 of 5 stars");
    Tap("Row_3");
    EXPECT_EQ(Text(menu, "MissionName"), "Field 1_2");
    Tap("CHAPTER2");
    // A locked chapter's tab does nothing.
    EXPECT_EQ(Get(menu, "Row_0:button.text"), "Field 1_1");

    Tap("Play");
    EXPECT_TRUE(apptest::Logged("Screen message from PlayMenu 'ENTER_BATTLE' 'CHAPTER1:MISSION1_2'"));
    EXPECT_STREQ(new_game_parms.chapter_id, "CHAPTER1");
    EXPECT_STREQ(new_game_parms.mission_id, "MISSION1_2");
    EXPECT_STREQ(new_game_parms.level_file, "missions/1_2.xml");
    EXPECT_EQ(screen_transition.target, &screen_loader_transition);
}

// Ratings out of range in the profile count 0 to 5 stars each.
TEST_F(MenuScreens, PlayMenuCountsEachRatingAsAtMostFiveStars)
{
    TwoMissionsWon();
    prof->SetValue("missions", "MISSION1_1", "rating", "2147483647");
    prof->SetValue("missions", "MISSION1_2", "rating", "-40");
    prof->SetValue("missions", "MISSION1_3", "rating", "nan");
    Screen *menu = S("PlayMenu");
    Open("PlayMenu");
    EXPECT_EQ(Text(menu, "StarTotal"), "5");
    Tap("Row_0");
    EXPECT_EQ(Text(menu, "MissionStars"), "Best: 5 of 5 stars");
}

// The closed extras tab says how many stars are still to win, "more" once some are won;
// with enough stars it asks for the next won mission (the first extra wants 10).
TEST_F(MenuScreens, ClosedExtrasTabCountsTheStarsStillToWin)
{
    struct Case {
        const char *first, *second;  // the ratings of the two won missions
        const char *label;
    } cases[] = {
        {"0", "0", "Win 10 stars\nto open"},
        {"3", "5", "Win 2 more stars\nto open"},
        {"4", "5", "Win 1 more star\nto open"},
        {"5", "5", "Win a mission\nto open"},
    };
    TwoMissionsWon();
    Screen *menu = S("PlayMenu");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        prof->SetValue("missions", "MISSION1_1", "rating", c.first);
        prof->SetValue("missions", "MISSION1_2", "rating", c.second);
        Open("PlayMenu");
        EXPECT_EQ(Get(menu, "EXTRAS:button.text"), c.label);
        EXPECT_FALSE(Active(menu, "EXTRAS"));
        sman.PopScreen(menu, false);
        Settle();
    }
}

// "Continue" offers only a saved battle that can be resumed: a damaged one is set aside
// as ".bad" when the main menu comes, with an error line, and is no longer offered.
TEST_F(MenuScreens, MainMenuOffersContinueOnlyForASavedBattleThatLoads)
{
    char name[512];
    ov->OV_GetPathEx(name, sizeof name, 1, "%s", "user/save-15.dat");
    ov->OV_CreateDirectory("user://user");
    std::unique_ptr<SavedGame> saved(new SavedGame());
    std::vector<uint8_t> bytes(SAVEGAME_MAX_SIZE);
    bytes.resize(SaveGameToBytes(*saved, bytes.data()));
    ASSERT_TRUE(SaveFileReplacing(name, bytes.data(), bytes.size()));
    Screen *menu = S("MainMenu");
    Open("MainMenu");
    EXPECT_TRUE(Shown(menu, "Continue"));
    sman.PopScreen(menu, false);
    Settle();

    bytes[bytes.size() - 1] = '!';  // the trailing magic spoilt
    ASSERT_TRUE(SaveFileReplacing(name, bytes.data(), bytes.size()));
    Open("MainMenu");
    EXPECT_FALSE(Shown(menu, "Continue"));
    EXPECT_FALSE(FileOpens(name));
    EXPECT_TRUE(FileOpens((std::string(name) + ".bad").c_str()));
    EXPECT_TRUE(apptest::Logged(std::string("The saved game '") + name + "' is damaged (" +
                                std::to_string(bytes.size()) + " bytes): kept aside as '" + name + ".bad'.\n"));
}

TEST_F(MenuScreens, PlayMenuOpensTheChapterBeforeTheVeryFirstMission)
{
    // Over the main menu, as the main menu's "Play" pushes it.
    Open("MainMenu");
    Tap("Play");
    Settle();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu", "PlayMenu"}));
    Screen *menu = S("PlayMenu");
    EXPECT_EQ(Text(menu, "MissionName"), "Field 1_1");
    EXPECT_EQ(Text(menu, "StarTotal"), "0");
    EXPECT_FALSE(Active(menu, "Row_1"));
    Tap("Play");
    EXPECT_EQ(sman.PeekScreen(0), S("Chapter_1_Begin"));
    // The loader is told the battle (the road behind the page is judged with it) but
    // not yet shown: the page's tap leads there.
    EXPECT_TRUE(apptest::Logged("'ENTER_BATTLE' 'CHAPTER1:MISSION1_1'"));
    EXPECT_FALSE(sman.IsScreenInStack(&screen_loader_transition));
    sman.PopScreen(S("Chapter_1_Begin"), false);
    Settle();
    // "Back" returns to the main menu.
    Tap("Back");
    Settle();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu"}));
}

TEST_F(MenuScreens, PlayMenuTabsAndExtras)
{
    TwoMissionsWon();
    prof->AddTag("chapters", "CHAPTER2");
    prof->AddTag("missions", "MISSION2_1");
    prof->AddTag("features", "DUNE_SURVIVAL");
    leaderboards_man.SubmitScore("DUNE_SURVIVAL", 4200, 60000);
    Open("MainMenu");
    Open("PlayMenu");
    Screen *menu = S("PlayMenu");
    EXPECT_TRUE(Active(menu, "CHAPTER2"));
    EXPECT_FALSE(Active(menu, "CHAPTER3"));
    Tap("CHAPTER2");
    EXPECT_EQ(Get(menu, "Row_0:button.text"), "Field 2_1");
    EXPECT_EQ(Text(menu, "MissionName"), "Field 2_1");
    EXPECT_FALSE(Active(menu, "Row_1"));
    Shot("play-menu-chapter2.png");

    EXPECT_EQ(Get(menu, "EXTRAS:button.text"), "Extra Missions");
    Tap("EXTRAS");
    EXPECT_TRUE(Shown(menu, "ExtrasIntel"));
    EXPECT_TRUE(Shown(menu, "Leaderboards"));
    EXPECT_TRUE(Shown(menu, "Row_1"));
    EXPECT_FALSE(Shown(menu, "Row_2"));
    EXPECT_FALSE(Shown(menu, "Row_0_Star_1"));
    EXPECT_EQ(Text(menu, "Row_0_Best"), "4200");
    EXPECT_EQ(Text(menu, "Row_1_Best"), "25 stars");
    EXPECT_FALSE(Active(menu, "Row_1"));
    EXPECT_EQ(Text(menu, "MissionBest"), "Best score: 4200");
    EXPECT_NE(Text(menu, "ExtrasIntelText").find("10, 25 campaign stars; you have 8."), std::string::npos);
    Shot("play-menu-extras.png");

    // The extra's own scores, then the medals.
    ScreenLeaderboards *boards = GetLeaderboardsScreen();
    ASSERT_TRUE(sman.PreloadScreen(boards));
    Tap("Leaderboards");
    Settle();
    EXPECT_EQ(sman.PeekScreen(0), boards);
    EXPECT_EQ(boards->GetCategoryIndex(), 1);  // DUNE_SURVIVAL, after CAMPAIGN
    sman.PopScreen(boards, true);
    Settle();
    boards->client = nullptr;
    boards->categories = nullptr;
    boards->db = nullptr;
    if (Screen *medals = S("Achievements")) {
        ASSERT_TRUE(sman.PreloadScreen(medals));
        Tap("Achievements");
        Settle();
        EXPECT_EQ(sman.PeekScreen(0), medals);
        sman.PopScreen(medals, true);
        Settle();
    }
    EXPECT_EQ(sman.PeekScreen(0), menu);

    Tap("Play");
    EXPECT_TRUE(apptest::Logged("Screen message from PlayMenu 'ENTER_BATTLE' 'EXTRAS:DUNE_SURVIVAL'"));
    EXPECT_EQ(new_game_parms.game_mode, 1);
}

TEST_F(MenuScreens, MainMenuReachesTheMenus)
{
    Open("MainMenu");
    Tap("Extras");
    Settle();
    EXPECT_EQ(sman.PeekScreen(0), S("Extras"));
    Shot("extras.png");
    // The developer's button is hidden outside developer mode.
    EXPECT_FALSE(Shown(S("Extras"), "Developer"));
    for (const char *name : {"Options", "Profiles", "Credits", "Zedivevor"}) {
        Tap(name);
        Settle();
        EXPECT_EQ(sman.PeekScreen(0), S(name)) << name;
        sman.PopScreen(S(name), true);
        Settle();
    }
    // The rankings are there before any extra field opens: the campaign's first.
    EXPECT_FALSE(prof->TagExists("features", "DUNE_SURVIVAL"));
    ScreenLeaderboards *boards = GetLeaderboardsScreen();
    ASSERT_TRUE(sman.PreloadScreen(boards));
    Tap("Leaderboards");
    Settle();
    EXPECT_EQ(sman.PeekScreen(0), boards);
    EXPECT_EQ(boards->GetCategoryIndex(), 0);
    sman.PopScreen(boards, true);
    Settle();
    boards->client = nullptr;
    boards->categories = nullptr;
    boards->db = nullptr;
    Tap("Back");
    Settle();
    Tap("Instructions");
    Settle();
    Screen *tutorial = S("Tutorial");
    EXPECT_EQ(sman.PeekScreen(0), tutorial);
    EXPECT_EQ(Text(tutorial, "PageTitle"), "Moving");
    EXPECT_FALSE(Active(tutorial, "Prev"));
    Shot("tutorial.png");
    for (int page = 2; page <= 5; page++) {
        Tap("Next");
        Shot(("tutorial-" + std::to_string(page) + ".png").c_str());  // every page to be read
    }
    EXPECT_EQ(Text(tutorial, "PageNumber"), "5 / 5");
    EXPECT_EQ(Get(tutorial, "Picture:image.bitmap"), "ui/gfx/howto-powerups.png");
    EXPECT_FALSE(Active(tutorial, "Next"));
    Tap("Back");
    Settle();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu"}));
}

// "Continue" offers the saved battle; "No" in its prompt deletes the save, and the menu
// under the fading prompt drops "Continue" at once: a tap where it stood does nothing.
TEST_F(MenuScreens, NoInTheLoadGamePromptTakesContinueAwayAtOnce)
{
    ASSERT_TRUE(sman.PreloadScreen(&screen_popup_load_game));
    ov->OV_CreateDirectory("user://user");
    const char *const save = "user://user/save-15.dat";
    std::unique_ptr<SavedGame> saved(new SavedGame());  // a battle that can be resumed
    std::vector<uint8_t> bytes(SAVEGAME_MAX_SIZE);
    bytes.resize(SaveGameToBytes(*saved, bytes.data()));
    ASSERT_TRUE(SaveFileReplacing(save, bytes.data(), bytes.size()));
    ov_file_t *f = nullptr;
    Screen *menu = S("MainMenu");
    Open("MainMenu");
    ASSERT_TRUE(Shown(menu, "Continue"));
    const vec2_t spot = menu->GetComp("Continue")->GetCenterPos();
    Tap("Continue");
    Settle();
    ASSERT_EQ(sman.PeekScreen(0), &screen_popup_load_game);
    Shot("load-game-prompt.png");
    Tap("No");
    EXPECT_TRUE(screen_popup_load_game.leaving);
    f = ov->OV_OpenFile(save, "rb");
    EXPECT_EQ(f, nullptr);
    if (f)
        ov->OV_CloseFile(f);
    EXPECT_FALSE(Shown(menu, "Continue"));
    Settle();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu"}));
    Shot("main-menu-after-no.png");
    TapAt((int)spot.x, (int)spot.y);
    Settle();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu"}));
}

TEST_F(MenuScreens, OptionsSlidersSetTheVolumes)
{
    aman.SetSoundVolume(1.0f);
    aman.SetMusicVolume(1.0f);
    Open("Options");
    Screen *options = S("Options");
    Shot("options.png");
    // A tap a quarter of the way along each bar.
    for (const char *slider : {"SoundVolume", "MusicVolume"}) {
        UIComp *c = options->GetComp(slider);
        vec2_t p = c->GetAlignedPos();
        TapAt((int)(p.x + c->width * 0.25f), (int)(p.y + c->height / 2));
    }
    EXPECT_LT(aman.GetSoundVolume(), 0.4f);
    EXPECT_GT(aman.GetSoundVolume(), 0.1f);
    EXPECT_LT(aman.GetMusicVolume(), 0.4f);
    EXPECT_GT(aman.GetMusicVolume(), 0.1f);
    prof->AddTag("tutorials_completed", "MOVING");
    Tap("ResetTutorials");
    EXPECT_FALSE(prof->TagExists("tutorials_completed", "MOVING"));
    Tap("Back");
    Settle();
    EXPECT_TRUE(Stack().empty());
}

// The loader transition switches to the play menu alone: the switch screen is still on
// top when the play menu enters, and the main menu goes under the play menu, not over it.
TEST_F(MenuScreens, AfterASwitchTheMainMenuComesUnderThePlayMenu)
{
    Open("Extras");
    sman.SwitchScreen("PlayMenu");
    Settle(40);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu", "PlayMenu"}));
    EXPECT_EQ(sman.PeekScreen(0), S("PlayMenu"));
}

// "Windowed" (or its caption) turns the window mode over and sets the display up again.
TEST_F(MenuScreens, OptionsWindowedTurnsTheWindowModeOver)
{
    Open("Options");
    const bool before = prog.parms.windowed != 0;
    EXPECT_EQ(Get(S("Options"), "Windowed:checkbox.value"), before ? "1" : "0");
    Tap("Windowed");
    Settle(4);
    EXPECT_EQ(prog.parms.windowed != 0, !before);
    EXPECT_EQ(Get(S("Options"), "Windowed:checkbox.value"), before ? "0" : "1");
    Tap("Windowed");
    Settle(4);
    EXPECT_EQ(prog.parms.windowed != 0, before);
    // Its caption beside it takes the tap as well.
    Tap("WindowedLabel");
    Settle(4);
    EXPECT_EQ(prog.parms.windowed != 0, !before);
    EXPECT_EQ(Get(S("Options"), "Windowed:checkbox.value"), before ? "0" : "1");
}

TEST_F(MenuScreens, ProfilesAddAndDelete)
{
    Open("Profiles");
    Screen *profiles = S("Profiles");
    auto *list = static_cast<UICompListbox *>(profiles->GetComp("ProfileList"));
    EXPECT_EQ(list->GetNumberOfLines(), 1);
    Tap("New");
    Settle();
    ASSERT_EQ(sman.PeekScreen(0), S("NewProfile"));
    Screen *fresh = S("NewProfile");
    ASSERT_EQ(luaL_dostring(fresh->ui->L, "SetProperty (\"Name:editbox.text\", \"Rookie\")"), 0);
    Shot("new-profile.png");
    Tap("Ok");
    Settle();
    EXPECT_EQ(profile_man().GetNumberOfProfiles(), 2);
    EXPECT_STREQ(prof->GetValue("!INFO", "name", "value"), "Rookie");
    EXPECT_EQ(sman.PeekScreen(0), profiles);
    EXPECT_EQ(list->GetNumberOfLines(), 2);
    Shot("profiles.png");

    // A name already taken is refused with a message.
    Tap("New");
    Settle();
    ASSERT_EQ(luaL_dostring(fresh->ui->L, "SetProperty (\"Name:editbox.text\", \"Scout\")"), 0);
    Tap("Ok");
    Settle();
    ASSERT_EQ(sman.PeekScreen(0), S("PopupOk"));
    EXPECT_NE(Text(S("PopupOk"), "Text"), "");
    Shot("popup-ok.png");
    Tap("Ok");
    Settle();
    Tap("Cancel");
    Settle();
    EXPECT_EQ(profile_man().GetNumberOfProfiles(), 2);

    // The first line makes "Scout" active again; "Delete" asks, "Yes" deletes it.
    UIComp *c = list;
    vec2_t p = c->GetAlignedPos();
    TapAt((int)(p.x + 40), (int)(p.y + 20));
    EXPECT_STREQ(prof->GetValue("!INFO", "name", "value"), "Scout");
    Tap("Delete");
    Settle();
    ASSERT_EQ(sman.PeekScreen(0), S("DeleteProfile"));
    EXPECT_NE(Text(S("DeleteProfile"), "Question").find("Scout"), std::string::npos);
    Shot("delete-profile.png");
    Tap("Yes");
    Settle();
    EXPECT_EQ(profile_man().GetNumberOfProfiles(), 1);
    EXPECT_STREQ(prof->GetValue("!INFO", "name", "value"), "Rookie");
    EXPECT_EQ(list->GetNumberOfLines(), 1);
    Tap("Ok");
    Settle();
    EXPECT_TRUE(Stack().empty());
}

// A click quicker than a frame on a line of the profile list makes that profile active.
TEST_F(MenuScreens, AQuickClickOnAProfileLineMakesItActive)
{
    Open("Profiles");
    Screen *profiles = S("Profiles");
    auto *list = static_cast<UICompListbox *>(profiles->GetComp("ProfileList"));
    Tap("New");
    Settle();
    ASSERT_EQ(luaL_dostring(S("NewProfile")->ui->L, "SetProperty (\"Name:editbox.text\", \"Rookie\")"), 0);
    Tap("Ok");
    Settle();
    ASSERT_EQ(list->GetNumberOfLines(), 2);
    ASSERT_STREQ(prof->GetValue("!INFO", "name", "value"), "Rookie");
    const vec2_t p = list->GetAlignedPos();
    const float line = (float)list->line_height * list->dynamic_scale;
    const float top = p.y + (float)list->padding_top * list->dynamic_scale;
    QuickTapAt((int)(p.x + 40), (int)(top + 0.5f * line));
    EXPECT_STREQ(prof->GetValue("!INFO", "name", "value"), "Scout");
    EXPECT_EQ(list->selected, 0);
    Settle(2);
    QuickTapAt((int)(p.x + 40), (int)(top + 1.5f * line));
    EXPECT_STREQ(prof->GetValue("!INFO", "name", "value"), "Rookie");
    EXPECT_EQ(list->selected, 1);
}

TEST_F(MenuScreens, CreditsGoOnToTheNamedScreen)
{
    Open("Extras");
    Open("Credits");
    Screen *credits = S("Credits");
    EXPECT_NE(Text(credits, "Lines").find("DejaVu"), std::string::npos);
    Settle(60);
    Shot("credits.png");
    // Without a next screen a click goes back.
    Tap("fader");
    Settle();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Extras"}));
    // After the won campaign the credits lead on to the play menu.
    sman.SendScreenMessage(nullptr, credits, "setNextScreen", "PlayMenu");
    Open("Credits");
    Tap("fader");
    EXPECT_EQ(screen_transition.target, S("PlayMenu"));
}

// The roll ends as its last line leaves the screen's top: not before, and with no empty
// screen after it.
TEST_F(MenuScreens, CreditsEndWhenTheirLastLineHasGone)
{
    Open("Extras");
    Open("Credits");
    Screen *credits = S("Credits");
    UIComp *lines = credits->GetComp("Lines");
    ASSERT_NE(lines, nullptr);
    float gone_at = -1.0f, left_at = -1.0f;
    for (float t = 0.0f; t < 120.0f && left_at < 0.0f; t += 0.05f) {
        sman.Update(0.05f);
        const float bottom = lines->GetAlignedPos().y + lines->height;
        if (gone_at < 0.0f && bottom < 0.0f)
            gone_at = t;
        if (credits->leaving || !credits->in_stack) {
            left_at = t;
        } else if (gone_at < 0.0f && t > 5.0f) {
            ASSERT_GT(bottom, 0.0f);
        }
    }
    ASSERT_GE(left_at, 0.0f) << "the credits never ended";
    ASSERT_GE(gone_at, 0.0f) << "the credits left with lines still on the screen";
    EXPECT_GT(left_at, 20.0f) << "a roll of that many lines takes longer";
    EXPECT_LE(left_at - gone_at, 0.5f) << "an empty screen after the roll";
    Settle();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"Extras"}));
}

TEST_F(MenuScreens, FieldGuideTurnsThroughTheAliens)
{
    Open("Zedivevor");
    Screen *guide = S("Zedivevor");
    EXPECT_EQ(Text(guide, "CreatureName"), "Hellhound");
    Shot("field-guide.png");
    for (int i = 0; i < 17; i++)
        Tap("Next");
    EXPECT_EQ(Text(guide, "CreatureName"), "Ironjaw");
    EXPECT_FALSE(Active(guide, "Next"));
    Shot("field-guide-last.png");
}

// The campaign's own catalogue when the build ships it: the rows carry its names, the
// extras tab its six extras and the stars that open them.
TEST_F(MenuScreens, PlayMenuOnTheShippedCatalogue)
{
    std::string shipped;
    {
        std::ifstream in(std::string(ORVEX_CONTENT_DIR) + "/missions.xml", std::ios::binary);
        if (!in)
            GTEST_SKIP() << "no missions.xml in the build's program directory";
        std::ostringstream text;
        text << in.rdbuf();
        shipped = text.str();
    }
    apptest::WriteFile("missions.xml", shipped);
    dman().ReleaseDatabase("missions.xml");
    DMDatabase *db = dman().GetDatabase("missions.xml");
    ASSERT_NE(db, nullptr);
    DMArray *chapter = db->GetArray("CHAPTER1"), *extras = db->GetArray("EXTRAS");
    ASSERT_NE(chapter, nullptr);
    ASSERT_NE(extras, nullptr);
    prof->AddTag("chapters", "EXTRAS");
    for (int i = 0; i < extras->GetSize(); i++)
        prof->AddTag("features", extras->GetNode(i)->GetValue("id"));
    Open("PlayMenu");
    Screen *menu = S("PlayMenu");
    for (int i = 0; i < chapter->GetSize() && i < 10; i++)
        EXPECT_EQ(Get(menu, "Row_" + std::to_string(i) + ":button.text"), chapter->GetNode(i)->GetValue("name")) << i;
    EXPECT_EQ(Text(menu, "MissionName"), chapter->GetNode(0)->GetValue("name"));
    EXPECT_FALSE(Active(menu, "Row_1"));
    Shot("play-menu-shipped.png");
    Tap("EXTRAS");
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(Shown(menu, ("Row_" + std::to_string(i)).c_str()), i < extras->GetSize()) << i;
    EXPECT_TRUE(Active(menu, "Row_0"));
    std::string needs;
    for (int i = 0; i < extras->GetSize(); i++)
        needs += std::string(i ? ", " : "") + extras->GetNode(i)->GetValue("unlock_stars");
    EXPECT_NE(Text(menu, "ExtrasIntelText").find(needs), std::string::npos) << Text(menu, "ExtrasIntelText");
    Shot("play-menu-shipped-extras.png");
}

// An edited number of stars that opens an extra mission, in the shipped catalogue: the
// play menu tells the number the game opens the extra at, read as the game reads it
// ("2000" held at the range's top, "0x10" no decimal number and so none, a fraction cut
// to its whole part), and a win with that many campaign stars opens it, one fewer not.
TEST_F(MenuScreens, TheStarsThePlayMenuNamesAreTheStarsThatOpenTheExtra)
{
    std::string shipped;
    {
        std::ifstream in(std::string(ORVEX_CONTENT_DIR) + "/missions.xml", std::ios::binary);
        ASSERT_TRUE(in) << "no missions.xml in the build's program directory";
        std::ostringstream text;
        text << in.rdbuf();
        shipped = text.str();
    }
    const size_t extras_at = shipped.find("<array id=\"EXTRAS\">");
    ASSERT_NE(extras_at, std::string::npos);
    const size_t key = shipped.find("unlock_stars=\"", extras_at);
    ASSERT_NE(key, std::string::npos);
    const size_t value = key + strlen("unlock_stars=\"");
    const size_t value_end = shipped.find('"', value);
    const size_t id_at = shipped.rfind("id=\"", key);
    const std::string extra = shipped.substr(id_at + 4, shipped.find('"', id_at + 4) - id_at - 4);
    ASSERT_TRUE(sman.PreloadScreen(GetLevelWonScreen()));
    struct Case {
        const char *edit;
        int opens_at;
    } cases[] = {{"2000", 1000}, {"0x10", 0}, {"7.9", 7}, {" 12 ", 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("unlock_stars=\"") + c.edit + "\" on " + extra);
        std::string edited = shipped;
        edited.replace(value, value_end - value, c.edit);
        apptest::WriteFile("missions.xml", edited);
        dman().ReleaseDatabase("missions.xml");
        prof->RemoveCategory("features");
        prof->RemoveCategory("missions");
        prof->AddTag("chapters", "EXTRAS");
        // The menu: the extra, still closed, first on the extras' tab.
        Open("PlayMenu");
        Screen *menu = S("PlayMenu");
        Tap("EXTRAS");
        const std::string says = Text(menu, "MissionBest");
        int shown = -1;
        ASSERT_EQ(sscanf(says.c_str(), "Opens at %d campaign stars.", &shown), 1) << says;
        EXPECT_EQ(shown, c.opens_at) << says;
        EXPECT_EQ(Text(menu, "Row_0_Best"), std::to_string(shown) + " stars");
        EXPECT_NE(Text(menu, "ExtrasIntelText").find("open at " + std::to_string(shown)), std::string::npos)
            << Text(menu, "ExtrasIntelText");
        sman.PopScreen(menu, false);
        Settle();
        // The game: a win that brings the campaign to one star fewer, then to that many.
        for (int sum : {shown - 1, shown}) {
            if (sum < 1)
                continue;
            SCOPED_TRACE("campaign stars " + std::to_string(sum));
            prof->RemoveCategory("features");
            prof->RemoveCategory("missions");
            // The won mission counts one star; the rest come from earlier wins.
            for (int left = sum - 1, k = 0; left > 0; left -= 5, k++)
                prof->SetValue("missions", ("EARLIER_" + std::to_string(k)).c_str(), "rating",
                               std::to_string(left < 5 ? left : 5).c_str());
            prof->SetValue("missions", "MISSION1_1", "rating", "1");
            snprintf(game.parms.chapter_id, sizeof game.parms.chapter_id, "%s", "CHAPTER1");
            snprintf(game.parms.mission_id, sizeof game.parms.mission_id, "%s", "MISSION1_1");
            game.star_rating = 1;
            GetLevelWonScreen()->Enter();
            EXPECT_EQ(prof->TagExists("features", extra.c_str()), sum >= shown);
        }
    }
}

// Hostile numbers in the profile, read by the play menu, the won level and the medals:
// each counts as the game's rule reads it ("0x5", "inf", "nan": no number, 0; "1e1" and
// "1e999" one number each, 10 and far out of range; "3abc": the digits before the rest;
// a rating held to 0..5, a count to its range), the menu shows the stars and wins the game counts, and each bad value is said
// once in the log whoever reads it first.
TEST_F(MenuScreens, HostileProfileNumbersCountAsTheGameCounts)
{
    const int kMostWins = 1000000000;  // the most a count of the profile holds
    struct Case {
        const char *text;
        int stars, wins;           // as the game counts them
        bool rating_bad, wins_bad;  // said
    } cases[] = {
        {"0x5", 0, 0, true, true},         {"1e1", 5, 10, true, false}, {"0x1p3", 0, 0, true, true},
        {"inf", 0, 0, true, true},         {"1e999", 5, kMostWins, true, true}, {"nan", 0, 0, true, true},
        {"3abc", 3, 3, true, true},        {" 4 ", 4, 4, false, false}, {"7", 5, 7, true, false},
        {"-2", 0, 0, true, true},          {"2", 2, 2, false, false},
    };
    ASSERT_TRUE(sman.PreloadScreen(GetLevelWonScreen()));
    ASSERT_TRUE(sman.PreloadScreen(GetFeatureUnlockedScreen()));
    Screen *menu = S("PlayMenu");
    auto won = [](int wins) {
        if (wins <= 0)
            return std::string();
        return "Won " + std::to_string(wins) + (wins == 1 ? " time" : " times");
    };
    auto said = [](const std::string &text, const char *key) {
        return apptest::CountLogged("value '" + text + "' of missions 'MISSION1_1' key '" + key + "'");
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        prof->RemoveCategory("missions");
        prof->RemoveCategory("BEST_SCORES");
        prof->SetValue("missions", "MISSION1_1", "rating", c.text);
        prof->SetValue("missions", "MISSION1_1", "times_played", c.text);
        prof->SetValue("current_game", "active_chapter", "value", "CHAPTER1");
        prof->SetValue("current_game", "active_mission", "value", "MISSION1_1");
        // The play menu, twice.
        for (int look = 0; look < 2; look++) {
            Open("PlayMenu");
            EXPECT_EQ(Text(menu, "StarTotal"), std::to_string(c.stars));
            EXPECT_EQ(Text(menu, "MissionStars"),
                      c.wins > 0 ? "Best: " + std::to_string(c.stars) + " of 5 stars" : std::string("Not won yet."));
            EXPECT_EQ(Text(menu, "MissionBest"), won(c.wins));
            for (int star = 1; star <= 5; star++)
                EXPECT_EQ(Get(menu, "Row_0_Star_" + std::to_string(star) + ":image.bitmap"),
                          star <= c.stars ? "ui/gfx/star-small.png" : "ui/gfx/star-small-empty.png")
                    << star;
            sman.PopScreen(menu, false);
            Settle();
        }
        // The game: a replay of the mission won with no stars keeps the best rating it
        // reads, sums the campaign's stars to the leaderboard and counts one win more.
        snprintf(game.parms.chapter_id, sizeof game.parms.chapter_id, "%s", "CHAPTER1");
        snprintf(game.parms.mission_id, sizeof game.parms.mission_id, "%s", "MISSION1_1");
        game.star_rating = 0;
        GetLevelWonScreen()->Enter();
        EXPECT_EQ(leaderboards_man.GetPersonalBestScore("CAMPAIGN").points, c.stars);
        const int wins_after = c.wins < kMostWins ? c.wins + 1 : kMostWins;
        EXPECT_STREQ(prof->GetValue("missions", "MISSION1_1", "times_played"), std::to_string(wins_after).c_str());
        Open("PlayMenu");
        EXPECT_EQ(Text(menu, "StarTotal"), std::to_string(c.stars));
        Tap("Row_0");
        EXPECT_EQ(Text(menu, "MissionBest"), won(wins_after));
        sman.PopScreen(menu, false);
        Settle();
        // Each bad value said once, by whichever read it first.
        EXPECT_EQ(said(c.text, "rating"), c.rating_bad ? 1 : 0);
        EXPECT_EQ(said(c.text, "times_played"), c.wins_bad ? 1 : 0);
    }
}

// The shipped catalogue written over the fixture's.
std::string ShippedMissions()
{
    std::ifstream in(std::string(ORVEX_CONTENT_DIR) + "/missions.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The features the profile holds.
std::vector<std::string> Features()
{
    std::vector<std::string> ids;
    for (int i = 0; i < prof->GetNumberOfValuesInCategory("features"); i++)
        if (const char *id = prof->GetValueNameByIndex("features", i))
            ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Every unlock reaches the player, on the shipped catalogue: the campaign won mission
// after mission in order, with five stars each, with three and with four; each win's
// new features are the ones the page of new features holds. Winning
// MISSION1_2 with five stars on MISSION1_1 and MISSION1_2 goes through the screens:
// "Continue", then each page, every feature granted named on one of them.
TEST_F(MenuScreens, EveryUnlockOfAWinIsOnTheUnlockedPage)
{
    const std::string shipped = ShippedMissions();
    ASSERT_FALSE(shipped.empty());
    apptest::WriteFile("missions.xml", shipped);
    dman().ReleaseDatabase("missions.xml");
    DMDatabase *db = dman().GetDatabase("missions.xml");
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(sman.PreloadScreen(GetLevelWonScreen()));
    ASSERT_TRUE(sman.PreloadScreen(GetFeatureUnlockedScreen()));
    ScreenLevelWon *won = GetLevelWonScreen();
    ScreenFeatureUnlocked *page = GetFeatureUnlockedScreen();
    auto win = [&](const char *chapter, const char *mission, int stars) {
        snprintf(game.parms.chapter_id, sizeof game.parms.chapter_id, "%s", chapter);
        snprintf(game.parms.mission_id, sizeof game.parms.mission_id, "%s", mission);
        game.star_rating = (uint16_t)stars;
        const std::vector<std::string> before = Features();
        won->Enter();
        std::vector<std::string> granted;
        for (const std::string &id : Features())
            if (!std::binary_search(before.begin(), before.end(), id))
                granted.push_back(id);
        std::vector<std::string> shown;
        for (int i = 0; won->unlocked_count > 0 && i <= page->last_index && i < 3; i++)
            shown.push_back(page->feature_ids[i] ? page->feature_ids[i] : "");
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(won->unlocked_count, (int)granted.size()) << mission;
        EXPECT_EQ(shown, granted) << mission << ": granted and told";
        return granted;
    };
    for (int stars : {5, 3, 4}) {
        SCOPED_TRACE("stars " + std::to_string(stars));
        prof->RemoveCategory("features");
        prof->RemoveCategory("missions");
        for (int c = 0; c < 3; c++) {
            DMArray *a = db->GetArray(c);
            ASSERT_NE(a, nullptr);
            for (int m = 0; m < a->GetSize(); m++)
                win(a->id, a->GetNode(m)->GetValue("id"), stars);
        }
    }

    // MISSION1_2 after MISSION1_1, both with five stars, through the screens.
    prof->RemoveCategory("features");
    prof->RemoveCategory("missions");
    win("CHAPTER1", "MISSION1_1", 5);
    snprintf(game.parms.mission_id, sizeof game.parms.mission_id, "%s", "MISSION1_2");
    game.star_rating = 5;
    const std::vector<std::string> before = Features();
    sman.PushScreen(won, 0);  // entered at the frame's end
    Settle();
    std::vector<std::string> granted;
    for (const std::string &id : Features())
        if (!std::binary_search(before.begin(), before.end(), id))
            granted.push_back(id);
    ASSERT_FALSE(granted.empty());
    Tap("Continue");
    Settle();
    ASSERT_EQ(sman.PeekScreen(0), page);
    std::vector<std::string> named;
    for (size_t i = 0; i < granted.size(); i++) {
        named.push_back(Text(page, "FeatureName"));
        EXPECT_EQ(Text(page, "FeatureCount"), std::to_string(i + 1) + "/" + std::to_string(granted.size()));
        if (i + 1 < granted.size())
            Tap("Continue");
    }
    EXPECT_EQ(Get(page, "Continue:button.text"), "Awesome!");
    Shot("feature-unlocked-1-2.png");
    std::vector<std::string> names;
    for (const std::string &id : granted) {
        const char *name = dman().GetValue("shop.xml", "Upgrades", id.c_str(), "name");
        names.push_back(name ? name : id);
    }
    std::sort(named.begin(), named.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(named, names);
}

// Profiles "Squad 2" and on until there are n, the first one active; false when one
// could not be made.
bool MakeProfiles(int n)
{
    for (int made = profile_man().GetNumberOfProfiles(); made < n; made++) {
        Profile *p = profile_man().CreateNewProfile();
        if (!p)
            return false;
        p->SetName(("Squad " + std::to_string(made + 1)).c_str());
    }
    return profile_man().SetActiveProfile(0);
}

UICompListbox *ProfileList()
{
    return static_cast<UICompListbox *>(Screen::PeekScreen("Profiles")->GetComp("ProfileList"));
}

// The list's lines band on the screen: its top and bottom rows and the height of a line.
struct Band {
    float top, bottom, line;
};

Band BandOf(UICompListbox *list)
{
    const float scale = list->dynamic_scale, y = list->GetAlignedPos().y;
    return {y + (float)list->padding_top * scale, y + (float)(list->content_height - list->padding_bottom) * scale,
            (float)list->line_height * scale};
}

// The rows of the list's band where its text (near white) is drawn: {first, last}, or
// {-1, -1} for none.
std::array<int, 2> TextRows(UICompListbox *list)
{
    const widgettest::Frame f = widgettest::ReadFrame();
    const Band b = BandOf(list);
    const int x0 = (int)list->GetAlignedPos().x, x1 = x0 + (int)list->width - 1;
    const auto box = widgettest::LitBox(f, x0, (int)b.top, x1, (int)b.bottom - 1,
                                        [](const widgettest::Rgba &c) { return c[0] > 190 && c[1] > 190 && c[2] > 180; });
    return {box[1], box[3]};
}

// After "New" the list shows the new, active profile's line, however many profiles stand
// above it (one, twelve, thirty-nine): the selection is scrolled into the list's view,
// where it is drawn lies inside the list, and a tap there keeps that profile.
TEST_F(MenuScreens, ANewProfileBeyondTheListsViewIsScrolledIntoIt)
{
    Open("Profiles");
    Screen *profiles = S("Profiles");
    auto *list = static_cast<UICompListbox *>(profiles->GetComp("ProfileList"));
    int made = 1;
    for (int before : {1, 12, 15, 16, 17, 39}) {
        SCOPED_TRACE(std::to_string(before) + " profiles before");
        for (; made < before; made++) {
            Profile *p = profile_man().CreateNewProfile();
            ASSERT_NE(p, nullptr);
            p->SetName(("Squad " + std::to_string(made + 1)).c_str());
        }
        ASSERT_TRUE(profile_man().SetActiveProfile(0));
        Settle();
        ASSERT_EQ(list->GetNumberOfLines(), before);
        Tap("New");
        Settle();
        ASSERT_EQ(sman.PeekScreen(0), S("NewProfile"));
        const std::string name = "Rookie " + std::to_string(before);
        ASSERT_EQ(luaL_dostring(S("NewProfile")->ui->L,
                                ("SetProperty (\"Name:editbox.text\", \"" + name + "\")").c_str()),
                  0);
        Tap("Ok");
        Settle(40);
        made++;
        ASSERT_EQ(sman.PeekScreen(0), profiles);
        ASSERT_EQ(list->GetNumberOfLines(), before + 1);
        EXPECT_STREQ(prof->GetValue("!INFO", "name", "value"), name.c_str());
        EXPECT_EQ(list->selected, before);
        // The selected line lies wholly inside the list's view.
        const float scale = list->dynamic_scale;
        const float line = (float)list->line_height * scale;
        const float top = list->GetAlignedPos().y + (float)list->padding_top * scale;
        const float bottom =
            list->GetAlignedPos().y + (float)(list->content_height - list->padding_bottom) * scale;
        const float at = top + ((float)list->selected - list->scroll_offset) * line;
        EXPECT_GE(at, top - 0.5f);
        EXPECT_LE(at + line, bottom + 0.5f);
        // A list longer than its view shows no blank line below its last line: the last
        // line stands at the view's bottom (the text drawn lowest lies within a line of
        // it), exactly when it holds one line more than the view and one past.
        const int v = list->VisibleLines(list->content_height);
        if (before + 1 > v) {
            const auto rows = TextRows(list);
            EXPECT_GT((float)rows[1], bottom - line);
            EXPECT_LE((float)rows[1], bottom);
        }
        if (before == 12)
            Shot("profiles-thirteen.png");
        if (before == 15)
            Shot("profiles-sixteen.png");
        if (before == 16)
            Shot("profiles-seventeen.png");
        // A tap on the line where it is drawn keeps that profile.
        const vec2_t p = list->GetAlignedPos();
        QuickTapAt((int)(p.x + 40), (int)(at + 0.5f * line));
        EXPECT_STREQ(prof->GetValue("!INFO", "name", "value"), name.c_str());
    }
}

// The mouse wheel turned over the profile list scrolls it, a notch a line, toward the
// start when turned away from the player; turned elsewhere it scrolls nothing. It never
// rests past either end.
TEST_F(MenuScreens, TheWheelScrollsTheProfileListUnderThePointer)
{
    ASSERT_TRUE(MakeProfiles(20));
    Open("Profiles");
    UICompListbox *list = ProfileList();
    ASSERT_EQ(list->GetNumberOfLines(), 20);
    const Band band = BandOf(list);
    const int v = list->VisibleLines(list->content_height);
    ASSERT_GT(v, 3);
    ASSERT_LT(v, 20);
    const vec2_t over = list->GetCenterPos();
    const vec2_t title = S("Profiles")->GetComp("Title")->GetCenterPos();
    Shot("profiles-wheel-before.png");
    const int first_text = TextRows(list)[0];
    ASSERT_GE(first_text, 0);
    const struct {
        const char *what;
        vec2_t at;
        int amount;
        float offset;
    } turns[] = {
        {"three notches toward the player, over the list", over, -360, 3.0f},
        {"away from the player over the title", title, 240, 3.0f},
        {"one notch away, over the list", over, 120, 2.0f},
        {"far away: back to the first line", over, 2400, 0.0f},
        {"far toward: the last line at the bottom", over, -3600, 20.0f - (band.bottom - band.top) / band.line},
    };
    for (const auto &t : turns) {
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(hl::inject_wheel((int)t.at.x, (int)t.at.y, t.amount));
        PumpFrame();
        Settle(40);
        EXPECT_FLOAT_EQ(list->scroll_offset, t.offset);
    }
    // Where it is drawn: the last line's text lies in the view's last whole row.
    Shot("profiles-wheel-after.png");
    const auto rows = TextRows(list);
    ASSERT_GE(rows[1], 0);
    EXPECT_GT((float)rows[1], band.top + (float)(v - 1) * band.line);
    EXPECT_LE((float)rows[1], band.bottom);
    // Three lines up the first drawn text lay three lines lower than it now does.
    ASSERT_TRUE(hl::inject_wheel((int)over.x, (int)over.y, 2400));
    PumpFrame();
    Settle(40);
    EXPECT_EQ(TextRows(list)[0], first_text);
    EXPECT_EQ(list->selected, 0) << "the wheel chooses nothing";
}

// A drag on the profile list scrolls it and chooses no profile, not even the one under
// the press; a tap still chooses.
TEST_F(MenuScreens, ADragScrollsTheProfileListWithoutChoosingALine)
{
    ASSERT_TRUE(MakeProfiles(20));
    Open("Profiles");
    UICompListbox *list = ProfileList();
    const Band band = BandOf(list);
    const int x = (int)(list->GetAlignedPos().x + 40);
    const int press = (int)(band.top + 2.5f * band.line);   // on line 2
    ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Down, 0, x, press));
    PumpFrame();
    for (int step = 1; step <= 6; step++) {
        ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Move, 0, x, press - 12 * step));
        PumpFrame();
    }
    ASSERT_TRUE(hl::inject_touch(hl::TouchPhase::Up, 0, x, press - 72));
    PumpFrame();
    Settle(40);
    EXPECT_GT(list->scroll_offset, 1.0f);
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(profile_man().GetProfileIndex(prof), 0);
    // A tap on a line now in view chooses its profile.
    const int line = (int)list->scroll_offset + 1;
    const float at = band.top + ((float)line - list->scroll_offset + 0.5f) * band.line;
    QuickTapAt(x, (int)at);
    Settle(2);
    EXPECT_EQ(list->selected, line);
    EXPECT_EQ(profile_man().GetProfileIndex(prof), line);
}

// Return in the new profile's name box adds the profile as "OK" does; a tap on the box
// only places the text cursor.
TEST_F(MenuScreens, ReturnInTheNameBoxAddsTheProfile)
{
    Open("Profiles");
    Tap("New");
    Settle();
    ASSERT_EQ(sman.PeekScreen(0), S("NewProfile"));
    Tap("Name");
    Settle();
    EXPECT_EQ(sman.PeekScreen(0), S("NewProfile")) << "a tap on the box confirms nothing";
    for (char c : std::string("Ace")) {
        ASSERT_TRUE(hl::inject_key(c, true));
        PumpFrame();
        ASSERT_TRUE(hl::inject_key(c, false));
        PumpFrame();
    }
    EXPECT_EQ(Get(S("NewProfile"), "Name:editbox.text"), "Ace");
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_RETURN, true));
    PumpFrame();
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_RETURN, false));
    PumpFrame();
    Settle();
    EXPECT_EQ(profile_man().GetNumberOfProfiles(), 2);
    EXPECT_STREQ(prof->GetValue("!INFO", "name", "value"), "Ace");
    EXPECT_EQ(sman.PeekScreen(0), S("Profiles"));
    // Return on an empty name says why, as "OK" does.
    Tap("New");
    Settle();
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_RETURN, true));
    PumpFrame();
    ASSERT_TRUE(hl::inject_key(ovdev::KEYCODE_RETURN, false));
    PumpFrame();
    Settle();
    EXPECT_EQ(sman.PeekScreen(0), S("PopupOk"));
    EXPECT_EQ(profile_man().GetNumberOfProfiles(), 2);
}

// The notice of a name that cannot be used says which reason applies (empty, or another
// profile's), Return closes it as "OK" does, and the name box then takes the keys again
// without a tap, in the four ways: the notice raised by Return or by the screen's "Ok"
// tapped, and closed by its "Ok" tapped or by Return. Typed characters land in the box
// and Return adds the profile.
TEST_F(MenuScreens, TheNameBoxKeepsItsFocusAfterItsNotice)
{
    auto press = [&](int key) {
        ASSERT_TRUE(hl::inject_key(key, true));
        PumpFrame();
        ASSERT_TRUE(hl::inject_key(key, false));
        PumpFrame();
    };
    auto type = [&](const std::string &text) {
        for (char c : text)
            press(c);
    };
    Screen *fresh = S("NewProfile"), *popup = S("PopupOk");
    const struct {
        const char *typed;   // before the notice is raised
        const char *why;     // the reason the notice gives
        bool raised_by_return;  // Return raises the notice, else a tap on the screen's "Ok"
        bool by_return;      // Return closes the notice, else a tap on its "Ok"
        const char *then;    // typed after the notice
    } cases[] = {
        {"", "it is empty", true, true, "Ace"},
        {"   ", "it is empty", true, false, "Bo"},
        {"Ace", "another profile has it already", true, true, "2"},
        {"Bo", "another profile has it already", true, false, "b"},
        {"", "it is empty", false, true, "Cy"},
        {"Ace", "another profile has it already", false, false, "3"},
        {"Bo", "another profile has it already", false, true, "c"},
        {" ", "it is empty", false, false, "Di"},
    };
    Open("Profiles");
    int profiles = profile_man().GetNumberOfProfiles();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("typed '") + c.typed + "', raised by " + (c.raised_by_return ? "Return" : "a tap") +
                     ", closed by " + (c.by_return ? "Return" : "a tap"));
        Tap("New");
        Settle();
        ASSERT_EQ(sman.PeekScreen(0), fresh);
        type(c.typed);
        if (c.raised_by_return)
            press(ovdev::KEYCODE_RETURN);
        else
            Tap("Ok");
        Settle();
        ASSERT_EQ(sman.PeekScreen(0), popup);
        EXPECT_EQ(Text(popup, "Text"), std::string("That name cannot be used: ") + c.why + ".");
        if (std::string(c.why) == "it is empty")
            Shot("popup-name-empty.png");
        else
            Shot("popup-name-taken.png");
        if (c.by_return)
            press(ovdev::KEYCODE_RETURN);
        else
            Tap("Ok");
        Settle();
        ASSERT_EQ(sman.PeekScreen(0), fresh) << "the notice closed";
        EXPECT_EQ(sman.cursors[0].focus, fresh->GetComp("Name")) << "the name box has the focus again";
        type(c.then);
        const std::string name = std::string(c.typed) + c.then;
        EXPECT_EQ(Get(fresh, "Name:editbox.text"), name);
        Shot("new-profile-after-notice.png");
        press(ovdev::KEYCODE_RETURN);
        Settle(40);
        EXPECT_EQ(sman.PeekScreen(0), S("Profiles"));
        EXPECT_EQ(profile_man().GetNumberOfProfiles(), ++profiles);
    }
}

// Each lock of the play menu says what opens it: a closed chapter's tab names the
// chapter to win before it, an open one its own name; the extras tab the stars to win.
TEST_F(MenuScreens, EachLockedTabSaysWhatOpensIt)
{
    struct Case {
        const char *chapters;  // the chapters tagged open
        const char *two, *three;
    } cases[] = {
        {"", "Win Chapter 1\nto open", "Win Chapter 2\nto open"},
        {"CHAPTER2", "Chapter 2", "Win Chapter 2\nto open"},
        {"CHAPTER2,CHAPTER3", "Chapter 2", "Chapter 3"},
    };
    Screen *menu = S("PlayMenu");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chapters);
        prof->RemoveCategory("chapters");
        std::string tags = c.chapters;
        for (size_t at = 0; at < tags.size();) {
            size_t end = tags.find(',', at);
            end = end == std::string::npos ? tags.size() : end;
            prof->AddTag("chapters", tags.substr(at, end - at).c_str());
            at = end + 1;
        }
        Open("PlayMenu");
        EXPECT_EQ(Get(menu, "CHAPTER1:button.text"), "Chapter 1");
        EXPECT_EQ(Get(menu, "CHAPTER2:button.text"), c.two);
        EXPECT_EQ(Get(menu, "CHAPTER3:button.text"), c.three);
        EXPECT_EQ(Active(menu, "CHAPTER2"), strstr(c.chapters, "CHAPTER2") != nullptr);
        EXPECT_EQ(Get(menu, "EXTRAS:button.text"), "Win 10 stars\nto open");
        if (c.chapters[0] == 0)
            Shot("play-menu-locks.png");
        sman.PopScreen(menu, false);
        Settle();
    }
}

}  // namespace

namespace {

// The test player's contract with the shipped menus: after every way into the play menu
// the main menu lies directly under it (the player acts on the play menu only then, and
// "Back" leads there), and "Play" enters the mission the profile's progress names next.
class ShippedPlayMenu : public MenuScreens, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        MenuScreens::SetUp();
        if (HasFatalFailure())
            return;
        std::ifstream in(std::string(ORVEX_CONTENT_DIR) + "/missions.xml", std::ios::binary);
        ASSERT_TRUE(in) << "no missions.xml in the build's program directory";
        std::ostringstream text;
        text << in.rdbuf();
        apptest::WriteFile("missions.xml", text.str());
        dman().ReleaseDatabase("missions.xml");
        catalogue = dman().GetDatabase("missions.xml");
        ASSERT_NE(catalogue, nullptr);
    }
    // The main menu once, directly under the play menu on top.
    void ExpectMainMenuUnderPlayMenu(const char *route)
    {
        std::vector<std::string> stack = Stack();
        ASSERT_GE(stack.size(), 2u) << route;
        EXPECT_EQ(stack.back(), "PlayMenu") << route;
        EXPECT_EQ(stack[stack.size() - 2], "MainMenu") << route;
        int main_menus = 0;
        for (const std::string &name : stack)
            main_menus += name == "MainMenu";
        EXPECT_EQ(main_menus, 1) << route;
    }
    // The profile of a player who has just won `mission_id` and everything before it,
    // written as the won level writes it; returns "ARRAY:MISSION" of the one after it.
    std::string WonUpTo(const char *mission_id)
    {
        std::string next;
        for (int a = 0; a < catalogue->GetNumberOfArrays(); a++) {
            DMArray *array = catalogue->GetArray(a);
            if (!array || !array->id || strncmp(array->id, "CHAPTER", 7) != 0)
                continue;
            prof->AddTag("chapters", array->id);
            for (int i = 0; i < array->GetSize(); i++) {
                const char *id = array->GetNode(i)->GetValue("id");
                prof->AddTag("missions", id);
                prof->SetValue("missions", id, "rating", "3");
                prof->SetValue("missions", id, "times_played", "1");
                if (strcmp(id, mission_id) == 0) {
                    NextMission following;
                    if (!FindNextMission(mission_id, &following) || !following.node)
                        return "";
                    const char *chapter = following.new_chapter ? catalogue->GetArray(a + 1)->id : array->id;
                    const char *next_id = following.node->GetValue("id");
                    prof->AddTag("chapters", chapter);
                    prof->AddTag("missions", next_id);
                    prof->SetValue("current_game", "active_chapter", "value", chapter);
                    prof->SetValue("current_game", "active_mission", "value", next_id);
                    return std::string(chapter) + ":" + next_id;
                }
            }
        }
        return next;
    }

    DMDatabase *catalogue = nullptr;
};

TEST_P(ShippedPlayMenu, MainMenuStaysUnderAndPlayEntersTheNextMission)
{
    const std::string route = GetParam();
    const std::string next = WonUpTo(route == "over the main menu" ? "MISSION1_1" : route == "switched from the loader"
                                                                                        ? "MISSION1_10"
                                                                                        : "MISSION2_10");
    ASSERT_FALSE(next.empty());
    if (route == "over the main menu") {
        // The main menu's own "Play".
        Open("MainMenu");
        Tap("Play");
        Settle();
    } else if (route == "switched from the loader") {
        // The way out of a battle: the loader transition alone switches to the menu.
        sman.PushScreen(&screen_loader_transition, 0);
        sman.SwitchScreen("PlayMenu");
        Settle(40);
    } else {
        // Pushed alone, then left and entered again through "Back" and the main menu.
        Open("PlayMenu");
        ExpectMainMenuUnderPlayMenu(route.c_str());
        Tap("Back");
        Settle();
        EXPECT_EQ(Stack(), (std::vector<std::string>{"MainMenu"}));
        Tap("Play");
        Settle();
    }
    ExpectMainMenuUnderPlayMenu(route.c_str());

    Tap("Play");
    EXPECT_TRUE(apptest::Logged("Screen message from PlayMenu 'ENTER_BATTLE' '" + next + "'")) << next;
    EXPECT_EQ(std::string(new_game_parms.chapter_id) + ":" + new_game_parms.mission_id, next);
    EXPECT_EQ(screen_transition.target, &screen_loader_transition);
}

INSTANTIATE_TEST_SUITE_P(Routes, ShippedPlayMenu,
                         ::testing::Values("over the main menu", "switched from the loader", "pushed alone, back and again"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name;
                             for (const char *c = info.param; *c; c++)
                                 if (isalnum((unsigned char)*c))
                                     name += *c;
                             return name;
                         });

}  // namespace
