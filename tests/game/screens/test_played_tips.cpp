// The shipped game played through the device layer, as a player meets its texts: the
// build's program directory copied whole, the real loader transition into the battle,
// every touch injected as the device reports it. Pictures go to the shots folder
// (played/) to be looked at.
// - Chapter 1, mission 6, where tactical mode opens: its tip two seconds in, with the
//   battle running under it, says what the pause button does; the player's first pause
//   brings the tip of the frozen battle, which the end of the pause completes.
// - How to play after an extra mission played early (Dune Survival, right after the
//   second mission): every page about what that mission opened says so.
// - The battle's buttons answer a tap: a drag that began on a trooper standing under
//   the developer's money button and ended on it draws the trooper's path and presses
//   nothing; a tap on the button still does.
// - Every text a screen shows (each screen of the tour, the failed-save notice in its
//   popup), as the components show it, is in the glossary's vocabulary.
#include "tests/game/screens/screen_tour_fixture.h"
#include "tests/game/shipped_texts.h"
#include "tests/support/headless_engine.h"

#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/services/featureman.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/save-notice.h"
#include "app/ui/transition.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-button.h"
#include "app/ui/widgets/ui-textbox.h"
#include "app/ui/widgets/ui-widget-frame.h"
#include "core/ov_state.h"
#include "game/entities/entity.h"
#include "game/entities/move-path.h"
#include "game/entities/stock.h"
#include "game/game-script.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "game/screens/battle-screen.h"
#include "game/screens/loader-transition.h"
#include "game/screens/shop.h"
#include "platform/headless.h"
#include "tests/app/ui/widget_fixture.h"

#include "nstring.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <set>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace hl = ovdev::headless;

class PlayedTips : public screentest::ScreenTourTest {
protected:
    void SetUp() override
    {
        ScreenTourTest::SetUp();
        if (HasFatalFailure())
            return;
        if (developer_run_) {
            // The engine's features of a developer run ("--developer" adds the feature),
            // read by the screens' components as they load.
            saved_features_ = ov_state.features ? ov_state.features : "";
            const std::string features =
                saved_features_.empty() ? "DEVELOPER_MODE" : saved_features_ + ",DEVELOPER_MODE";
            nStringFree(ov_state.features);
            ov_state.features = nStringDuplicate(features.c_str());
            feature_man.Initialize();
            prog.parms.developer_mode = 1;
        }
        RegisterBattleScreens();
        RegisterBattleScriptFunctions();
        ASSERT_TRUE(sman.PreloadScreen(&GetShopScreen()));
        ASSERT_NE(Find("PlayMenu"), nullptr);  // where leaving a battle goes
        for (Screen *s : {(Screen *)&screen_loader_transition, (Screen *)&screen_game, (Screen *)&screen_transition}) {
            s->preloaded.store(false);
            ASSERT_TRUE(Screen::PreLoadScreen(s)) << s->name;
        }
    }
    void TearDown() override
    {
        prog.parms.developer_mode = 0;
        if (developer_run_) {
            nStringFree(ov_state.features);
            ov_state.features = nStringDuplicate(saved_features_.c_str());
            feature_man.Initialize();
        }
        ScreenTourTest::TearDown();
    }
    bool developer_run_ = false;
    std::string saved_features_;

    static bool TopIs(const char *name)
    {
        Screen *top = sman.PeekScreen(0);
        return top && top->name && strcmp(top->name, name) == 0;
    }
    static std::string Current() { return game.tutorial_name ? game.tutorial_name : ""; }

    // A player who has won the first `won` missions of chapter 1 (five stars each, their
    // unlocks), has the extra missions of `extras` open and has read every tip but the
    // `unread` ones.
    void Player(int won, const std::vector<const char *> &extras, const std::set<std::string> &unread)
    {
        for (const char *category : {"missions", "features", "tutorials_completed", "chapters"})
            prof->RemoveCategory(category);
        prof->AddTag("chapters", "CHAPTER1");
        DMArray *chapter = dman().GetArray("missions.xml", "CHAPTER1");
        ASSERT_NE(chapter, nullptr);
        for (int i = 0; i <= won && i < chapter->GetSize(); i++) {
            const char *id = chapter->GetNode(i)->id;
            prof->AddTag("missions", id);
            if (i == won)
                break;
            prof->SetValue("missions", id, "rating", "5");
            prof->SetValue("missions", id, "times_played", "1");
            for (const std::string &u : shippedtexts::Split(chapter->GetNodeValue(i, "unlocks")))
                prof->AddTag("features", u.c_str());
        }
        for (const char *e : extras)
            prof->AddTag("features", e);
        for (const char *db : {"texts.xml", "powerups.xml"}) {
            DMArray *tips = dman().GetDatabase(db) ? dman().GetDatabase(db)->GetArray(0) : nullptr;
            ASSERT_NE(tips, nullptr) << db;
            for (int i = 0; i < tips->GetSize(); i++)
                if (!unread.count(tips->GetNode(i)->id))
                    prof->AddTag("tutorials_completed", tips->GetNode(i)->id);
        }
    }

