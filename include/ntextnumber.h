// Numbers read from text, shared by engine and application: the one rule for what a
// number written in a file (a data value, a setting, a manifest key, a list of sizes, a
// player's file, a text's markup, an effect's parameter) is, and what a value that is
// not one reads as.
//
// One scan reads a number's digits: blanks skipped, an optional sign, digits with an
// optional fraction (".5" and "5." too) and an optional exponent; whatever follows is
// left to the caller ("1024x600" reads 1024, "12.5 px" 12.5). Every reader, whole and
// floating, derives its value from those digits, so a text is one number to all of them
// (".5e1" is 5 to each).
// - Text without a decimal number (null, empty, blanks, words) reads 0, and so do
//   "inf", "nan" and hexadecimal ("0x10"): they are not decimal numbers here.
// - A float beyond the float range (a double beyond the double range) reads 0: kept
//   finite, it would turn into infinity at the first sum or product. One too near 0 for
//   its type ("1e-400") reads 0 and is said (NTEXT_UNDERFLOW).
// - A whole number is the whole part of the number, decided on its digits, never on a
//   rounded double: "4.99999999999999999999" is 4 and "2147483647.5" 2147483647, each
//   said as not a whole number (NTEXT_NOT_WHOLE); "1e3" is 1000 and "1e99" out of range.
// - A whole number is held at the int32 limits; any number is held at the ends of the
//   range a caller gives: a number below it at the bottom, one above it (even one beyond
//   the float or double range) at the top.
// - A value that is to be the whole text (a setting, a data value, a size: NTEXT_WHOLE_TEXT)
//   may have blanks around it; anything else after its number ("12abc") is said by
//   NTEXT_TEXT_AFTER, and the number before it is what it reads.
// The status says which of these happened (beyond the type's range first, then text
// after the number, then a fraction or an underflow; a number held by the caller's range
// is out of range unless it was a fraction), so that a reader of a file can say a bad
// value where it knows the file. The number's point is always ".", whatever the locale.
//
// Pure functions: any thread.
#ifndef NTEXTNUMBER_H
#define NTEXTNUMBER_H

#include <limits.h>

enum nTextNumberStatus {
    NTEXT_NUMBER = 0,    // a decimal number within range, read as written
    NTEXT_NO_NUMBER,     // no decimal number: read 0 (then held in the range)
    NTEXT_OUT_OF_RANGE,  // a decimal number beyond the range: held
    NTEXT_TEXT_AFTER,    // a decimal number with other text after it, in a whole-text value: the number read
    NTEXT_NOT_WHOLE,     // a whole number written with a fraction ("2.5", "1e-400"): its whole part
    NTEXT_UNDERFLOW,     // a float or double with non-zero digits too near 0 for its type ("1e-400"): 0
};

// Where the number is: at the start of the text, whatever follows it, or the whole text.
enum nTextNumberSpan {
    NTEXT_LEADING = 0,
    NTEXT_WHOLE_TEXT,
};

// The leading decimal number of the text in *value (0 when it has none, or when it lies
// beyond the double range).
nTextNumberStatus nTextReadDouble(const char *text, double *value, nTextNumberSpan span = NTEXT_LEADING);
// The same in float precision: 0 beyond the float range.
nTextNumberStatus nTextReadFloat(const char *text, float *value, nTextNumberSpan span = NTEXT_LEADING);
// The number held within [low, high] (low <= high): one beyond the float (double) range
// is held at the end of its sign, as any other number out of the range.
nTextNumberStatus nTextReadFloatIn(const char *text, float *value, float low, float high,
                                   nTextNumberSpan span = NTEXT_LEADING);
nTextNumberStatus nTextReadDoubleIn(const char *text, double *value, double low, double high,
                                    nTextNumberSpan span = NTEXT_LEADING);
// The whole part of the leading decimal number, held within [low, high] (low <= high): "1e3"
// is 1000, "1e99" out of range (held at high), "2.5" and "1e-400" not whole numbers
// (their whole part, 2 and 0, decided on the digits, so an underflow to 0 is said like
// any fraction).
nTextNumberStatus nTextReadInt(const char *text, int *value, int low = INT_MIN, int high = INT_MAX,
                               nTextNumberSpan span = NTEXT_LEADING);

// The leading number alone, for callers that have nothing to say about a bad one.
double nTextLeadingDouble(const char *text);
float nTextLeadingFloat(const char *text);
int nTextLeadingInt(const char *text);

// What went wrong, for a log line: "not a decimal number", "out of range", "not wholly a
// number", "not a whole number", "too near 0 to be held"; "" for NTEXT_NUMBER.
const char *nTextNumberProblem(nTextNumberStatus status);

#endif
