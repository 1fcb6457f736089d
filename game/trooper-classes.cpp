// The look-ups of the trooper class table (the table itself is in the header).
#include "game/trooper-classes.h"

#include "nstring.h"

const TrooperClass *TrooperClassOfType(const char *type)
{
    for (const TrooperClass &c : kTrooperClasses)
        if (nStringsMatch(type, c.type))
            return &c;
    return nullptr;
}

const TrooperClass *TrooperClassOfFeature(const char *feature)
{
    for (const TrooperClass &c : kTrooperClasses)
        if (nStringsMatchIncaseSensitive(feature, c.feature))
            return &c;
    return nullptr;
}

const TrooperClass *TrooperClassOfUpgrade(const char *feature)
{
    for (const TrooperClass &c : kTrooperClasses)
        if (nStringsMatch(feature, c.upgrade))
            return &c;
    return nullptr;
}