    // Engine frames of 50 ms until the predicate holds; whether it did.
    template <typename Pred>
    bool FramesUntil(Pred pred, int frames = 600)
    {
        for (int i = 0; i < frames; i++) {
            if (pred())
                return true;
            OVI_Frame(50);
        }
        return pred();
    }

    void Touch(hl::TouchPhase phase, vec2_t at)
    {
        ASSERT_TRUE(hl::inject_touch(phase, 0, (int)lroundf(at.x), (int)lroundf(at.y)));
        PumpFrame();
    }
    void Tap(vec2_t at)
    {
        Touch(hl::TouchPhase::Down, at);
        Touch(hl::TouchPhase::Up, at);
    }
    vec2_t CentreOf(Screen *s, const char *comp)
    {
        UIComp *c = s->GetComp(comp);
        EXPECT_NE(c, nullptr) << comp;
        return c ? c->GetCenterPos() : vec2_t{0.0f, 0.0f};
    }

    // The mission through the loader transition: its briefing tapped, the battle shown.
    void EnterBattle(const std::string &chapter, const std::string &id)
    {
        sman.PopAllScreens();
        sman.SendScreenMessage(nullptr, &screen_loader_transition, "ENTER_BATTLE", (chapter + ":" + id).c_str());
        sman.SwitchScreen("LoaderTransition");
        ASSERT_TRUE(FramesUntil([] { return screen_loader_transition.waiting_for_tap || TopIs("Game"); }, 400));
        if (screen_loader_transition.waiting_for_tap)
            Tap(CentreOf(&screen_loader_transition, "panel"));
        ASSERT_TRUE(FramesUntil([] { return TopIs("Game") && screen_game.trans_phase >= 1.0f; }, 400));
        ASSERT_STREQ(game.parms.mission_id, id.c_str());
    }
    void LeaveBattle()
    {
        sman.SendScreenMessage(nullptr, &screen_loader_transition, "LEAVE_BATTLE", "");
        sman.SwitchScreen("LoaderTransition");
        FramesUntil([] { return TopIs("PlayMenu") || TopIs("MainMenu"); }, 200);
    }

    widgettest::Frame Shoot(const std::string &file)
    {
        DrawFrame();
        widgettest::Frame f = widgettest::ReadFrame();
        const std::string sized = std::to_string(device_width_) + "x" + std::to_string(device_height_) + "-" + file;
        EXPECT_TRUE(widgettest::SavePng(f, enginetest::ShotPath("played", sized))) << sized;
        return f;
    }

    // Tactics played to its first tips (the test below).
    void PlayMissionSix();

    ov_bitmap_t *PauseIcon()
    {
        UICompButton *b = dynamic_cast<UICompButton *>(screen_game.GetComp("PauseTime"));
        return b ? b->bm_icon : nullptr;
    }
};

