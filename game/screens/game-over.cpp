// "GameOver": the score page slides in and counts up, then the troopers' page follows
// (see game-over.h). The screen's timer is the animation clock; it only runs once the
// screen's fade is complete, five times as fast after a tap.
#include "game/screens/game-over.h"

#include "app/services/audioman.h"
#include "app/services/dataman.h"
#include "app/services/featureman.h"
#include "app/services/key-state.h"
#include "app/services/localization.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/services/random.h"
#include "app/services/small-maths.h"
#include "app/ui/partfx.h"
#include "app/ui/parts.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-touchgrid.h"
#include "game/entities/stock.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "online/leaderboards-manager.h"
#include "game/missions.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Each frame the key is held in developer mode, Reset runs again and puts the timer back to 4 and
// the page back to -1, so the animation restarts from the hidden panels once the key is let go.
const char kResetKey = 'R';  // developer replay of the animation while held

// A component the UI script does not have is skipped; both offsets are set together.
void SetOffset(Screen *screen, const char *name, float x, float y)
{
    if (UIComp *comp = screen->GetComp(name)) {
        comp->position_offset_x = x;
        comp->position_offset_y = y;
    }
}

// One entry of "ranks.xml" "game_over_texts", chosen by AppRandom() modulo the array size and then
// localized; the empty string when the array is missing or empty, or when the chosen entry has no
// "text".
const char *RandomGameOverText()
{
    DMArray *texts = dman().GetArray("ranks.xml", "game_over_texts");
    if (!texts || texts->GetSize() <= 0)
        return "";
    const char *text = texts->GetNodeValue(AppRandom() % texts->GetSize(), "text");
    return text ? loc_man().Localize(text) : "";
}

// UpdateStats calls this every frame. The visibility check means the highlight effect spawns only
// on the frame the award first becomes visible, and hiding always applies. The effect is skipped
// when there is no world or no stock.
void ShowAward(Screen *screen, const char *name, bool show)
{
    UIComp *comp = screen->GetComp(name);
    if (!comp)
        return;
    if (!show) {
        sman.SetVisible(comp, false);
        return;
    }
    if (comp->visible)
        return;
    sman.SetVisible(comp, true);
    Scape *world = scape.load();
    fx_t *fx = world && world->stock ? world->stock->fx_hilight_rank : nullptr;
    if (fx)
        pbman.SpawnFX(&pman, fx, comp->GetStaticPos(), 0.0f, 0.0f);
}

}  // namespace

// Built on the first call and kept for the rest of the run.
ScreenGameOver *GetGameOverScreen()
{
    static ScreenGameOver *screen = new ScreenGameOver();
    return screen;
}

ScreenGameOver::ScreenGameOver() : Screen("GameOver") { SetTitle("Last Stand Over"); }

// Unload runs before the load, so a repeated preload releases the earlier sound instead of holding
// two. The result is true even when the sound fails to load; page_sound is then null and page
// turns play nothing.
bool ScreenGameOver::PreLoad()
{
    LoadUI("ui/game-over.lua");
    // Preloaded again after a reload: the sound is taken once.
    Unload();
    page_sound = ov->OV_LoadSound("sfx/baseboom");
    return true;
}

void ScreenGameOver::Unload()
{
    if (page_sound)
        ov->OV_ReleaseSound(page_sound);
    page_sound = nullptr;
}

void ScreenGameOver::Draw(float)
{
    DrawUI();
}

// A timer of 4 is beyond page -1's length of 3, so the first Update that finds the "TF" grid moves
// to page 0 and restarts the timer at 0.
void ScreenGameOver::Reset()
{
    timer = 4.0;
    tapped = false;
    new_high_score = false;
    page = -1;
    // The game state has just submitted the score under the mission id.
    const char *mission_id = game.parms.mission_id;
    LeaderboardScore best = leaderboards_man.GetPersonalBestScore(mission_id);
    const int limit = RankLimit(mission_id, -1);
    if (UIComp *result = GetComp("Result")) {
        // A new high score needs the score to be at least the personal best and above the rank
        // limit. For example, with best 1000 and limit 500, a score of 1000 counts as new and a
        // score of 999 does not.
        if (game.score < best.points || game.score <= limit) {
            sman.SetText(result, "%s", RandomGameOverText());
        } else {
            new_high_score = true;
            sman.SetText(result, "%s", loc_man().Localize("New Highscore!"));
        }
    } else {
        new_high_score = !(game.score < best.points || game.score <= limit);
    }
    const bool few = game.troopers.Count() < 5;
    sman.SetVisible(GetComp("custom_gfx_3"), few);
    sman.SetVisible(GetComp("custom_gfx_4"), few);
    const bool keys = !feature_man.ProductFeatureExists("TOUCH_SCREEN");
    sman.SetVisible(GetComp("Left"), keys);
    sman.SetVisible(GetComp("Right"), keys);
    // The grid starts on its last step, with its offset snapped to the target so it does not
    // scroll there.
    if (UICompTouchGrid *grid = dynamic_cast<UICompTouchGrid *>(GetComp("TF"))) {
        grid->axis_x.Select(grid->axis_x.num_steps - 1);
        grid->axis_x.current_offset = grid->axis_x.target_offset;
    }
}

// Nothing is written without a profile, and nothing is saved here; Enter and PassedBy save the
// profiles right after.
void RecordLostBattle()
{
    if (prof) {
        prof->SetValue("current_game", "previous_mission", "value", game.parms.mission_id);
        prof->SetValue("current_game", "previous_chapter", "value", game.parms.chapter_id);
    }
}

