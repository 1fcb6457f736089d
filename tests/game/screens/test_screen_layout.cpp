// The layout of every menu screen of the shipped game at the display sizes it meets (the
// battle's screens: test_battle_layout.cpp). Each screen is opened as the screen tour
// opens it (the build's program directory, the program's reference layout), each
// visible component drawn on its own under a draw recorder, and the table of checks
// (layout_checks.h) run over where they were drawn and over the finished picture. Every
// fault names the screen, the component and the pixels; the pictures go to the shots
// folder (layout-<w>x<h>/) to be looked at.
#include "tests/game/screens/screen_layout_fixture.h"
#include "tests/support/headless_engine.h"

#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "game/screens/loading.h"
#include "online/news-manager.h"

#include "nstring.h"
#include "ovrecords.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace {

using layouttest::Check;
using layouttest::Exception;
using layouttest::Report;

// What the menus do on purpose that the checks would take for a fault. Each entry names
// the screen, the components and why; one that lets nothing pass fails the test.
const std::vector<Exception> &MenuExceptions()
{
    static const std::vector<Exception> list = {
        // The story pages take a tap anywhere: the button is the whole screen and draws
        // nothing.
        {"Chapter_1_Begin", "tap_to_continue", layouttest::DRAWN, "an invisible tap area over the whole page"},
        {"Chapter_1_Completed", "tap_to_continue", layouttest::DRAWN, "an invisible tap area over the whole page"},
        {"Chapter_2_Completed", "tap_to_continue", layouttest::DRAWN, "an invisible tap area over the whole page"},
        {"Chapter_3_Completed", "tap_to_continue", layouttest::DRAWN, "an invisible tap area over the whole page"},
        // A menu page's title and its back button stand above its panel, on the backdrop.
        {"Tutorial", "Title,Back", layouttest::INSIDE_PANEL, "page title and back button above the panel"},
        {"Options", "Title,Back", layouttest::INSIDE_PANEL, "page title and back button above the panel"},
        {"Zedivevor", "Title,Back", layouttest::INSIDE_PANEL, "page title and back button above the panel"},
        {"Profiles", "Title", layouttest::INSIDE_PANEL, "page title above the panel"},
        {"Achievements", "Title,Back", layouttest::INSIDE_PANEL, "page title and back button above the panel"},
        {"Leaderboards", "Back,Download", layouttest::INSIDE_PANEL,
         "the back button in its corner and the download button under the list's panel"},
        // The campaign menu: its header (title, back, star total, chapter tabs and the
        // chosen tab's underline) and its buttons under the mission's panel.
        {"PlayMenu",
         "Title,Back,StarTotal,StarTotalIcon,CHAPTER1,CHAPTER2,CHAPTER3,EXTRAS,TabMarker,Achievements,Leaderboards,"
         "Play",
         layouttest::INSIDE_PANEL, "the menu's header and its buttons stand on the backdrop"},
        // The chosen row's highlight lies under the row and all the row shows.
        {"PlayMenu", "RowSelector|Row_*", layouttest::APART, "the chosen row's highlight under the row"},
        // The weapon pickers: the chosen weapon's ring around it, a lock on a locked
        // weapon's corner.
        {"ChooseUpgrade", "Upgrade_0_selector|Upgrade_0", layouttest::APART, "the chosen weapon's ring"},
        {"ChooseUpgrade", "Lock_1|Upgrade_1,Lock_2|Upgrade_2,Lock_3|Upgrade_3,Lock_4|Upgrade_4,Lock_5|Upgrade_5",
         layouttest::APART, "the lock badge on a locked weapon's corner"},
        {"PickUpgrade", "SelectorA|A", layouttest::APART, "the chosen crate's ring"},
        // The squad's cards are the panels; the title, the hint and the button stand on
        // the backdrop around them.
        {"ArmTroopers", "Title,Hint,Select", layouttest::INSIDE_PANEL, "title, hint and button around the cards"},
        // The result pages: page arrows and buttons under the pages; the level screens'
        // title, stars, totals and buttons around the squad's cards.
        {"GameOver", "Left,Right,Retry,Menu,Leaderboards", layouttest::INSIDE_PANEL,
         "page arrows and buttons under the pages"},
        {"LevelLost",
         "Title,Subtitle,timespent_value_label,timespent_value,alienskilled_value_label,alienskilled_value,Wave_label,"
         "Wave,Retry,Quit",
         layouttest::INSIDE_PANEL, "title, totals and buttons around the squad's cards"},
        {"LevelWon",
         "Title,Star_1,Star_2,Star_3,Star_4,Star_5,timespent_value_label,timespent_value,alienskilled_value_label,"
         "alienskilled_value,Wave_label,Wave,Continue",
         layouttest::INSIDE_PANEL, "title, stars, totals and button around the squad's cards"},
    };
    return list;
}

