// The developer's tool screens and their registration (see level-editor-screens.h).
#include "tools/level-editor-screens.h"

#include "app/ui/screen-manager.h"
#include "tools/level-editor.h"
#include "tools/mission-analysis.h"
#include "tools/obstacle-editor.h"
#include "tools/screen-browser.h"
#include "tools/timeline-tools.h"

// Each entry wraps its getter in a lambda so that the reference-returning and pointer-returning
// getters share one Screen pointer signature.
const ToolScreen kToolScreens[] = {
    {"ScreenBrowser", [] { return (Screen *)&GetScreenBrowser(); }, false},
    {"Timeline", [] { return (Screen *)&GetTimelineScreen(); }, false},
    {"LevelEditor", [] { return (Screen *)GetLevelEditorScreen(); }, true},
    {"ObstacleEditor", [] { return (Screen *)GetObstacleEditorScreen(); }, true},
    {"AnalyzeMission", [] { return (Screen *)GetAnalyzeMissionScreen(); }, true},
};
const int kToolScreenCount = (int)(sizeof kToolScreens / sizeof kToolScreens[0]);

// Calling get is what registers a screen, so a non-developer run registers only the screen browser
// and the timeline.
void RegisterToolScreens(bool developer)
{
    for (const ToolScreen &tool : kToolScreens)
        if (developer || !tool.developer_only)
            tool.get();
}

// Ignores the developer flag and calls only the developer-only getters from the same table.
void RegisterEditorScreens()
{
    for (const ToolScreen &tool : kToolScreens)
        if (tool.developer_only)
            tool.get();
}

bool LeaveToolOnEscape(Screen &tool, const ov_event_t &event)
{
    // Any other event, or a tool not on the stack, returns false and leaves the event to the
    // caller.
    if (event.type != OV_EVENT_KEY_DOWN || event.key != OV_KEY_ESCAPE || !sman.IsScreenInStack(&tool))
        return false;
    sman.CloseScreen(&tool);  // as the Back's PopScreen () closes it
    return true;
}