// Chapter 1, mission 6 as a player meets it, every other tip read: two seconds in the
// tactical tip comes while the battle runs under it (not paused: the pause button shows
// its pause icon, the tip holds the battle and says how it goes on). A tap takes it
// away; the pause button then pauses, and the tip of the frozen battle comes with the
// pause (which holds the battle itself: the tip does not say "Tap to continue"), the
// play button goes on and completes it, and the next pause brings no tip.
void PlayedTips::PlayMissionSix()
{
    ASSERT_NO_FATAL_FAILURE(Player(5, {}, {"TACTICAL", "TACTICAL_2"}));
    ASSERT_NO_FATAL_FAILURE(EnterBattle("CHAPTER1", "MISSION1_6"));
    Scape *world = GetScape();
    ASSERT_TRUE(world && world->stock);
    UIComp *pause = screen_game.GetComp("PauseTime");
    ASSERT_NE(pause, nullptr);

    // The first tip, wholly shown.
    ASSERT_TRUE(FramesUntil([] { return Current() == "TACTICAL" && game.tutorial_alpha >= 1.0f; }))
        << "tip: " << Current() << ", clock " << game.game_clock;
    EXPECT_EQ(0, game.paused);
    EXPECT_TRUE(pause->IsVisible());
    EXPECT_EQ(PauseIcon(), world->stock->bm_pause_button);
    EXPECT_TRUE(game.TutorialFreezesBattle());
    Shoot("1_6-first-tip-battle-running.png");

    // Tapped away once it has been read; the battle runs on.
    ASSERT_TRUE(FramesUntil([] { return game.tutorial_time > 1.6f; }));
    Tap(vec2_t{0.5f * (float)device_width_, 0.75f * (float)device_height_});
    EXPECT_FALSE(game.tutorial_shown);
    EXPECT_TRUE(prof->TagExists("tutorials_completed", "TACTICAL"));
    EXPECT_EQ(0, game.paused);
    const uint32_t clock = game.game_clock;
    ASSERT_TRUE(FramesUntil([clock] { return game.game_clock > clock + 1000 && game.tutorial_name == nullptr; }));

    // The player's first pause: the tip of the frozen battle.
    Tap(pause->GetCenterPos());
    ASSERT_EQ(1, game.paused);
    EXPECT_EQ(PauseIcon(), world->stock->bm_play_button);
    EXPECT_EQ("TACTICAL_2", Current());
    ASSERT_TRUE(FramesUntil([] { return game.tutorial_alpha >= 1.0f; }, 100));
    EXPECT_EQ("TACTICAL_2", Current());
    EXPECT_FALSE(game.TutorialFreezesBattle());
    const uint32_t frozen = game.game_clock;
    Shoot("1_6-first-pause.png");
    EXPECT_EQ(frozen, game.game_clock);

    // Play goes on and completes it.
    Tap(pause->GetCenterPos());
    EXPECT_EQ(0, game.paused);
    EXPECT_TRUE(prof->TagExists("tutorials_completed", "TACTICAL_2"));
    EXPECT_FALSE(game.tutorial_shown);
    // The next pause brings no tip.
    ASSERT_TRUE(FramesUntil([] { return game.tutorial_name == nullptr; }, 100));
    Tap(pause->GetCenterPos());
    EXPECT_EQ(1, game.paused);
    EXPECT_EQ("", Current());
    Shoot("1_6-second-pause.png");
    Tap(pause->GetCenterPos());
    EXPECT_EQ(0, game.paused);
    LeaveBattle();
}

TEST_F(PlayedTips, MissionSixShowsATrueTacticalTipRunningAndPaused)
{
    PlayMissionSix();
}

// The same on the program's own device, 1024 x 600.
class PlayedTipsOnTheDevice : public PlayedTips {
protected:
    PlayedTipsOnTheDevice() { device_height_ = 600; }
};

TEST_F(PlayedTipsOnTheDevice, MissionSixShowsATrueTacticalTipRunningAndPaused)
{
    PlayMissionSix();
}

