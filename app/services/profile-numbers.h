// The numbers the game and its menus read from a player's profile, by one rule: the
// game's rule of numbers in text (PlayerNumber, player-values.h), held to the range of
// what the number counts. A value that is not read as written (no decimal number, such
// as "0x5", "inf" or "nan"; text after its digits, such as "1e1"; beyond the range) is
// said once in a run, with the profile, the place and what it reads as, whoever reads it
// first: the play menu's script, the won level or the medals.
//
// Main thread (the profiles' own rule); the list of what was said is locked all the same.
#ifndef APP_SERVICES_PROFILE_NUMBERS_H
#define APP_SERVICES_PROFILE_NUMBERS_H

class Profile;

// What a profile number counts, and so its range: stars of a mission (0 to 5) or a count
// (wins, plays, kills: 0 to kPlayerMaxCount).
enum ProfileNumberKind {
    PROFILE_RATING = 0,
    PROFILE_COUNT,
};

// The number of value text of key in node id of category of the profile (null: the
// active one); an absent value (null text) reads 0 and is not said.
int ProfileNumberOfText(const Profile *profile, const char *category, const char *id, const char *key,
                        const char *text, ProfileNumberKind kind);
// The same for the value the profile holds there.
int ProfileNumber(Profile *profile, const char *category, const char *id, const char *key, ProfileNumberKind kind);

// The kind a script names: "rating", else a count.
ProfileNumberKind ProfileNumberKindNamed(const char *name);

#endif