// A moment of a screen that is looked at: seconds after it has come up, the groups it
// centres then and the groups it keeps off the display then.
struct Moment {
    float later;
    std::vector<std::string> centred;
    std::vector<std::string> away;
};

const char kCards[] = "trooper_0+trooper_1+trooper_2+trooper_3+trooper_4";

// The screens that centre something, keep something away or change after they have
// come up; every other screen is looked at once, as it comes up.
const std::map<std::string, std::vector<Moment>> &Moments()
{
    static const std::map<std::string, std::vector<Moment>> moments = {
        {"ArmTroopers", {{0, {"choices_0+choices_1+choices_2+choices_3+choices_4"}, {}}}},
        // The first page as it counts up (the squad's page and the buttons wait off the
        // display), then the squad's page with its cards (the first page gone).
        {"GameOver",
         {{0, {"Page1"}, {"page2", "ButtonGroup", "ButtonGroup2"}}, {5, {"Page2", kCards}, {"page1"}}}},
        {"LevelLost", {{0, {}, {}}, {3, {kCards}, {}}}},
        {"LevelWon", {{0, {}, {}}, {3, {kCards}, {}}}},
    };
    return moments;
}

// The play menu's highlight of the chosen row reaches under all it shows: the strip right
// of its last star (or its best score) is amber on the chosen row and not on a row below.
void CheckRowHighlight(const std::vector<layouttest::Drawn> &drawn, const widgettest::Frame &frame, Report *report)
{
    auto box_of = [&drawn](const std::string &name) {
        for (const layouttest::Drawn &d : drawn)
            if (d.name == name)
                return d.box;
        return layouttest::Box();
    };
    const layouttest::Box selector = box_of("RowSelector");
    if (selector.empty) {
        report->checked[layouttest::HIGHLIGHT]++;
        report->Fault(layouttest::HIGHLIGHT, "PlayMenu: no row highlight drawn");
        return;
    }
    int row = -1;
    for (int i = 0; i < 10 && row < 0; i++) {
        const layouttest::Box b = box_of("Row_" + std::to_string(i));
        if (fabsf(b.y0 - selector.y0) < 2.0f)
            row = i;
    }
    // What the chosen row shows at its right: its stars (a chapter) or its best score
    // (an extra that has one); a row with neither has nothing for the highlight to reach.
    const std::string prefix = "Row_" + std::to_string(row) + "_";
    const layouttest::Box star = box_of(prefix + "Star_5").empty ? box_of(prefix + "Best") : box_of(prefix + "Star_5");
    const layouttest::Box below = box_of("Row_" + std::to_string(row + 1));
    if (row >= 0 && star.empty)
        return;
    report->checked[layouttest::HIGHLIGHT]++;
    if (row < 0 || below.empty) {
        report->Fault(layouttest::HIGHLIGHT, "PlayMenu: the highlighted row or the row below it is missing");
        return;
    }
    // Amber: red well above blue, averaged over the strip.
    auto amber = [&frame](float x0, float x1, float yc) {
        double sum = 0;
        int n = 0;
        for (int x = (int)x0; x <= (int)x1; x++) {
            const widgettest::Rgba p = frame.At(x, (int)yc);
            sum += p[0] - p[2];
            n++;
        }
        return n ? sum / n : 0.0;
    };
    const float x0 = star.x1 + 2.0f, x1 = selector.x1 - 6.0f;
    const double chosen = amber(x0, x1, (selector.y0 + selector.y1) / 2.0f);
    const double plain = amber(x0, x1, (below.y0 + below.y1) / 2.0f);
    if (chosen - plain < 25.0)
        report->Fault(layouttest::HIGHLIGHT,
                      "PlayMenu/RowSelector: fades out before the stars' end: amber " + std::to_string((int)chosen) +
                          " right of the last star, " + std::to_string((int)plain) + " on the row below");
}

