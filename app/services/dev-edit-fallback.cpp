// Developer edits that do not read (see dev-edit-fallback.h).
#include "app/services/dev-edit-fallback.h"

#include "app/services/filehelpers.h"
#include "app/services/player-registry.h"
#include "app/services/damaged-files.h"
#include "app/services/player-writer.h"
#include "nstring.h"
#include "orvex.h"
#include "ovrecords.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kDevEdits[] = "user://dev-edits/";
// The developer tools' edits, a tree of files in the player's folder.
const PlayerFile kDevEditsEntries("dev-edits/**");
const char kDamaged[] = "Developer edit '%s' %s (%s): kept aside as '%s', the shipped file is used instead.\n";
const char kNotAside[] = "Developer edit '%s' %s (%s) and could not be set aside: %s.\n";

}  // namespace

std::string OpenedFileName(const char *name)
{
    // The engine's opened file carries the static name it was found under along the search paths;
    // an empty name, or a file without one, falls back to the name asked for.
    ov_file_t *f = name && name[0] ? ov->OV_OpenFile(name, "rb") : nullptr;
    if (!f)
        return "";
    std::string opened = f->name ? f->name : name;
    ov->OV_CloseFile(f);
    return opened;
}

bool IsDevEditFile(const char *static_name)
{
    // Compares only the prefix's characters (sizeof minus one drops the terminating zero), so any
    // name under the edits folder matches; a null name is false.
    return static_name && strncmp(static_name, kDevEdits, sizeof kDevEdits - 1) == 0;
}

bool SetDamagedDevEditAside(const char *static_name, const char *why, const char *fault)
{
    why = why && why[0] ? why : "damaged";
    DamagedCopy copy = KeepDamagedCopy(static_name);
    // The edit is deleted only once its copy is kept, so it is never removed without a copy; a
    // failed delete takes its reason from the engine's last file error, a failed copy from the
    // copy's own reason.
    bool aside = copy.kept && DeletePlayerFile(static_name);
    std::string reason = copy.kept ? LastFileErrorText() : copy.reason;
    char line[1024];
    if (aside)
        snprintf(line, sizeof line, kDamaged, static_name, fault, why, copy.name.c_str());
    else
        snprintf(line, sizeof line, kNotAside, static_name, fault, why, reason.c_str());
    // The line goes through "%s" so that a '%' in a file name is not read as a format.
    ov->OV_PrintDebugf(2, "%s", line);
    ov->OV_Popupf(1, "%s", line);
    return aside;
}
