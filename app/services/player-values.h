// The ranges of the numbers kept in the player's files (profiles, the saved game, the
// statistics, the leaderboards): a damaged or edited file may hold any number, and the
// game adds to these, sums them and counts with them. Every reader passes each number
// it takes from such a file through the helper of its kind, which saturates it into
// the kind's range, so that no arithmetic on it can overflow: one helper per kind, and
// PlayerNumber for a number written as text (never atoi, whose overflow is undefined).
//
// Header only and free of the engine: the byte-layout readers and their fuzz programs
// use it too.
#ifndef APP_SERVICES_PLAYER_VALUES_H
#define APP_SERVICES_PLAYER_VALUES_H

#include "nmaths.h"
#include "ntextnumber.h"

#include <stdint.h>

// The upper ends: far above anything played, far below where a sum of a few of them or
// a count raised once a frame could overflow 32 bits.
const int kPlayerMaxRating = 5;              // stars of a mission
const int kPlayerMaxWave = 100000;           // waves of a battle, wave-script positions
const int kPlayerMaxTroopers = 64;           // troopers of a squad: size, living, held, to pick
const int kPlayerMaxCount = 1000000000;      // kills, shots, spawns, wins, losses, plays
const int kPlayerMaxMoney = 1000000000;      // money held, earned, spent
const int kPlayerMaxScore = 1000000000;      // scores and leaderboard points
const int kPlayerMaxTimeMs = 2000000000;     // times in milliseconds (23 days), summed saturating
const float kPlayerMaxHitPoints = 10000000.0f;  // hit points of a trooper or the bunker
const float kPlayerMaxPosition = 1000000.0f;    // world positions, either way from the origin

// The whole part of a decimal number written as text, by the one rule of numbers in text
// (ntextnumber.h: leading blanks and a sign allowed, anything after the number ignored,
// "1e5" one number, "inf", "nan" and hexadecimal no numbers), held at the int32 limits,
// beyond every kind's upper end; 0 for null or no digits.
inline long long PlayerNumber(const char *text)
{
    return nTextLeadingInt(text);
}

// Whole numbers, held by the one clamp (nmaths.h) from 0 to the kind's upper end.
inline int PlayerRating(long long v) { return (int)Clamp<long long>(v, 0, kPlayerMaxRating); }
inline int PlayerWave(long long v) { return (int)Clamp<long long>(v, 0, kPlayerMaxWave); }
inline int PlayerTroopers(long long v) { return (int)Clamp<long long>(v, 0, kPlayerMaxTroopers); }
inline int PlayerCount(long long v) { return (int)Clamp<long long>(v, 0, kPlayerMaxCount); }
inline int PlayerMoney(long long v) { return (int)Clamp<long long>(v, 0, kPlayerMaxMoney); }
inline int PlayerScore(long long v) { return (int)Clamp<long long>(v, 0, kPlayerMaxScore); }
inline int PlayerTimeMs(long long v) { return (int)Clamp<long long>(v, 0, kPlayerMaxTimeMs); }

// Numbers kept as floats, held by the same clamp: NaN counts as 0 (the low end of all
// but the position, where 0 is the origin).
inline float PlayerPhase(float v) { return Clamp(v, 0.0f, 1.0f); }  // 0..1 of a fade or pause
inline float PlayerSeconds(float v) { return Clamp(v, 0.0f, kPlayerMaxTimeMs / 1000.0f); }
inline float PlayerWaveShown(float v) { return Clamp(v, 0.0f, (float)kPlayerMaxWave); }
inline float PlayerHitPoints(float v) { return Clamp(v, 0.0f, kPlayerMaxHitPoints); }
inline float PlayerPosition(float v) { return Clamp(v, -kPlayerMaxPosition, kPlayerMaxPosition); }

#endif
