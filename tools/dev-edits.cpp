// Developer-tool file writes under "user://dev-edits/": a ".bak" of the old file, then
// the new file, each through the application's one writer (SaveFileReplacing).
#include "tools/dev-edits.h"

#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "orvex.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

const char kDevEditsFolder[] = "user://dev-edits/";

namespace {

// Creates every folder on the way to the file ("user://dev-edits", "user://dev-edits/ui").
void CreateFolders(const std::string &path)
{
    size_t start = path.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    for (size_t slash = path.find('/', start); slash != std::string::npos; slash = path.find('/', slash + 1))
        ov->OV_CreateDirectory(path.substr(0, slash).c_str());
}

bool IsAbsolute(const char *name)
{
    if (name[0] == '/' || name[0] == '\\')
        return true;
    if (isalpha((unsigned char)name[0]) && name[1] == ':')
        return true;
    return strstr(name, "://") != nullptr;
}

bool HasParentStep(const char *name)
{
    const char *p = name;
    while (*p) {
        size_t n = strcspn(p, "/\\");
        if (n == 2 && p[0] == '.' && p[1] == '.')
            return true;
        p += n;
        if (*p)
            p++;
    }
    return false;
}

}  // namespace

bool DevEditNameAllowed(const char *relative)
{
    if (!relative || !relative[0])
        return false;
    if (strlen(relative) >= kDevEditMaxName)
        return false;
    return !IsAbsolute(relative) && !HasParentStep(relative);
}

std::string DevEditPath(const char *relative)
{
    if (!DevEditNameAllowed(relative))
        return std::string();
    return std::string(kDevEditsFolder) + relative;
}

bool WriteDevEdit(const char *relative, const void *data, size_t size, const char *failure_format)
{
    std::string path = DevEditPath(relative);
    bool ok = !path.empty();
    if (ok) {
        CreateFolders(path);
        // The old file, when there is one, is kept as "<path>.bak" before it is replaced.
        long old_size = 0;
        char *old = ReadWholeFile(path.c_str(), &old_size);
        if (old) {
            ok = SaveFileReplacing((path + ".bak").c_str(), old, (size_t)old_size, false);
            free(old);
        }
    }
    if (ok)
        ok = SaveFileReplacing(path.c_str(), data, size, false);
    if (!ok && failure_format)
        ov->OV_Popupf(1, failure_format, path.empty() ? (relative ? relative : "") : path.c_str());
    return ok;
}