// The "LEAVE_BATTLE" message is sent to the transition screen before switching to it.
void LeaveBattleForMenus(Screen *from)
{
    sman.SendScreenMessage(from, Screen::PeekScreen("LoaderTransition"), "LEAVE_BATTLE", "");
    sman.SwitchScreen("LoaderTransition");
}

void ScreenGameOver::TakenAway()
{
    LeaveBattleForMenus(this);
}

// Does what Enter records (profile, save, analytics event), without filling any UI.
void ScreenGameOver::PassedBy()
{
    RecordLostBattle();
    profile_man().SaveProfiles();
    LogLevelStats("SURVIVAL_OVER");
    LeaveBattleForMenus(this);
}

// Reset comes first so that new_high_score and the page state are ready before the texts are sent.
// RecordLostBattle comes before SaveProfiles so the saved profile holds this mission.
void ScreenGameOver::Enter()
{
    Reset();
    const char *mission_id = game.parms.mission_id;
    const char *chapter_id = game.parms.chapter_id;
    RecordLostBattle();
    sman.SendScreenMessage(this, this, "MissionId", mission_id);
    sman.SendScreenMessage(this, this, "ChapterId", chapter_id);
    profile_man().SaveProfiles();
    const char *name = GetMissionName(mission_id);
    sman.SendScreenMessage(this, this, "Level", name ? name : "");
    char score[32];
    snprintf(score, sizeof score, "%d", (int)game.score);
    sman.SendScreenMessage(this, this, "Score", score);
    UpdateTrooperImages(this);
    LogLevelStats("SURVIVAL_OVER");
}

// The score is scaled in double, so large scores keep their precision. The award appears only at
// full progress.
void ScreenGameOver::UpdateStats(float progress)
{
    progress = Clamp01(progress);
    if (UIComp *time = GetComp("timespent_value"))
        sman.SetText(time, "%s", loc_man().LocalizeTime((uint32_t)((double)game.game_clock * progress)));
    ShowAliensKilled(this, progress);
    if (UIComp *wave = GetComp("Wave"))
        sman.SetText(wave, "%d", SaturatedInt((float)game.wave_number * progress));
    if (UIComp *score = GetComp("Score"))
        sman.SetText(score, "%d", SaturatedInt((double)game.score * progress));
    const bool award = progress >= 1.0f && new_high_score;
    ShowAward(this, "HiScoreAward", award);
    ShowAward(this, "facebook", award && feature_man.ProductFeatureExists("FACEBOOK"));
}

void ScreenGameOver::Update(float dt)
{
    // Only runs while this screen is on top.
    if (sman.PeekScreen(0) != this)
        return;
    if (prog.parms.developer_mode && LetterHeld(kResetKey))
        Reset();
    const float target = leaving ? 0.0f : 1.0f;
    if (fabsf(trans_phase - target) <= 0.000001f)
        timer += tapped ? 5.0 * dt : (double)dt;

    const float t = (float)timer;
    // The panels slide in over the first 0.5 s: slide is -1.05 at t = 0, -0.7875 at t = 0.25, and
    // 0 from t = 0.5. The counting runs from 0.85 s to 2.65 s, so b = 0.5 at t = 1.75.
    const float a = Clamp01(2.0f * t);
    const float b = Clamp01((t - 0.85f) / 1.8f);
    const float slide = -1.05f * (1.0f - a * a);
    // Page 0 lasts 3 s, or 4 s with a new high score, which leaves the award up for about 1.35 s
    // before the page turns. Page 1 never turns, because the turn requires page < 1.
    float length = 3.0f;
    if (page < 0) {
        SetOffset(this, "Page1", 0.0f, -2.0f);
        SetOffset(this, "Page2", 0.0f, -2.0f);
        SetOffset(this, "ButtonGroup", 0.0f, -2.0f);
        SetOffset(this, "ButtonGroup2", 0.0f, -2.0f);
        UpdateStats(0.0f);
    } else if (page == 0) {
        SetOffset(this, "Page1", 0.0f, slide);
        SetOffset(this, "InfoBox", 0.0f, slide);
        SetOffset(this, "ScoreBox", 0.0f, slide);
        SetOffset(this, "RankBox", 0.0f, slide);
        UpdateStats(b);
        length = new_high_score ? 4.0f : 3.0f;
    } else {
        SetOffset(this, "Page2", 0.0f, slide);
        SetOffset(this, "troopers", 0.0f, slide);
        // The buttons drop from offset 2 to 0 along a quadratic and land at b = 0.5. The trooper
        // counters get time 3b and finish their 2 s at b = 2/3, which is t = 2.05.
        const float e = Clamp01(2.0f * b);
        SetOffset(this, "ButtonGroup", 0.0f, 2.0f * (1.0f - e) * (1.0f - e));
        SetOffset(this, "ButtonGroup2", 0.0f, 2.0f * (1.0f - e) * (1.0f - e));
        UpdateTrooperStats(this, 3.0f * b);
    }
    UICompTouchGrid *grid = dynamic_cast<UICompTouchGrid *>(GetComp("TF"));
    // Without the "TF" grid the page never changes and stays at -1.
    if (t >= length && page < 1 && grid) {
        page++;
        if (page_sound)
            aman.PlaySound(page_sound, 1.0f, 0.0f, 1.0f + 0.1f * (float)page);
        timer = 0.0;
        grid->axis_x.Select(page);
    }
}

// Any button-down makes the timer run five times as fast for the rest of this entry, until Reset
// clears it. Other events are left unconsumed.
int ScreenGameOver::ProcessEvent(ov_event_t *event)
{
    if (event && event->type == OV_EVENT_BUTTON_DOWN) {
        tapped = true;
        return 1;
    }
    return 0;
}
