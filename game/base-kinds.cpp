// The table of base kinds and the naming of the base in a text.
#include "game/base-kinds.h"

#include <ctype.h>
#include <string.h>

namespace {

const BaseKind kBaseKinds[] = {
    {"bunker", "BaseBunker", "bunker", "Bunker"},
    {"launcher", "BaseLauncher", "launcher", "Launcher"},
    {"powerplant", "BasePowerPlant", "power plant", "Power plant"},
};

bool WordCharacter(char c)
{
    return isalnum((unsigned char)c) || c == '_';
}

}  // namespace

const BaseKind *BaseKindOfWord(const char *word)
{
    if (!word)
        word = "bunker";
    for (const BaseKind &kind : kBaseKinds)
        if (strcmp(word, kind.word) == 0)
            return &kind;
    return nullptr;
}

const BaseKind *BaseKindOfType(const char *type)
{
    for (const BaseKind &kind : kBaseKinds)
        if (type && strcmp(type, kind.type) == 0)
            return &kind;
    return &kBaseKinds[0];
}

std::string NameTheBase(const char *text, const BaseKind &kind)
{
    static const char kWord[] = "bunker";
    const size_t length = sizeof kWord - 1;
    std::string out;
    if (!text)
        return out;
    for (const char *at = text; *at;) {
        const bool starts_word = at == text || !WordCharacter(at[-1]);
        if (starts_word && (at[0] == 'b' || at[0] == 'B') && strncmp(at + 1, kWord + 1, length - 1) == 0 &&
            !WordCharacter(at[length])) {
            out += at[0] == 'B' ? kind.title : kind.name;
            at += length;
        } else {
            out += *at++;
        }
    }
    return out;
}