class ScreenLayout : public layouttest::ScreenLayoutTest {
protected:
    // Measures the top screen in one frame and draws it as the game does in the next;
    // the picture is saved, the screen checked, what it drew returned.
    std::vector<layouttest::Drawn> Look(const std::string &file, layouttest::ScreenLook look)
    {
        measure_ = true;
        DrawFrame();
        const std::vector<layouttest::Drawn> first = drawn_;
        const widgettest::Frame frame = widgettest::ReadFrame();
        measure_ = true;
        DrawFrame();
        EXPECT_TRUE(widgettest::SavePng(frame, Shot(file)));
        EXPECT_GT(first.size(), 0u);
        look.moving = layouttest::Moved(first, drawn_);
        look.exceptions = &MenuExceptions();
        layouttest::CheckScreen(look, first, frame, TheDisplay(), &report_);
        if (look.name == "PlayMenu")
            CheckRowHighlight(first, frame, &report_);
        return first;
    }
    bool measure_ = false;
    std::vector<layouttest::Drawn> drawn_;
    Report report_;
};

// The news screen over the main menu, as a player meets it when the feed has an item: the
// feed's picture flown in and settled, its close button faded in.
void ShowNews()
{
    news_man.Initialize((int)((float)sman.virtual_width * 0.96f), (int)((float)sman.virtual_height * 0.8f));
    for (int i = 0; i < 2000 && news_man.IsFetching(); i++)
        ov->OVT_Sleep(1);
    ASSERT_FALSE(news_man.IsFetching());
    NewsManager::News item;
    item.valid = true;
    item.id = nStringDuplicate("layout_news");
    item.image = nStringDuplicate("http://news.invalid/layout.png");
    item.link = nStringDuplicate("http://news.invalid/more");
    item.skip_text = nStringDuplicate("Not now");
    // A picture of the feed's wide shape; the screen fits it to the news area.
    item.bitmap = ov->OV_GetBitmap("missions/pics/chapter-1.png");
    ASSERT_NE(item.bitmap, nullptr);
    news_man.HandOver(&item);
    ASSERT_TRUE(news_man.IsNewsReadyToBeShown());
    news_man.ShowNews("Before_MainMenu");
    ASSERT_TRUE(news_man.IsShowingNews());
}

