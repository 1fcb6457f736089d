// The result screens' fixture (see test_results_fixture.h).
#include "tests/support/headless_engine.h"
#include "tests/game/screens/test_results_fixture.h"

#include "tests/app/services/app_engine_fixture.h"
#include "tests/app/ui/widget_fixture.h"
#include "tests/game/game_fixture.h"

#include "app/services/dataman.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-button.h"
#include "app/ui/widgets/ui-textbox.h"
#include "game/entities/entity-types.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"
#include "game/screens/game-over.h"
#include "game/screens/leaderboards-screen.h"
#include "game/screens/level-won.h"
#include "online/analytics.h"
#include "online/leaderboards-manager.h"

#include <sstream>
#include <sys/stat.h>

namespace resultstest {

namespace {

// Returns the text Begin writes to shop.xml. Several ids here (REARM_MinigunTrooper_Laser,
// AIRSTRIKE, PYRO_DEATHWISH, EXTRA_SURVIVAL) also appear in Missions(), while some nodes have no
// name or desc and MINES has no icon, so WriteIcons draws no picture for it.
std::string Shop()
{
    return "<?xml version=\"1.0\"?>\n<root>\n<array id=\"Upgrades\">\n"
           "<node id=\"MINIGUN_TROOPER\" icon=\"gfx/t_minigun.png\" name=\"Minigun trooper\" />\n"
           "<node id=\"BAZOOKA_TROOPER\" icon=\"gfx/t_bazooka.png\" />\n"
           "<node id=\"SHOTGUN_TROOPER\" icon=\"gfx/t_shotgun.png\" />\n"
           "<node id=\"PYRO_TROOPER\" icon=\"gfx/t_pyro.png\" />\n"
           "<node id=\"SNIPER_TROOPER\" icon=\"gfx/t_sniper.png\" />\n"
           "<node id=\"VANILLA_MinigunTrooper\" icon=\"gfx/w_vanilla.png\" />\n"
           "<node id=\"VANILLA_BazookaTrooper\" icon=\"gfx/w_vanilla.png\" />\n"
           "<node id=\"VANILLA_PyroTrooper\" icon=\"gfx/w_vanilla.png\" />\n"
           "<node id=\"REARM_MinigunTrooper_Laser\" icon=\"gfx/w_laser.png\" name=\"Laser minigun\" "
           "desc=\"Burns through armour.\" upgraded_ent_types=\"MinigunTrooper\" />\n"
           "<node id=\"PYRO_DEATHWISH\" icon=\"gfx/w_deathwish.png\" name=\"Deathwish\" desc=\"Last flames.\" "
           "upgraded_ent_types=\"PyroTrooper\" />\n"
           "<node id=\"AIRSTRIKE\" icon=\"gfx/f_airstrike.png\" name=\"Air strike\" desc=\"Calls the jets.\" "
           "type=\"Support\" />\n"
           "<node id=\"MINES\" name=\"Mines\" desc=\"Boom.\" />\n"
           "<node id=\"EXTRA_SURVIVAL\" icon=\"gfx/f_extra.png\" name=\"Survival\" desc=\"Shop text.\" />\n"
           "</array>\n</root>\n";
}

// Returns the text for ranks.xml. The ranks_mission1_9 and ranks_mission2_3 array ids pair with
// mission ids in Missions(), and each array lists its score_limit values in rising order starting
// at 0. game_over_texts is a separate array of plain text lines.
std::string Ranks()
{
    return "<?xml version=\"1.0\"?>\n<root>\n"
           "<array id=\"ranks_mission1_9\">\n<node id=\"r0\" name=\"Private\" score_limit=\"0\" />\n"
           "<node id=\"r1\" name=\"Sergeant\" score_limit=\"1000\" />\n"
           "<node id=\"r2\" name=\"General\" score_limit=\"5000\" />\n</array>\n"
           "<array id=\"ranks_mission2_3\">\n<node id=\"r0\" name=\"Private\" score_limit=\"0\" />\n"
           "<node id=\"r1\" name=\"Major\" score_limit=\"700\" />\n</array>\n"
           "<array id=\"ranks_jungle_survival\">\n<node id=\"r0\" name=\"Private\" score_limit=\"0\" />\n"
           "<node id=\"r1\" name=\"Sergeant\" score_limit=\"1000\" />\n"
           "<node id=\"r2\" name=\"General\" score_limit=\"5000\" />\n</array>\n"
           "<array id=\"game_over_texts\">\n<node id=\"t0\" text=\"They overran you.\" />\n"
           "<node id=\"t1\" text=\"The base has fallen.\" />\n</array>\n"
           "</root>\n";
}

}  // namespace

// Builds 40 comma-separated ids, from LONG_FEATURE_NUMBER_0 to LONG_FEATURE_NUMBER_39, for
// MISSION2_3's unlocks; none of them is a node in Shop(). It sits outside the anonymous namespace,
// so code outside this file can also build the same list.
std::string LongUnlockList()
{
    std::string list;
    for (int i = 0; i < 40; i++)
        list += (i ? "," : "") + std::string("LONG_FEATURE_NUMBER_") + std::to_string(i);
    return list;
}

namespace {

// Returns the text for missions.xml. Ridge (MISSION1_9, the mission Begin selects) unlocks two
// shop items, Oasis unlocks the 40 long ids, and the EXTRAS nodes carry unlock_stars thresholds of
// 8 and 40 instead of unlocks.
std::string Missions()
{
    return "<?xml version=\"1.0\"?>\n<root>\n"
           "<array id=\"CHAPTER1\">\n"
           "<node id=\"MISSION1_8\" name=\"Landing\" />\n"
           "<node id=\"MISSION1_9\" name=\"Ridge\" unlocks=\"REARM_MinigunTrooper_Laser,AIRSTRIKE\" />\n"
           "<node id=\"MISSION1_10\" name=\"Hive\" unlocks=\"PYRO_DEATHWISH\" />\n</array>\n"
           "<array id=\"CHAPTER2\">\n"
           "<node id=\"MISSION2_1\" name=\"Dunes\" />\n"
           "<node id=\"MISSION2_3\" name=\"Oasis\" unlocks=\"" + LongUnlockList() + "\" />\n"
           "<node id=\"MISSION2_10\" name=\"Sandstorm\" />\n</array>\n"
           "<array id=\"CHAPTER3\">\n<node id=\"MISSION3_10\" name=\"Finale\" />\n</array>\n"
           "<array id=\"EXTRAS\">\n"
           "<node id=\"EXTRA_SURVIVAL\" name=\"Survival\" unlock_stars=\"8\" desc=\"Endless waves.\" />\n"
           "<node id=\"EXTRA_HARD\" name=\"Hard\" unlock_stars=\"40\" />\n</array>\n"
           "</root>\n";
}

// Returns the leaderboard categories Begin writes to LEADERBOARDS_CATEGORIES_FILE; only CAMPAIGN
// and DESERT carry tags.
std::string Categories()
{
    return "<?xml version=\"1.0\"?>\n<root>\n<array id=\"CATEGORIES\">\n"
           "<node id=\"CAMPAIGN\" display_name=\"Campaign\" tags=\"ONE_SCORE_PER_PLAYER\" />\n"
           "<node id=\"JUNGLE_SURVIVAL\" display_name=\"Jungle\" />\n"
           "<node id=\"DESERT\" display_name=\"Desert\" tags=\"HARD\" />\n"
           "</array>\n</root>\n";
}

// Writes one 32x32 PNG per path, covering the shop's icons and the five class portraits.
void WriteIcons()
{
    const std::vector<std::pair<std::string, widgettest::Rgba>> icons = {
        {"gfx/t_minigun.png", {230, 200, 40, 255}}, {"gfx/t_bazooka.png", {220, 60, 60, 255}},
        {"gfx/t_shotgun.png", {60, 200, 90, 255}},  {"gfx/t_pyro.png", {250, 120, 20, 255}},
        {"gfx/t_sniper.png", {120, 120, 250, 255}}, {"gfx/w_vanilla.png", {200, 200, 200, 255}},
        {"gfx/w_laser.png", {40, 230, 230, 255}},   {"gfx/w_deathwish.png", {200, 30, 200, 255}},
        {"gfx/f_airstrike.png", {90, 160, 255, 255}}, {"gfx/f_extra.png", {255, 230, 120, 255}},
        // The classes' portraits the squad's cards show (the shop's icons above carry its
        // buy mark).
        {"shop/minigun-portrait.png", {240, 210, 60, 255}}, {"shop/bazooka-portrait.png", {230, 80, 80, 255}},
        {"shop/shotgun-portrait.png", {80, 210, 110, 255}}, {"shop/pyro-portrait.png", {250, 140, 40, 255}},
        {"shop/sniper-portrait.png", {140, 140, 250, 255}},
    };
    for (const auto &icon : icons) {
        const widgettest::Rgba c = icon.second;
        widgettest::WritePng(icon.first, 32, 32, [c](int x, int y) {
            // Pixels 0–1 and 30–31 on each axis form a 2-pixel white frame, so each icon shows a
            // 28x28 block of its colour inside a white border.
            const bool edge = x < 2 || y < 2 || x > 29 || y > 29;
            return edge ? widgettest::Rgba{255, 255, 255, 255} : c;
        });
    }
}

// Emits UI script lines: CreateComp, absolute positioning, the position, then the caller's extra
// lines, so those SetProperty lines come after this component's CreateComp. The default stream
// formatting prints whole floats without a decimal point, e.g. 250 as "250".
std::string Comp(const std::string &type, const std::string &name, float x, float y, const std::string &more = "")
{
    std::ostringstream s;
    s << "CreateComp ('" << type << "', '" << name << "')\nSetProperty ('position_type', 'ABSOLUTE')\n"
      << "SetProperty ('position', " << x << ", " << y << ")\n" << more;
    return s.str();
}

// Passes the width, height and colour lines to Comp as its extra text, so they follow the
// rectangle's CreateComp and position.
std::string Rect(const std::string &name, float x, float y, int w, int h, const std::string &rgba)
{
    std::ostringstream s;
    s << "SetProperty ('rectangle.rect_width', " << w << ")\nSetProperty ('rectangle.rect_height', " << h
      << ")\nSetProperty ('color', " << rgba << ")\n";
    return Comp("Rectangle", name, x, y, s.str());
}

}  // namespace

// Builds a result-screen layout: a 640x480 backdrop, then five 110x150 cards at y 250. Card i's x
// is kCardX0 + kCardSpacing*i. Each card has two images and three textboxes positioned inside it,
// followed by three totals textboxes along y 420. The caller's extra script is appended last.
std::string ResultScript(const std::string &extra)
{
    std::ostringstream s;
    s << Rect("backdrop", 0, 0, 640, 480, "0.05, 0.08, 0.12, 1");
    for (int i = 0; i < 5; i++) {
        const std::string card = "trooper_" + std::to_string(i);
        s << Rect(card, kCardX0 + kCardSpacing * (float)i, 250, 110, 150, "0.25, 0.3, 0.35, 1");
        // Passed to each child as Comp's extra text, so the parent line follows that child's own
        // CreateComp.
        const std::string parent = "SetProperty ('parent', '" + card + "')\n";
        s << Comp("Image", card + "_image", 8, 8, parent);
        s << Comp("Image", card + "_image_weapon", 64, 8, parent);
        s << Comp("Textbox", card + "_damage", 6, 60, parent);
        s << Comp("Textbox", card + "_kills", 6, 85, parent);
        s << Comp("Textbox", card + "_shots", 6, 110, parent);
    }
    s << Comp("Textbox", "timespent_value", 40, 420) << Comp("Textbox", "alienskilled_value", 260, 420)
      << Comp("Textbox", "Wave", 480, 420);
    s << extra;
    return s.str();
}

// Builds the fixture's starting state. The feature list always starts with
// ANALYST,ANALYST_LOCAL_STORE, and a non-empty features string is appended after a comma; for
// example, "X" gives "ANALYST,ANALYST_LOCAL_STORE,X". All data files and icons are written before
// leaderboards_man.Initialize runs. The chapter and mission are then set to CHAPTER1/MISSION1_9,
// with snprintf truncating to each buffer's size.
void ResultsTest::Begin(const std::string &features, int w, int h)
{
    gametest::ResetGameState();
    StartOnline("ANALYST,ANALYST_LOCAL_STORE" + (features.empty() ? "" : "," + features), w, h);
    prog.parms.developer_mode = 0;
    analyst.Initialize();
    apptest::WriteFile("shop.xml", Shop());
    apptest::WriteFile("ranks.xml", Ranks());
    apptest::WriteFile("missions.xml", Missions());
    apptest::WriteFile(LEADERBOARDS_CATEGORIES_FILE, Categories());
    WriteIcons();
    leaderboards_man.Initialize();
    snprintf(game.parms.chapter_id, sizeof game.parms.chapter_id, "CHAPTER1");
    snprintf(game.parms.mission_id, sizeof game.parms.mission_id, "MISSION1_9");
}

void ResultsTest::TearDown()
{
    // The screen cleanup runs only while ov is set. Each result screen is popped if it is still
    // stacked, its UI freed and its preloaded flag cleared, so the next test's Preload rebuilds
    // it.
    if (ov) {
        Screen *mine[] = {GetGameOverScreen(), GetLevelLostScreen(), GetLevelWonScreen(),
                          GetFeatureUnlockedScreen(), GetLeaderboardsScreen()};
        for (Screen *screen : mine) {
            if (sman.IsScreenInStack(screen))
                sman.PopScreen(screen, false);
            screen->FreeUI();
            screen->preloaded.store(false);
        }
        GetLeaderboardsScreen()->client = nullptr;
        GetLeaderboardsScreen()->categories = nullptr;
        GetLeaderboardsScreen()->db = nullptr;
        ScreenFeatureUnlocked *unlocked = GetFeatureUnlockedScreen();
        // Each id is nulled right after it is freed, so a later pass over feature_ids finds null
        // rather than a freed pointer.
        for (char *&id : unlocked->feature_ids) {
            free(id);
            id = nullptr;
        }
        analyst.Shutdown();
        leaderboards_man.Reset();
    }
    // game.troopers holds pointers into troopers_, which SetSquad filled, so the list is cleared
    // whether or not ov was set.
    game.troopers.Clear();
    gametest::ResetGameState();
    OnlineTest::TearDown();
}

// Installs a squad in game.troopers. The list is cleared before troopers_ is reassigned, because
// assign may move the entities that old pointers refer to. types_ and weapons_ only grow across
// calls, which keeps each entity's type and weapon alive until the fixture ends.
void ResultsTest::SetSquad(const std::vector<FixtureTrooper> &squad)
{
    game.troopers.Clear();
    troopers_.assign(squad.size(), Entity());
    for (size_t i = 0; i < squad.size(); i++) {
        Entity &e = troopers_[i];
        types_.emplace_back(new EntityType(squad[i].type));
        e.type = types_.back().get();
        // A null or empty weapon string leaves base_weapon as the default-constructed Entity has
        // it.
        if (squad[i].weapon && squad[i].weapon[0]) {
            weapons_.emplace_back(new Weapon(squad[i].weapon));
            e.base_weapon = weapons_.back().get();
        }
        e.damage_dealt = squad[i].damage;
        e.kills = squad[i].kills;
        e.shots_fired = squad[i].shots;
        game.troopers.InsertLast(&e);
    }
}

// Freeing the UI and clearing preloaded makes PreLoadScreen build the screen afresh from the files
// and state present now; a false return fails the test at this point.
void ResultsTest::Preload(Screen *screen)
{
    screen->FreeUI();
    screen->preloaded.store(false);
    ASSERT_TRUE(Screen::PreLoadScreen(screen));
}

// Returns a textbox's text, a button's text, or "" when the button has no text. It also returns ""
// for a missing component or any other type, so "" does not show whether the component exists.
std::string ResultsTest::Text(Screen *screen, const std::string &comp)
{
    UIComp *c = screen->GetComp(comp.c_str());
    if (UICompTextbox *box = dynamic_cast<UICompTextbox *>(c))
        return box->GetText();
    if (UICompButton *button = dynamic_cast<UICompButton *>(c))
        return button->text ? button->text : "";
    return "";
}

bool ResultsTest::Visible(Screen *screen, const std::string &comp)
{
    UIComp *c = screen->GetComp(comp.c_str());
    // A missing component counts as not visible.
    return c && c->visible;
}

std::vector<std::string> ResultsTest::PlayLog()
{
    std::vector<std::string> lines;
    // Splits the analyst's play log file into lines; getline yields no extra empty entry after a
    // final newline.
    std::istringstream in(onlinetest::ReadEngineFile(Analyst::GetPlayLogFileName().Get()));
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

void ResultsTest::PushAndSettle(Screen *screen)
{
    sman.all_screens_preloaded.store(true);
    sman.PushScreen(screen, 0);
    // Runs at most 200 steps of 0.02 s (4 s) and stops once trans_phase has reached 1 and the
    // screen has entered. Only trans_phase is asserted afterwards.
    for (int i = 0; i < 200 && (screen->trans_phase < 1.0f || !screen->entered); i++)
        Steps(1, 0.02f);
    ASSERT_GE(screen->trans_phase, 1.0f);
}

void ResultsTest::Shot(const std::string &name)
{
    // Draws a frame and saves its pixels under the "results" shot folder with the given name.
    DrawFrame();
    EXPECT_TRUE(widgettest::SavePng(widgettest::ReadFrame(), enginetest::ShotPath("results", name)));
}

}  // namespace resultstest
