// The player's notice of a failed save (see save-notice.h).
#include "app/ui/save-notice.h"

#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "orvex.h"

#include <string>

namespace {

const char kPopup[] = "PopupOk";

// A settled stack: nothing loading, the top screen shown and staying. Once shown the
// notice stays above whatever comes or goes beneath it (PushNotice), a switch of screens
// under way included.
bool ScreensSettled()
{
    if (!sman.all_screens_preloaded.load(std::memory_order_acquire) || sman.edit_mode)
        return false;
    if (sman.IsScreenInStack("Loading"))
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
    if (!TakeFailedSaveNotice(&text)) {
        // A file of the install that a loader refused: told as a damaged install is.
        const char *refused = ov->OV_CallExtension("TakeRefusedFile", nullptr);
        if (!refused || !*refused)
            return;
        text = std::string("The game's files are damaged: ") + refused + ". Restore the game's files.";
    }
    ov->OV_Printf("Telling the player: %s\n", text.c_str());
    sman.SendScreenMessage(nullptr, popup, "text", text.c_str());
    // It stays until the player closes it, whatever comes or goes beneath it.
    sman.PushNotice(popup);
    // Its own screen refused (the run ends as a damaged install's): what it was to say is
    // not lost, it reaches standard error.
    if (!sman.IsScreenInStack(popup))
        ov->OV_CallExtension("Tell", ("Orvex could not tell the player: " + text + "\n").c_str());
}
