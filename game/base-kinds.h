// The kinds of base a mission's squad guards: the level's word for it, its entity type,
// what the player reads it as and where its picture's parts stand. Every text that names
// the mission's base names it through this one table, by the placeholders "{base}" (in
// running text: "the {base}") and "{Base}" (at the start of a sentence or as a label).
#ifndef GAME_BASE_KINDS_H
#define GAME_BASE_KINDS_H

#include "orvex.h"

#include <string>

struct BaseKind {
    const char *word;          // the "type" of the level's "bunker" node
    const char *type;          // the entity type that stands for it
    const char *name;          // in running text: "power plant"
    const char *title;         // as a label: "Power plant"
    vec2_t blasts[3];          // where the three blasts go off when it falls below three quarters
    vec2_t smoke[3];           // its three smoke points, before the display's scale
    vec2_t bar_shift;          // its health bar from its centre
    vec2_t field_shift;        // its force field from its health bar
};

// The number of kinds, and one of them (for the checks that go over every kind).
int BaseKindCount();
const BaseKind &BaseKindAt(int index);

// The kind for the level's word (a missing word is the bunker); null for a word it does
// not know.
const BaseKind *BaseKindOfWord(const char *word);
// The kind whose entity type is named so; null for any other name.
const BaseKind *FindBaseKindOfType(const char *type);
// The kind whose entity type is named so; the bunker's for any other name.
const BaseKind *BaseKindOfType(const char *type);

// The text with its placeholders filled: "{base}" becomes the kind's name and "{Base}"
// its title. Without a kind (no base stands) they become "base" and "Base". A null text
// is "".
std::string NameTheBase(const char *text, const BaseKind *kind);

// The base of the mission set up last: null when its level places none.
const BaseKind *MissionBaseKind();
// A text shown in a mission, with the mission's base named in it.
std::string MissionText(const char *text);

#endif
