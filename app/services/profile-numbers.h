// The numbers the game and its menus read from a player's files (a profile, the profile
// index, the leaderboards' database), by one rule: the whole value a whole number by the
// rule of numbers in text (ntextnumber.h: "1e3" is 1000, "1e99" out of range), held to
// the range of what the number counts. A value that is not read as written (no decimal
// number, such as "0x5", "inf" or "nan"; text after its number, such as "12abc"; a
// fraction, such as "0.5" or "1e-400"; beyond the range) is said once in a run, with the
// file, the place and what it reads as, whoever reads it first: the play menu's script,
// the won level, the medals, the statistics or the leaderboards.
//
// Main thread (the profiles' own rule); the list of what was said is locked all the same.
#ifndef APP_SERVICES_PROFILE_NUMBERS_H
#define APP_SERVICES_PROFILE_NUMBERS_H

#include "ntextnumber.h"

class Profile;

// What a profile number counts, and so its range: stars of a mission (0 to 5) or a count
// (wins, plays, kills: 0 to kPlayerMaxCount).
enum ProfileNumberKind {
    PROFILE_RATING = 0,
    PROFILE_COUNT,
    PROFILE_SCORE,    // a score or leaderboard points: 0 to kPlayerMaxScore
    PROFILE_TIME_MS,  // a time in milliseconds: 0 to kPlayerMaxTimeMs
    PROFILE_WHOLE,    // any 32-bit whole number (a statistic, which scripts set as they like)
};

// The number of value text of key in node id of category of the profile (null: the
// active one); an absent value (null text) reads 0 and is not said.
int ProfileNumberOfText(const Profile *profile, const char *category, const char *id, const char *key,
                        const char *text, ProfileNumberKind kind);
// The same for the value the profile holds there.
int ProfileNumber(Profile *profile, const char *category, const char *id, const char *key, ProfileNumberKind kind);

// The number of value text of key in node id of category of the player's file named file
// (as the log line names it: "Profile '1.xml'", "user://leaderboards-db.xml"): 0 for null.
int PlayerFileNumber(const char *file, const char *category, const char *id, const char *key, const char *text,
                     ProfileNumberKind kind);
// Says once that such a value read as value because of status; nothing for NTEXT_NUMBER.
void PlayerFileSayNumber(const char *file, const char *category, const char *id, const char *key, const char *text,
                         nTextNumberStatus status, int value);

// The kind a script names: "rating", else a count.
ProfileNumberKind ProfileNumberKindNamed(const char *name);

#endif
