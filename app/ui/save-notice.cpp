// The player's notice of a failed save (see save-notice.h).
#include "app/ui/save-notice.h"

#include "app/services/filehelpers.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"

#include <string>

namespace {

const char kPopup[] = "PopupOk";

// A settled stack: nothing loading, no switch of screens under way (it would sweep the
// popup away before it is read), the top screen shown and staying.
bool ScreensSettled()
{
    if (!sman.all_screens_preloaded.load(std::memory_order_acquire) || sman.edit_mode)
        return false;
    // Looked up quietly: a set of screens without one of these (the tools' own) is no fault.
    for (const char *name : {"Loading", "Transition", "LoaderTransition"})
        if (Screen *screen = Screen::PeekScreen(name))
            if (sman.IsScreenInStack(screen))
                return false;
    Screen *top = sman.PeekScreen(0);
    return top && top->shown && !top->leaving;
}

}  // namespace

void ShowFailedSaveNotice()
{
    if (!ScreensSettled())
        return;
    Screen *popup = Screen::PeekScreen(kPopup);
    if (!popup || !popup->preloaded.load(std::memory_order_acquire) || sman.IsScreenInStack(popup))
        return;
    std::string text;
    if (!TakeFailedSaveNotice(&text))
        return;
    ov->OV_Printf("Telling the player: %s\n", text.c_str());
    sman.SendScreenMessage(nullptr, popup, "text", text.c_str());
    // It stays until the player closes it, whatever comes or goes beneath it.
    sman.PushNotice(popup);
}
