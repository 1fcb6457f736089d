// The start's notice of the screens whose scripts cannot be used, and the same notice of a
// set built later (see ScreenMan::TellScreensNotWhole).
#include "app/services/dev-edit-fallback.h"
#include "app/services/player-writer.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/uiset.h"

#include <set>
#include <string>
#include <vector>

namespace {

// The most the notice says, in characters: the notice's box (ui/popup-ok.lua) grows to
// about twenty lines of its body font, some forty-five characters each, a line breaking
// at a word; this many take about fourteen (drawn at 1024 x 600).
const size_t kNoticeRoom = 600;

const char kLayouts[] = "the layouts every screen shares";

std::string Known(const UISet *set)
{
    return set->owner ? set->owner->Title() : kLayouts;
}

// "'Options' (its script ui/options.lua cannot be used: it is not there)"
std::string Entry(const UISet *set)
{
    return "'" + Known(set) + "' (its script " + set->BrokenScript() + " " + set->broken + ")";
}

}  // namespace

std::string ScreenMan::ScriptsFix(const std::vector<const UISet *> &sets)
{
    // Counted by script: screens sharing one script have one script to mend.
    std::set<std::string> edits, shipped_scripts;
    for (const UISet *set : sets)
        (IsDevEditFile(set->BrokenScript()) ? edits : shipped_scripts).insert(set->BrokenScript());
    const size_t shipped = shipped_scripts.size();
    std::string fix;
    if (shipped)
        fix = shipped == 1 ? "Restore the game's files, or put back the shipped script"
                           : "Restore the game's files, or put back the shipped scripts";
    if (!edits.empty())
        fix += std::string(shipped ? "; mend" : "Mend") +
               (edits.size() == 1 ? " the developer edit, or remove it to use the shipped script"
                           : " the developer edits, or remove them to use the shipped scripts");
    return fix + ".";
}

std::string ScreenMan::ScreensNotWholeNotice(const std::vector<const UISet *> &sets)
{
    if (sets.empty())
        return "";
    const std::string tail = ". " + ScriptsFix(sets);
    if (sets.size() == 1)
        return "A screen of the game cannot be shown: " + Entry(sets[0]) + tail;
    // Each screen named whole, its script and why, while the notice has room; the rest
    // counted, the log naming each. The first is always named.
    const std::string head = std::to_string(sets.size()) + " screens of the game cannot be shown: ";
    std::string named = Entry(sets[0]);
    size_t count = 1;
    for (; count < sets.size(); count++) {
        const std::string more = named + "; " + Entry(sets[count]);
        const size_t left = sets.size() - count - 1;
        const std::string rest = left ? "; and " + std::to_string(left) + " more (the log names each and why)" : "";
        if (head.size() + more.size() + rest.size() + tail.size() > kNoticeRoom)
            break;
        named = more;
    }
    if (count < sets.size())
        named += "; and " + std::to_string(sets.size() - count) + " more (the log names each and why)";
    return head + named + tail;
}

namespace {

// Each set said in the log, then all of them to the player in one notice.
void TellNotWhole(const std::vector<const UISet *> &sets)
{
    for (const UISet *set : sets)
        ov->OV_Printf("ScreenMan: %s%s%s cannot be shown whole: its script %s %s.\n", set->owner ? "the screen '" : "",
                      set->owner ? set->owner->name : kLayouts, set->owner ? "'" : "", set->BrokenScript(), set->broken.c_str());
    if (!sets.empty())
        RaisePlayerNotice(ScreenMan::ScreensNotWholeNotice(sets));
}

}  // namespace

void ScreenMan::TellScreensNotWhole()
{
    if (screens_not_whole_told)
        return;
    screens_not_whole_told = true;
    std::vector<const UISet *> sets;
    if (templates && !templates->broken.empty())
        sets.push_back(templates);
    for (int i = 0; Screen *screen = Screen::GetScreenByIndex(i); i++)
        if (screen->ui && screen->ui->owner == screen && !screen->ui->broken.empty())
            sets.push_back(screen->ui);
    TellNotWhole(sets);
}

void ScreenMan::TellSetNotWhole(const UISet *set)
{
    // Before the start's notice the start tells it with the others.
    if (screens_not_whole_told)
        TellNotWhole({set});
}

