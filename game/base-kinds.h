// The kinds of base a mission's squad guards: the level's word for it, its entity type
// and what the player reads it as. Every text that names the mission's base names it
// through this one table.
#ifndef GAME_BASE_KINDS_H
#define GAME_BASE_KINDS_H

#include <string>

struct BaseKind {
    const char *word;   // the "type" of the level's "bunker" node
    const char *type;   // the entity type that stands for it
    const char *name;   // in running text: "the power plant"
    const char *title;  // as a label: "Power plant"
};

// The kind for the level's word (a missing word is the bunker); null for a word it does
// not know.
const BaseKind *BaseKindOfWord(const char *word);
// The kind whose entity type is named so; the bunker's for any other name.
const BaseKind *BaseKindOfType(const char *type);
// The text with the base named as the kind it is: each whole word "bunker" (or
// "Bunker") becomes the kind's name (or title). A null text is "".
std::string NameTheBase(const char *text, const BaseKind &kind);

#endif
