// Numbers of the engine's own files (the program settings, data manifests, font sources,
// the resolution and package lists) read by the rule of numbers in text (ntextnumber.h).
// A value that is not a decimal number, or lies out of its range, is held as that rule
// says and said once in the log: a warning naming the file, the key and the value. A
// value read as the whole text (NTEXT_WHOLE_TEXT) is said, too, when other text follows
// its number.
//
// Any thread (the log line is written under the PRINT mutex).
#ifndef CORE_FILE_NUMBERS_H
#define CORE_FILE_NUMBERS_H

#include "ntextnumber.h"

#include <limits.h>

// The whole number of the value text of key in file, held within [low, high].
int OVI_ReadFileInt(const char *file, const char *key, const char *text, int low = INT_MIN, int high = INT_MAX,
                    nTextNumberSpan span = NTEXT_LEADING);
// The number of the value text of key in file (0 beyond the float range).
float OVI_ReadFileFloat(const char *file, const char *key, const char *text, nTextNumberSpan span = NTEXT_LEADING);
// The number in double precision (0 beyond the double range).
double OVI_ReadFileDouble(const char *file, const char *key, const char *text);

// Says once that the value text of key in file read as held (a number as text) because
// of status; nothing for NTEXT_NUMBER.
void OVI_SayBadFileNumber(const char *file, const char *key, const char *text, nTextNumberStatus status,
                          const char *held);

#endif
