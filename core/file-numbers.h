// Numbers of the engine's own files (the program settings, data manifests, font sources,
// the resolution and package lists) read by the rule of numbers in text (ntextnumber.h).
// A value that is not a decimal number, or lies out of its range, is held as that rule
// says and said once in the log: a warning naming the file, the key and the value.
//
// Any thread (the log line is written under the PRINT mutex).
#ifndef CORE_FILE_NUMBERS_H
#define CORE_FILE_NUMBERS_H

#include "ntextnumber.h"

#include <float.h>
#include <limits.h>

// The whole number of the value text of key in file, held within [low, high].
int OVI_ReadFileInt(const char *file, const char *key, const char *text, int low = INT_MIN, int high = INT_MAX);
// The number of the value text of key in file, held within [low, high].
float OVI_ReadFileFloat(const char *file, const char *key, const char *text, float low = -FLT_MAX,
                        float high = FLT_MAX);
// The number in double precision (0 beyond the double range).
double OVI_ReadFileDouble(const char *file, const char *key, const char *text);

// Says once that the value text of key in file read as held (a number as text) because
// of status; nothing for NTEXT_NUMBER.
void OVI_SayBadFileNumber(const char *file, const char *key, const char *text, nTextNumberStatus status,
                          const char *held);

#endif
