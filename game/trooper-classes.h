// The five trooper classes a player commands, each under the names the game's tables
// give it: the word of its buttons and texts, its feature id (also its node in
// "shop.xml" "Upgrades"), its entity type, its shop icon (with the shop's buy mark), its
// portrait (the same picture without it, for the squad's cards) and the feature its
// weapon upgrades name ("additional_feature" in "shop.xml") with the subtitle shown for
// them. One table, in the order the class buttons stand on the screens (minigun first).
//
// The table is plain data in this header, so that the build-time content check reads
// the same one; the look-ups are in trooper-classes.cpp.
#ifndef GAME_TROOPER_CLASSES_H
#define GAME_TROOPER_CLASSES_H

struct TrooperClass {
    const char *word;           // "Minigun"
    const char *feature;        // "MINIGUN_TROOPER"
    const char *type;           // "MinigunTrooper"
    const char *icon;           // "shop/minigun.png"
    const char *portrait;       // "shop/minigun-portrait.png"
    const char *upgrade;        // "MINIGUN_TROOPER_UPGRADE"
    const char *upgrade_title;  // "Minigun Trooper Upgrade" (a text to localise)
};

const int kTrooperClassCount = 5;
inline constexpr TrooperClass kTrooperClasses[kTrooperClassCount] = {
    {"Minigun", "MINIGUN_TROOPER", "MinigunTrooper", "shop/minigun.png", "shop/minigun-portrait.png",
     "MINIGUN_TROOPER_UPGRADE", "Minigun Trooper Upgrade"},
    {"Shotgun", "SHOTGUN_TROOPER", "ShotgunTrooper", "shop/shotgun.png", "shop/shotgun-portrait.png",
     "SHOTGUN_TROOPER_UPGRADE", "Shotgun Trooper Upgrade"},
    {"Bazooka", "BAZOOKA_TROOPER", "BazookaTrooper", "shop/bazooka.png", "shop/bazooka-portrait.png",
     "BAZOOKA_TROOPER_UPGRADE", "Bazooka Trooper Upgrade"},
    {"Pyro", "PYRO_TROOPER", "PyroTrooper", "shop/pyro.png", "shop/pyro-portrait.png", "PYRO_TROOPER_UPGRADE",
     "Pyro Trooper Upgrade"},
    {"Sniper", "SNIPER_TROOPER", "SniperTrooper", "shop/sniper.png", "shop/sniper-portrait.png",
     "SNIPER_TROOPER_UPGRADE", "Sniper Trooper Upgrade"},
};

// The shop icons of a class's weapon line, from its standard weapon up: the stock's
// icons hold the five lines one after another, in the table's order.
const int kTrooperWeaponIcons = 6;

// True when a list of class words ("Minigun", ...) names every class of the table exactly
// once (exact comparison), for a list that keeps an order of its own to be checked at
// compile time against the table.
constexpr bool NamesEveryClassOnce(const char *const (&words)[kTrooperClassCount])
{
    for (const TrooperClass &c : kTrooperClasses) {
        int seen = 0;
        for (const char *w : words) {
            int i = 0;
            while (w[i] != '\0' && w[i] == c.word[i])
                i++;
            seen += w[i] == c.word[i] ? 1 : 0;
        }
        if (seen != 1)
            return false;
    }
    return true;
}

// The class of an entity type name (exact comparison); null for any other name or null.
const TrooperClass *TrooperClassOfType(const char *type);
// The class of a feature id such as "PYRO_TROOPER", in any letter case; null for any
// other id or null.
const TrooperClass *TrooperClassOfFeature(const char *feature);
// The class whose weapon upgrades name this feature ("PYRO_TROOPER_UPGRADE"; exact
// comparison); null for any other id or null.
const TrooperClass *TrooperClassOfUpgrade(const char *feature);

#endif
