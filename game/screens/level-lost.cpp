// "LevelLost": the lost mission's troopers counted up after 2.5 s (see game-over.h).
#include "game/screens/game-over.h"

#include "app/services/profiles.h"
#include "app/ui/screen-manager.h"
#include "game/gamestate.h"
#include "ovrecords.h"

namespace {

// The count starts 2.5 s in and shows the totals 2 s later (UpdateTrooperStats at 2).
const double kCountStart = 2.5;
const double kCountedUp = kCountStart + 2.0;

}  // namespace

ScreenLevelLost *GetLevelLostScreen()
{
    static ScreenLevelLost *screen = new ScreenLevelLost();
    return screen;
}

ScreenLevelLost::ScreenLevelLost() : Screen("LevelLost") { SetTitle("Mission Failed"); }

bool ScreenLevelLost::PreLoad()
{
    LoadUI("ui/level-lost.lua");
    return true;
}

void ScreenLevelLost::Draw(float)
{
    DrawUI();
}

void ScreenLevelLost::TakenAway()
{
    LeaveBattleForMenus(this);
}

void ScreenLevelLost::PassedBy()
{
    RecordLostBattle();
    profile_man().SaveProfiles();
    LogLevelStats("LEVEL_LOST");
    LeaveBattleForMenus(this);
}

void ScreenLevelLost::Enter()
{
    RecordLostBattle();
    profile_man().SaveProfiles();
    UpdateTrooperImages(this);
    LogLevelStats("LEVEL_LOST");
    tapped = false;
    timer = 0.0;
}

void ScreenLevelLost::Update(float dt)
{
    const double before = timer;
    timer += tapped ? 5.0 * dt : (double)dt;
    if (timer > kCountStart)
        UpdateTrooperStats(this, (float)(timer - kCountStart));
    // The numbers stand at their totals 2 s into the count: told once, so that whoever
    // reads the cards (a script, a test) waits on it.
    if (before < kCountedUp && timer >= kCountedUp)
        ov->OV_Printf("LevelLost: the squad's numbers are counted up.\n");
}

int ScreenLevelLost::ProcessEvent(ov_event_t *event)
{
    if (event && event->type == OV_EVENT_BUTTON_DOWN) {
        tapped = true;
        return 1;
    }
    return 0;
}