// A player who wins the first two missions with five stars each (ten campaign stars)
// and plays Dune Survival before the third: the extra mission opens what an extra
// mission opens (tactical mode, primary targets; the pause button shows in it). How to
// play, read after it page by page (each turned with a tap on "Next"), says of every
// page about what that mission opened that an extra mission opens it, and shows the
// page's text as the script has it.
TEST_F(PlayedTips, HowToPlayIsTrueAfterAnEarlyExtraMission)
{
    ASSERT_NO_FATAL_FAILURE(Player(2, {"DUNE_SURVIVAL"}, {}));
    std::set<std::string> before;
    for (int i = 0; i < prof->GetNumberOfValuesInCategory("features"); i++)
        before.insert(prof->GetValueNameByIndex("features", i));
    ASSERT_NO_FATAL_FAILURE(EnterBattle("EXTRAS", "DUNE_SURVIVAL"));
    ASSERT_TRUE(FramesUntil([] { return game.game_clock > 3000; }));
    std::set<std::string> opened;
    for (int i = 0; i < prof->GetNumberOfValuesInCategory("features"); i++)
        if (!before.count(prof->GetValueNameByIndex("features", i)))
            opened.insert(prof->GetValueNameByIndex("features", i));
    EXPECT_TRUE(opened.count("TACTICAL_MODE") && opened.count("PRIMARY_TARGET"));
    EXPECT_TRUE(screen_game.GetComp("PauseTime")->IsVisible());
    Shoot("dune-survival-after-1_2.png");
    LeaveBattle();

    const std::vector<shippedtexts::Thing> glossary = shippedtexts::ReadGlossary();
    const std::vector<shippedtexts::HelpPage> pages = shippedtexts::HelpPages();
    ASSERT_GE(pages.size(), 5u);
    const screentest::Stop *stop = nullptr;
    for (const screentest::Stop &s : screentest::TourStops())
        if (strcmp(s.screen, "Tutorial") == 0)
            stop = &s;
    ASSERT_NE(stop, nullptr);
    Screen *help = Show(*stop);
    ASSERT_NE(help, nullptr);
    UICompTextbox *text = dynamic_cast<UICompTextbox *>(help->GetComp("PageText"));
    ASSERT_NE(text, nullptr);
    int about_opened = 0;
    for (size_t p = 0; p < pages.size(); p++) {
        SCOPED_TRACE(pages[p].title);
        EXPECT_EQ(pages[p].text, text->GetText());
        Shoot("howto-after-an-extra-mission-" + std::to_string(p + 1) + ".png");
        for (const shippedtexts::Thing &t : glossary) {
            if (t.opened_by.empty() || !t.OpenAmong(opened) || !t.SpokenOfIn(pages[p].title + ". " + pages[p].text))
                continue;
            EXPECT_TRUE(shippedtexts::SpeaksOf(pages[p].text, "extra mission"))
                << "the page speaks of the " << t.name << ", which an extra mission opens: \"" << pages[p].text << "\"";
            about_opened++;
        }
        if (p + 1 < pages.size())
            Tap(CentreOf(help, "Next"));
    }
    EXPECT_GE(about_opened, 2);  // the targets and tactical mode
}

// The developer's money button of a developer run, with a trooper of the squad standing
// under it. A drag that begins on that trooper and ends on the button (moved further than
// a tap may) draws the trooper's path and adds no money; a drag from another trooper onto
// the button adds none either; a tap on the button adds its 10000.
class PlayedTipsDeveloper : public PlayedTips {
protected:
    PlayedTipsDeveloper() { developer_run_ = true; }
};

TEST_F(PlayedTipsDeveloper, ADragFromATrooperUnderTheMoneyButtonPressesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Player(5, {}, {}));
    ASSERT_NO_FATAL_FAILURE(EnterBattle("CHAPTER1", "MISSION1_6"));
    ASSERT_TRUE(FramesUntil([] { return game.living_troopers >= 2 && game.game_clock > 4000; }));
    game.invulnerable = 1;
    UIComp *button = screen_game.GetComp("CheatMoney");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsVisible()) << "the developer's button shows in a developer run";
    const vec2_t a = button->GetAlignedPos(), c = button->GetCenterPos();
    const float w = button->width;
    ASSERT_GT(0.6f * w, 16.0f) << "the button is wide enough for a drag across it";
    Entity *under = game.troopers[0], *other = game.troopers[1];
    ASSERT_TRUE(under && under->IsAlive() && other && other->IsAlive());

    struct Case {
        const char *what;
        bool from_under;  // from the trooper under the button, else from the other trooper
        int money;        // added
    } cases[] = {
        {"a drag across the button from the trooper under it", true, 0},
        {"a drag from another trooper onto the button", false, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The trooper under the button (world units) and the other one away from it.
        under->pos = vec2_t{(a.x + 0.8f * w) / sman.reference_scale_x, c.y / sman.reference_scale_y};
        other->pos = vec2_t{c.x / sman.reference_scale_x - 200.0f, c.y / sman.reference_scale_y + 150.0f};
        Entity *dragged = k.from_under ? under : other;
        const vec2_t from = {dragged->pos.x * sman.reference_scale_x, dragged->pos.y * sman.reference_scale_y};
        const vec2_t to = {a.x + 0.2f * w, c.y};
        const int money = game.money;
        Touch(hl::TouchPhase::Down, from);
        for (int i = 1; i <= 8; i++)
            Touch(hl::TouchPhase::Move,
                  vec2_t{from.x + (to.x - from.x) * i / 8.0f, from.y + (to.y - from.y) * i / 8.0f});
        Touch(hl::TouchPhase::Up, to);
        EXPECT_EQ(game.money, money + k.money);
        ASSERT_NE(dragged->path, nullptr) << "the drag drew no path";
        EXPECT_GT(dragged->path->length, 10.0f);
    }
    Shoot("money-button-after-drags.png");
    // A tap on it (the trooper still under it) is the button's.
    under->pos = vec2_t{c.x / sman.reference_scale_x, c.y / sman.reference_scale_y};
    const int money = game.money;
    Tap(c);
    EXPECT_EQ(game.money, money + 10000);
    game.invulnerable = 0;
    LeaveBattle();
}

}  // namespace

