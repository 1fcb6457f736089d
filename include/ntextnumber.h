// Numbers read from text, shared by engine and application: the one rule for what a
// number written in a file (a data value, a setting, a manifest key, a list of sizes, a
// text's markup) is, and what a value that is not one reads as.
//
// A value is its leading decimal number: blanks skipped, an optional sign, digits with an
// optional fraction and exponent; whatever follows is left to the caller ("1024x600"
// reads 1024, "12.5 px" 12.5). A whole number takes the digits only ("3.9" reads 3).
// - Text without a decimal number (null, empty, blanks, words) reads 0, and so do
//   "inf", "nan" and hexadecimal ("0x10"): they are not decimal numbers here.
// - A float beyond the float range (a double beyond the double range) reads 0: kept
//   finite, it would turn into infinity at the first sum or product.
// - A whole number is held at the int32 limits; any number is held at the ends of the
//   range a caller gives: a number below it at the bottom, one above it (even one beyond
//   the float or double range) at the top.
// - A value that is to be the whole text (a setting, a data value, a size: NTEXT_WHOLE_TEXT)
//   may have blanks around it; anything else after its number ("12abc", "1e999" read as
//   a whole number) is said by NTEXT_TEXT_AFTER, and the number before it is what it reads.
// The status says which of these happened, so that a reader of a file can say a bad
// value where it knows the file.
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
    NTEXT_NOT_WHOLE,     // a whole-text whole number written with a fraction ("2.5", "1e-400"): its whole part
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
// The leading decimal whole number, held within [low, high] (low <= high). Read as the
// whole text, a number with a fraction or an exponent is one number: "1e3" is 1000,
// "1e99" out of range (held at high), "2.5" and "1e-400" not whole numbers (their whole
// part, 2 and 0, decided on the digits, so an underflow to 0 is said like any fraction).
nTextNumberStatus nTextReadInt(const char *text, int *value, int low = INT_MIN, int high = INT_MAX,
                               nTextNumberSpan span = NTEXT_LEADING);

// The leading number alone, for callers that have nothing to say about a bad one.
double nTextLeadingDouble(const char *text);
float nTextLeadingFloat(const char *text);
int nTextLeadingInt(const char *text);

// What went wrong, for a log line: "not a decimal number", "out of range", "not wholly a
// number", "not a whole number"; "" for NTEXT_NUMBER.
const char *nTextNumberProblem(nTextNumberStatus status);

#endif
