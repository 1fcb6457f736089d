// The program directory's list of its files' sizes. The build writes it beside them
// (res://file-sizes.txt, one "<bytes> <name>" a line, the name relative to res://). A
// file of the program directory opened for reading whose size is not the listed one is
// cut short (or replaced) and is refused at the open, so that no reader uses a part of
// it as if it were the whole: a script cut at the end of a statement still compiles, and
// music cut at the end of a frame still plays. Data (XML), PNG and JPEG pictures and WAV
// sounds are judged by their own structure instead, which tells their end whatever
// their size: a replaced one of another size is used when it reads whole. A name the
// list does not hold, or a program directory without the list, is not judged by size
// (the readers' own checks still apply); a list that is there but cannot be read is said.
#include "core/fs/fs.h"
#include "core/file-numbers.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "ovrecords.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <map>
#include <mutex>
#include <string>

namespace {

const char kSizesName[] = "res://file-sizes.txt";
const char kProgramPrefix[] = "res://";
// The endings of the files whose readers tell a cut from the file itself.
const char *const kSelfEnding[] = {".xml", ".png", ".jpg", ".jpeg", ".wav"};

bool EndsItself(const char *name)
{
    const size_t length = strlen(name);
    for (const char *ending : kSelfEnding) {
        const size_t size = strlen(ending);
        if (length > size && strcasecmp(name + length - size, ending) == 0)
            return true;
    }
    return false;
}

struct ProgramSizes {
    std::mutex lock;
    bool loaded = false;
    bool present = false;
    std::map<std::string, long> sizes;  // by name relative to res://
    std::string names;                  // the listed names, one a line, in the list's order
};

ProgramSizes &Sizes()
{
    static ProgramSizes sizes;
    return sizes;
}

// The list's text, whole; false when it is not there or does not read whole (said,
// unless it is simply absent).
bool ReadList(std::string *text)
{
    ov_file_t *f = OVFS_OpenFile(kSizesName, "rb");
    if (!f) {
        if (OVFS_GetFileError() != ENOENT)
            OV_PrintDebugf(OV_WARNING, "The program directory's list of sizes '%s' cannot be read: %s.\n", kSizesName,
                           OVFS_FileErrorText());
        return false;
    }
    text->resize(f->size > 0 ? (size_t)f->size : 0);
    const unsigned got = text->empty() ? 0 : OVFS_ReadFile(&(*text)[0], (unsigned)text->size(), f);
    OVFS_CloseFile(f);
    if (got != text->size()) {
        OV_PrintDebugf(OV_WARNING, "The program directory's list of sizes '%s' does not read whole.\n", kSizesName);
        return false;
    }
    return true;
}

void LoadSizes(ProgramSizes &s)
{
    s.loaded = true;
    std::string text;
    if (!ReadList(&text))
        return;
    s.present = true;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (line.empty())
            continue;
        if (space == std::string::npos || space + 1 >= line.size()) {
            OV_PrintDebugf(OV_WARNING, "The program directory's list of sizes '%s' has a line without a name: '%s'.\n",
                           kSizesName, line.c_str());
            continue;
        }
        const std::string name = line.substr(space + 1);
        const std::string digits = line.substr(0, space);
        const int size = OVI_ReadFileInt(kSizesName, name.c_str(), digits.c_str(), 0, INT_MAX, NTEXT_WHOLE_TEXT);
        if (s.sizes.emplace(name, size).second)
            s.names += name + "\n";
    }
}

}  // namespace

void OVFS_ForgetProgramFileSizes(void)
{
    ProgramSizes &s = Sizes();
    std::lock_guard<std::mutex> hold(s.lock);
    s.loaded = false;
    s.present = false;
    s.sizes.clear();
    s.names.clear();
}

bool OVFS_ProgramFileSizeFits(const char *name, long size)
{
    long listed = 0;
    if (!name || EndsItself(name) || !OVFS_ProgramFileListedSize(name, &listed) || listed == size)
        return true;
    char reason[256];
    snprintf(reason, sizeof reason, "it is %ld bytes long, not the %ld bytes the program directory's list of sizes, %s, gives",
             size, listed, kSizesName);
    OVFS_SetFileErrorReason(EBADMSG, reason);
    OV_PrintDebugf(OV_ERROR, "'%s' is refused: %s.\n", name, reason);
    return false;
}

bool OVFS_ProgramFileNames(std::string *names)
{
    ProgramSizes &s = Sizes();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.loaded)
        LoadSizes(s);
    *names = s.names;
    return s.present;
}

bool OVFS_ProgramFileListedSize(const char *name, long *size)
{
    const size_t prefix = sizeof kProgramPrefix - 1;
    if (!name || strncmp(name, kProgramPrefix, prefix) != 0)
        return false;
    ProgramSizes &s = Sizes();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.loaded)
        LoadSizes(s);
    auto found = s.sizes.find(name + prefix);
    if (found == s.sizes.end())
        return false;
    *size = found->second;
    return true;
}