namespace {

// The texts the components showed, with the screen and component that showed them.
std::vector<std::pair<std::string, std::string>> *s_shown = nullptr;

void KeepShown(UIComp *comp, const char *text)
{
    const char *screen = comp->owner && comp->owner->GetName() ? comp->owner->GetName() : "";
    s_shown->push_back({std::string(screen) + "/" + (comp->name ? comp->name : ""), text});
}

// The texts drawn on the screen, with the tour's stop they were drawn at: every text
// the program draws goes through the engine's one text-drawing call, whatever record it
// was copied through on its way (a leaderboard's row, a card, a caption).
std::vector<std::pair<std::string, std::string>> *s_drawn = nullptr;
std::string s_drawn_at;
float (*s_draw_text)(ov_font_t *, float, float, const char *, ...) = nullptr;

float KeepDrawn(ov_font_t *font, float x, float y, const char *fmt, ...)
{
    char text[8192];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt ? fmt : "", args);
    va_end(args);
    if (s_drawn && text[0])
        s_drawn->push_back({s_drawn_at, text});
    return s_draw_text(font, x, y, "%s", text);
}

// Every text that reaches the screen passes one check: each word is known to the
// glossary (a thing's phrase, a name it must not go by, a plain word or a number),
// whatever code set it. The texts are taken where components show them and where any
// text is drawn. Every screen of the tour is shown (the leaderboards among them with a
// stored name too long to show) and the failed-save notice pops up the way the game
// raises it; an unknown word fails by screen, component or stop, text and word.
TEST_F(PlayedTips, EveryTextTheScreensShowIsKnownToTheGlossary)
{
    ASSERT_NO_FATAL_FAILURE(screentest::RegisterTourScreens());
    std::vector<std::pair<std::string, std::string>> shown, drawn;
    s_shown = &shown;
    uiwidget::SetShownTextWatcher(KeepShown);
    s_drawn = &drawn;
    s_draw_text = ov->OV_DrawTextf;
    ov->OV_DrawTextf = KeepDrawn;
    // The row of the score stored under a name too long to show: what it shows in the
    // name's place (the text drawn before its points).
    std::string long_name_row;
    for (const screentest::Stop &stop : screentest::TourStops()) {
        s_drawn_at = std::string("drawn at ") + stop.screen;
        const size_t before = drawn.size();
        Show(stop, true);
        if (!stop.messages.empty() && std::string(stop.screen) == "Leaderboards")
            for (size_t i = before + 1; i < drawn.size(); i++)
                if (drawn[i].second == "3900")
                    long_name_row = drawn[i - 1].second;
    }
    s_drawn_at = "drawn at the failed-save notice";
    // The notice of a failed save, raised by the writer and shown over the main menu.
    ResetFailedSaveNotice();
    FileFailure no_space;
    no_space.error = ENOSPC;
    ReportFailedSave("user://profiles.xml", no_space, FailedStep::Write);
    for (const screentest::Stop &stop : screentest::TourStops())
        if (std::string(stop.screen) == "MainMenu")
            Show(stop, true);
    sman.all_screens_preloaded.store(true);
    ShowFailedSaveNotice();
    SettleQuickly(40);
    uiwidget::SetShownTextWatcher(nullptr);
    ov->OV_DrawTextf = s_draw_text;
    s_drawn = nullptr;
    EXPECT_EQ(sman.PeekScreen(0), Find("PopupOk"));
    const std::string notice = SaveNoticeText("user://profiles.xml", no_space, FailedStep::Write);

    const std::vector<shippedtexts::Thing> glossary = shippedtexts::ReadGlossary();
    ASSERT_FALSE(HasFailure());
    std::set<std::string> plain;
    for (const std::string &w : shippedtexts::ReadPlainWords())
        plain.insert(w);
    bool notice_shown = false;
    std::set<std::string> told;
    // What the player or the system wrote is no word of ours: the profile's name, the
    // file's name and the system's reason the notice quotes.
    const std::vector<std::string> data = {prof->GetName().Get() ? prof->GetName().Get() : "", "profiles.xml", strerror(ENOSPC)};
    EXPECT_GT(drawn.size(), shown.size() / 2);
    shown.insert(shown.end(), drawn.begin(), drawn.end());
    for (const auto &s : shown) {
        notice_shown = notice_shown || s.second == notice;
        std::string text = s.second;
        for (const std::string &d : data)
            for (size_t at; !d.empty() && (at = text.find(d)) != std::string::npos;)
                text.replace(at, d.size(), " ");
        // A file's name a notice quotes (a mission's level file) is no word of ours either.
        text = std::regex_replace(text, std::regex("[A-Za-z0-9_/.-]+\\.xml"), " ");
        for (const std::string &w : shippedtexts::UnknownWords(text, glossary, plain))
            if (told.insert(s.first + s.second + w).second)
                ADD_FAILURE() << s.first << ": the word \"" << w << "\" of \"" << s.second
                              << "\" is not in the glossary (glossary.xml or plain-words.txt)";
    }
    EXPECT_TRUE(notice_shown) << notice;
    EXPECT_GT(shown.size(), 100u);
    EXPECT_FALSE(long_name_row.empty()) << "the leaderboard with a stored name too long to show drew no row for it";
    EXPECT_EQ(long_name_row.find("Eastern"), std::string::npos) << long_name_row;

    // The notice's other words, by what failed and what stands in the way: each reason's
    // advice and each kind of thing named in the way.
    const struct {
        int error;
        const char *in_the_way;
        FileKind what;
        FailedStep step;
        bool unsearchable;
    } kFailures[] = {
        {EISDIR, "user://profiles.xml.tmp", FileKind::Folder, FailedStep::Write, false},
        {EINVAL, "user://profiles.xml", FileKind::Pipe, FailedStep::KeepAside, false},
        {EINVAL, "user://profiles.xml", FileKind::Device, FailedStep::Write, false},
        {ELOOP, "user://profiles.xml.tmp", FileKind::Link, FailedStep::Write, false},
        {EINVAL, "user://profiles.xml.tmp", FileKind::Socket, FailedStep::Delete, false},
        {ENOTDIR, "user://profiles", FileKind::File, FailedStep::Folder, false},
        {EACCES, "", FileKind::Unknown, FailedStep::Write, false},
        {EFBIG, "", FileKind::Unknown, FailedStep::KeepAside, false},
        {EIO, "", FileKind::Unknown, FailedStep::Write, false},
        {EPROTO, "", FileKind::Unknown, FailedStep::Write, false},
        {EACCES, "user://profiles", FileKind::Folder, FailedStep::Write, true},
    };
    for (const auto &f : kFailures) {
        FileFailure why;
        why.error = f.error;
        why.in_the_way = f.in_the_way;
        why.what = f.what;
        why.unsearchable = f.unsearchable;
        // The kind of what is in the way is the file system's word ("a named pipe"), as
        // its reason is: no thing of the game.
        std::string text = SaveNoticeText("user://profiles.xml", why, f.step);
        for (const std::string &d : {std::string("profiles.xml.tmp"), std::string("profiles.xml"),
                                     std::string("profiles"), std::string(strerror(f.error)),
                                     std::string(KindWords(f.what))})
            for (size_t at; (at = text.find(d)) != std::string::npos;)
                text.replace(at, d.size(), " ");
        for (const std::string &w : shippedtexts::UnknownWords(text, glossary, plain))
            ADD_FAILURE() << "the word \"" << w << "\" of the notice \"" << SaveNoticeText("user://profiles.xml", why, f.step)
                          << "\" is not in the glossary (glossary.xml or plain-words.txt)";
    }
}

}  // namespace
