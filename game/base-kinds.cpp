// The table of base kinds and the naming of the base in a text.
#include "game/base-kinds.h"

#include <string.h>

namespace {

// The bunker must stay first, because BaseKindOfType falls back to element 0.
const BaseKind kBaseKinds[] = {
    {"bunker", "BaseBunker", "bunker", "Bunker",
     {{-22.0f, -12.0f}, {18.0f, -16.0f}, {4.0f, 16.0f}},
     {{15.0f, -20.0f}, {-8.0f, 6.0f}, {35.0f, -15.0f}},
     {9.0f, 25.0f}, {-3.0f, -25.0f}},
    {"launcher", "BaseLauncher", "missile launcher", "Missile launcher",
     {{-16.0f, 0.0f}, {16.0f, 0.0f}, {0.0f, -18.0f}},
     {{29.0f, -23.0f}, {-35.0f, -23.0f}, {59.0f, 22.0f}},
     {2.0f, 25.0f}, {-1.0f, -25.0f}},
    {"powerplant", "BasePowerPlant", "power plant", "Power plant",
     {{-12.0f, -12.0f}, {12.0f, -12.0f}, {0.0f, 14.0f}},
     {{37.0f, 3.0f}, {-2.0f, 34.0f}, {23.0f, 34.0f}},
     {2.0f, -37.0f}, {0.0f, 35.0f}},
};

const int kKindCount = (int)(sizeof kBaseKinds / sizeof kBaseKinds[0]);

}  // namespace

int BaseKindCount()
{
    return kKindCount;
}

const BaseKind &BaseKindAt(int index)
{
    // Indices out of range are clamped. For example, -1 gives the bunker and 5 gives the power
    // plant, the last kind.
    return kBaseKinds[index < 0 ? 0 : index >= kKindCount ? kKindCount - 1 : index];
}

const BaseKind *BaseKindOfWord(const char *word)
{
    // A null word means the bunker. A word not in the table yields null.
    if (!word)
        word = "bunker";
    for (const BaseKind &kind : kBaseKinds)
        if (strcmp(word, kind.word) == 0)
            return &kind;
    return nullptr;
}

const BaseKind *FindBaseKindOfType(const char *type)
{
    // A null type matches no kind.
    for (const BaseKind &kind : kBaseKinds)
        if (type && strcmp(type, kind.type) == 0)
            return &kind;
    return nullptr;
}

const BaseKind *BaseKindOfType(const char *type)
{
    const BaseKind *kind = FindBaseKindOfType(type);
    return kind ? kind : &kBaseKinds[0];
}

std::string NameTheBase(const char *text, const BaseKind *kind)
{
    static const char kName[] = "{base}", kTitle[] = "{Base}";
    // Both placeholders are six characters long, so they share this length.
    const size_t length = sizeof kName - 1;
    std::string out;
    if (!text)
        return out;
    // One pass, matching case-sensitively. For example, "Defend the {base}!" with the launcher
    // becomes "Defend the missile launcher!". Any other brace text is copied unchanged.
    for (const char *at = text; *at;) {
        if (strncmp(at, kName, length) == 0) {
            out += kind ? kind->name : "base";
            at += length;
        } else if (strncmp(at, kTitle, length) == 0) {
            out += kind ? kind->title : "Base";
            at += length;
        } else {
            out += *at++;
        }
    }
    return out;
}
