/*
 * Gives the screen tests their shared set-up: the program directory copied in, the menu services
 * started with one new profile and stopped again, two draw hooks that clear to black first, a
 * lit-pixel count and a tap on the top screen. StartMenuServices and StopMenuServices bracket a
 * test, and TapOnTop leans on the caller's frame to pump the touches it injects.
 */
#include "tests/game/screens/shipped_screens_fixture.h"

#include "app/services/profiles.h"
#include "app/ui/screen-manager.h"
#include "core/ov_state.h"
#include "game/screens/flags.h"
#include "game/screens/loading.h"
#include "online/achievementman.h"
#include "online/leaderboards-manager.h"
#include "platform/headless.h"
#include "app/ui/ui-comps.h"
#include "tests/support/scratch_files.h"

#include <gtest/gtest.h>

#include <stdlib.h>

namespace screentest {

void CopyProgramDir(const std::string &program_dir)
{
    ASSERT_EQ(testsupport::CopyTree(program_dir, "app/native"), "");
}

Profile *StartMenuServices(const char *profile_name)
{
    RegisterProfileScriptFunctions();
    RegisterAchievementScriptFunctions();
    leaderboards_man.Initialize();
    flagmaster.initialised = false;
    flagmaster.Init();
    profile_man().Clear();
    Profile *p = profile_man().CreateNewProfile();
    if (p)
        p->SetName(profile_name);
    return p;
}

void StopMenuServices()
{
    leaderboards_man.Reset();
    if (ov)
        profile_man().Clear();
    flagmaster.ReleaseAll();
    FreeMenuBanner();
}

void DrawStackOnBlack(float dt)
{
    ov->OV_ClearScreen(0, 0, 0);
    sman.DrawScreens(dt);
}

void DrawLoadingOnBlack(float dt)
{
    ov->OV_ClearScreen(0, 0, 0);
    UpdateMenuBanner(dt);
    screen_loading.Draw(dt);
}

int LitPixels(const widgettest::Frame &f)
{
    int n = 0;
    for (int y = 0; y < f.h; y++)
        for (int x = 0; x < f.w; x++) {
            widgettest::Rgba p = f.At(x, y);
            // A pixel counts when its red, green and blue sum above 60: (20, 20, 21) sums to 61
            // and counts, (20, 20, 20) sums to 60 and does not.
            n += p[0] + p[1] + p[2] > 60;
        }
    return n;
}

void TapOnTop(const char *comp_name, const std::function<void()> &frame)
{
    Screen *top = sman.PeekScreen(0);
    ASSERT_NE(top, nullptr);
    UIComp *comp = top->GetComp(comp_name);
    ASSERT_NE(comp, nullptr) << comp_name << " on " << top->name;
    vec2_t c = comp->GetCenterPos();
    // The centre is cut to whole pixels, and each phase gets its own frame, so the press is pumped
    // before the release.
    ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Down, 0, (int)c.x, (int)c.y));
    frame();
    ASSERT_TRUE(ovdev::headless::inject_touch(ovdev::headless::TouchPhase::Up, 0, (int)c.x, (int)c.y));
    frame();
}

}  // namespace screentest