TEST_P(ScreenLayout, EveryScreenFitsTheDisplay)
{
    ASSERT_NO_FATAL_FAILURE(screentest::RegisterTourScreens());
    // The loading screen first, drawn without its worker as the engine's start-up shows
    // it; entering it makes the menus' banner.
    ASSERT_TRUE(sman.PreloadScreen(&screen_loading));
    screen_loading.Enter();
    apptest::draw = [this](float dt) {
        if (measure_)
            drawn_ = layouttest::MeasureScreen(&screen_loading);
        measure_ = false;
        screentest::DrawLoadingOnBlack(dt);
    };
    {
        layouttest::ScreenLook look;
        look.name = "Loading";
        Look("00-Loading.png", look);
    }
    // Then the screen stack: the top screen is measured.
    apptest::draw = [this](float dt) {
        if (measure_)
            drawn_ = layouttest::MeasureScreen(sman.PeekScreen(0));
        measure_ = false;
        screentest::DrawStackOnBlack(dt);
    };
    std::vector<std::pair<std::string, layouttest::Box>> backs;  // where each screen draws "Back"
    const std::vector<screentest::Stop> &tour = screentest::TourStops();
    for (size_t i = 0; i < tour.size(); i++) {
        const screentest::Stop &stop = tour[i];
        // The field shop and the reinforcement picked in it open in a battle only, with
        // its squad and its money: test_battle_layout.cpp looks at them there.
        if (strcmp(stop.screen, "Shop") == 0 || strcmp(stop.under, "Shop") == 0)
            continue;
        SCOPED_TRACE(stop.screen);
        Screen *s = Show(stop, true);
        if (!s)
            continue;
        std::vector<Moment> moments = {{0, {}, {}}};
        if (Moments().count(stop.screen))
            moments = Moments().at(stop.screen);
        float passed = 0;
        for (const Moment &m : moments) {
            for (; passed < m.later; passed += 0.05f)
                sman.Update(0.05f);
            char file[96];
            snprintf(file, sizeof file, "%02d-%s%s.png", (int)i + 1, stop.screen, m.later > 0 ? "-later" : "");
            layouttest::ScreenLook look;
            look.name = stop.screen;
            if (m.later > 0)
                look.name += " later";
            look.over_another = *stop.under != 0;
            look.centred = m.centred;
            look.away = m.away;
            for (const layouttest::Drawn &d : Look(file, look))
                if (d.name == "Back" && m.later == 0)
                    backs.push_back({stop.screen, d.box});
        }
    }
    EXPECT_GE(backs.size(), 6u);
    layouttest::CheckSamePlace("Back", backs, &report_);

    // The notice of a mission that cannot be played, with each kind of reason the reader
    // and the judge of a level's battle give, over the campaign menu: every line of it
    // inside its box.
    const std::vector<std::string> notices = screentest::RefusedLevelNotices();
    EXPECT_GE(notices.size(), 5u) << "the reader's reasons were not reached";
    for (size_t i = 0; i < notices.size(); i++) {
        SCOPED_TRACE(notices[i]);
        const screentest::Stop stop = {"PopupOk", "PlayMenu", {{"text", notices[i].c_str()}}, "Ok|Text", nullptr};
        if (!Show(stop, true))
            continue;
        char file[96];
        snprintf(file, sizeof file, "50-PopupOk-level-notice-%02d.png", (int)i + 1);
        layouttest::ScreenLook look;
        look.name = "PopupOk saying \"" + notices[i] + "\"";
        look.over_another = true;
        Look(file, look);
    }

    // The news over the main menu, once its picture has settled and "Close" is in.
    sman.PopAllScreens();
    for (int i = 0; i < 100 && sman.stack.Count() > 0; i++)
        sman.Update(0.05f);
    Screen *menu = Find("MainMenu");
    ASSERT_NE(menu, nullptr);
    sman.PushScreen(menu, 0);
    SettleQuickly(25);
    ASSERT_NE(Find("TalvikNews"), nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowNews());
    SettleQuickly(60);
    ASSERT_STREQ(sman.PeekScreen(0)->name, "TalvikNews");
    layouttest::ScreenLook look;
    look.name = "TalvikNews";
    look.over_another = true;
    look.centred = {"NewsImage", "Close"};
    Look("40-TalvikNews.png", look);
    sman.PopAllScreens();
    news_man.Shutdown();

    Finish("the menus", report_, MenuExceptions());
}

INSTANTIATE_TEST_SUITE_P(Displays, ScreenLayout, ::testing::ValuesIn(layouttest::Displays()),
                         layouttest::DisplayName);

}  // namespace
