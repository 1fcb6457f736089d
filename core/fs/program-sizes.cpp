// The program directory's list of its files' sizes. The build writes it beside them
// (res://file-sizes.txt, one "<bytes> <name>" a line, the name relative to res://). A
// file of the program directory opened for reading whose size is not the listed one is
// cut short (or replaced) and is refused at the open, so that no reader uses a part of
// it as if it were the whole: a script cut at the end of a statement still compiles, and
// music cut at the end of a frame still plays. Data (XML), PNG and JPEG pictures and WAV
// sounds are judged by their own structure instead, which tells their end whatever
// their size: a replaced one of another size is used when it reads whole. A name the
// list does not hold, or a program directory without the list, is not judged by size
// (the readers' own checks still apply); a list that is there but cannot be read is said,
// and so is a line of it that gives no size, or a second line for a file (the list is
// blamed, its file not judged).
// A refusal names the list's line to change for a file replaced on purpose. Lines may
// end in CR LF, as a list edited on another system does.
#include "core/fs/fs.h"
#include "ntextnumber.h"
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
#include <set>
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

// A listed size and the number of the list's line that gives it (from 1).
struct ListedSize {
    long size;
    int line;
};

struct ProgramSizes {
    std::mutex lock;
    bool loaded = false;
    bool present = false;
    std::map<std::string, ListedSize> sizes;  // by name relative to res://
    std::string names;                  // the listed names, one a line, in the list's order
    // The refusals said, "<name> <size>": a file refused again at the size it was refused
    // at (a reader's second look, a reload) is the same failure, said once.
    std::set<std::string> said;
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
    int number = 0;
    std::map<std::string, int> first_line;  // each name's first line, whatever it gives
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        number++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t space = line.find(' ');
        if (line.empty())
            continue;
        if (space == std::string::npos || space + 1 >= line.size()) {
            OV_PrintDebugf(OV_WARNING,
                           "The program directory's list of sizes '%s' has a line without a name, line %d: '%s'.\n",
                           kSizesName, number, line.c_str());
            continue;
        }
        const std::string name = line.substr(space + 1);
        const std::string digits = line.substr(0, space);
        const auto first = first_line.emplace(name, number);
        if (!first.second) {
            // Two lines for one file: which is meant is not known, so the list is blamed
            // and the file is not judged by its size.
            OV_PrintDebugf(OV_WARNING,
                           "The program directory's list of sizes '%s' names '%s' again on line %d (first on line "
                           "%d): '%s' is not judged by its size.\n",
                           kSizesName, name.c_str(), number, first.first->second, name.c_str());
            s.sizes.erase(name);
            continue;
        }
        int size = 0;
        const nTextNumberStatus status = nTextReadInt(digits.c_str(), &size, 0, INT_MAX, NTEXT_WHOLE_TEXT);
        if (status != NTEXT_NUMBER) {
            // The list is wrong, not the file: it is not judged by a size the list does not give.
            OV_PrintDebugf(OV_WARNING,
                           "The program directory's list of sizes '%s' line %d gives no size of '%s': '%s' is %s. "
                           "'%s' is not judged by its size.\n",
                           kSizesName, number, name.c_str(), digits.c_str(), nTextNumberProblem(status),
                           name.c_str());
            continue;
        }
        if (s.sizes.emplace(name, ListedSize{size, number}).second)
            s.names += name + "\n";
    }
}

// The listed size of a name of the program directory and its line; false when the list
// does not hold it.
bool FindListed(const char *name, ListedSize *listed)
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
    *listed = found->second;
    return true;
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
    s.said.clear();
}

bool OVFS_ProgramFileSizeFits(const char *name, long size)
{
    ListedSize listed = {0, 0};
    if (!name || EndsItself(name) || !FindListed(name, &listed) || listed.size == size)
        return true;
    // What to do about it is said with it: a file replaced on purpose has its new size
    // written on its line of the list (or the line taken out).
    char reason[1024];
    snprintf(reason, sizeof reason,
             "it is %ld bytes long, not the %ld bytes the program directory's list of sizes, %s, gives; "
             "if it was replaced on purpose, change line %d of the list to '%ld %s' (or take that line out)",
             size, listed.size, kSizesName, listed.line, size, name + sizeof kProgramPrefix - 1);
    OVFS_SetFileErrorReason(EBADMSG, reason);
    OVFS_SetFileErrorSaid();
    bool first = false;
    {
        ProgramSizes &s = Sizes();
        std::lock_guard<std::mutex> hold(s.lock);
        first = s.said.insert(std::string(name) + " " + std::to_string(size)).second;
    }
    if (first)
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
    ListedSize listed = {0, 0};
    if (!FindListed(name, &listed))
        return false;
    *size = listed.size;
    return true;
}
