// The rule of a name in the player's folder ("user://profiles/1.xml"), shared by the
// engine, which refuses every name that breaks it before the name becomes a native path,
// and the application's registry, whose patterns ("*", "**") match only names that keep
// it. A name keeps to the folder it names: each of its parts (between the '/'s after
// "user://") is a name of its own, never empty, "." or "..", and it does not start with
// '/'. "user://" alone names the player's folder itself.
#ifndef OV_PLAYER_NAMES_H
#define OV_PLAYER_NAMES_H

#include <string.h>

// True for a "user://" name.
inline bool OV_IsPlayerName(const char *name)
{
    return name && strncmp(name, "user://", 7) == 0;
}

// Why a "user://" name breaks the rule, as a clause for the log ("it has a '..' part");
// null when it keeps it (and for a name that is no "user://" one).
inline const char *OV_PlayerNameFault(const char *name)
{
    if (!OV_IsPlayerName(name))
        return nullptr;
    const char *part = name + 7;
    if (!*part)
        return nullptr;  // the player's folder itself
    if (*part == '/')
        return "it is an absolute path";
    for (;;) {
        const char *end = strchr(part, '/');
        const size_t length = end ? (size_t)(end - part) : strlen(part);
        if (length == 0)
            return end ? "it has an empty part ('//')" : "it ends in '/'";
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return "it has a '..' part, which leads out of its folder";
        if (length == 1 && part[0] == '.')
            return "it has a '.' part";
        if (!end)
            return nullptr;
        part = end + 1;
    }
}

// A write's temporary sibling: the file's name, ".tmp-" and kOVSiblingTagLength letters
// or digits drawn afresh for each write ("1.xml.tmp-k3x9q0ab"), so nothing at one name
// can block a save. ".tmp" alone is the sibling an older run made. The length of the
// sibling's ending on the name, 0 when the name is no write's sibling.
#define OV_SIBLING_MARK ".tmp"
enum { kOVSiblingTagLength = 8 };
inline size_t OV_WriteSiblingEnd(const char *name)
{
    const size_t length = name ? strlen(name) : 0;
    const size_t mark = sizeof OV_SIBLING_MARK - 1;
    if (length > mark && strcmp(name + length - mark, OV_SIBLING_MARK) == 0)
        return mark;
    const size_t tagged = mark + 1 + kOVSiblingTagLength;
    if (length <= tagged || strncmp(name + length - tagged, OV_SIBLING_MARK "-", mark + 1) != 0)
        return 0;
    for (const char *c = name + length - kOVSiblingTagLength; *c; c++)
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z')))
            return 0;
    return tagged;
}

#endif
