// The developer's tool screens: the editors ("LevelEditor", "ObstacleEditor",
// "AnalyzeMission"), the screen browser ("ScreenBrowser") and the timeline ("Timeline"),
// registered by name so that the developer menu and the console can push them. The
// table below is the one list of them: the program registers from it, and the checks
// that walk every tool screen walk it.
#ifndef TOOLS_LEVEL_EDITOR_SCREENS_H
#define TOOLS_LEVEL_EDITOR_SCREENS_H

class Screen;
struct ov_event_t;

struct ToolScreen {
    const char *name;       // the screen's registered name
    Screen *(*get)();       // makes and registers it on its first call; the screen
    bool developer_only;    // its UI is developer content: registered in developer runs only
};
extern const ToolScreen kToolScreens[];
extern const int kToolScreenCount;

// Makes and registers the tool screens a run has: all of them in developer mode, else
// those that are not developer-only (once; later calls do nothing).
void RegisterToolScreens(bool developer);

// Makes and registers the developer-only ones (the three editors).
void RegisterEditorScreens();

// The way back of a tool whose hint says "Escape: leave": Escape closes the tool as its
// "Back" does. Whether the event was that key, the tool on the stack.
bool LeaveToolOnEscape(Screen &tool, const ov_event_t &event);

#endif
