// Numbers read from text (see ntextnumber.h).
#include "ntextnumber.h"

#include <ctype.h>
#include <float.h>
#include <math.h>

#include <charconv>
#include <system_error>

namespace {

const char *SkipBlanks(const char *text)
{
    while (*text && isspace((unsigned char)*text))
        text++;
    return text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The furthest an exponent is followed: past it any non-zero digit is beyond every range
// and every fraction below any number a double holds.
const long long kExponentReach = 1000000000LL;

// A decimal number as written: its sign, its digits (the whole ones, then the fraction's)
// and where the point falls among them once the exponent has moved it. Every reader
// derives its value from this one scan.
struct Decimal {
    size_t length = 0;           // characters of the number from its start; 0: no number
    const char *start = nullptr;  // the number's first character (its sign, if any)
    bool negative = false;
    const char *whole = nullptr;  // the whole digits
    size_t whole_count = 0;
    const char *fraction = nullptr;  // the fraction's digits
    size_t fraction_count = 0;
    long long point = 0;         // digits before the point, the exponent applied
    bool nonzero = false;        // a digit other than 0

    size_t DigitCount() const { return whole_count + fraction_count; }
    int Digit(long long k) const
    {
        if (k < 0 || k >= (long long)DigitCount())
            return 0;
        return k < (long long)whole_count ? whole[k] - '0' : fraction[k - whole_count] - '0';
    }
};

// The leading decimal number of text (blanks skipped): a sign, digits with an optional
// fraction (".5" and "5." too) and an optional exponent. "inf", "nan" and hexadecimal
// ("0x10", taken so by the C library) are no numbers.
Decimal Scan(const char *text)
{
    Decimal d;
    text = SkipBlanks(text);
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        d.negative = text[i++] == '-';
    if (text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') && isxdigit((unsigned char)text[i + 2]))
        return d;
    d.whole = text + i;
    while (IsDigit(text[i]))
        i++;
    d.whole_count = (size_t)(text + i - d.whole);
    if (text[i] == '.') {
        size_t j = i + 1;
        while (IsDigit(text[j]))
            j++;
        if (d.whole_count + (j - i - 1) > 0) {
            d.fraction = text + i + 1;
            d.fraction_count = j - i - 1;
            i = j;
        }
    }
    if (d.DigitCount() == 0)
        return Decimal();
    d.point = (long long)d.whole_count;
    if (text[i] == 'e' || text[i] == 'E') {
        size_t j = i + 1;
        const bool negative = text[j] == '-';
        if (text[j] == '+' || text[j] == '-')
            j++;
        if (IsDigit(text[j])) {
            long long exponent = 0;
            for (; IsDigit(text[j]); j++)
                if (exponent < kExponentReach)
                    exponent = exponent * 10 + (text[j] - '0');
            d.point += negative ? -exponent : exponent;
            i = j;
        }
    }
    for (long long k = 0; k < (long long)d.DigitCount() && !d.nonzero; k++)
        d.nonzero = d.Digit(k) != 0;
    d.start = text;
    d.length = i;
    return d;
}

// How far from the point its first non-zero digit lies: 0 for a number from 1 to 9.99..,
// -1 for 0.1 to 0.99..; only for a number with a non-zero digit.
long long Magnitude(const Decimal &d)
{
    long long k = 0;
    while (d.Digit(k) == 0)
        k++;
    return d.point - k - 1;
}

// The value of the number in the floating type T, rounded from its digits (the C
// library's locale has no say in the point); infinite beyond T's range, 0 below it.
template <typename T>
T ValueOf(const Decimal &d)
{
    const char *first = d.start + (*d.start == '+' || *d.start == '-' ? 1 : 0);
    T value = 0;
    const std::from_chars_result r = std::from_chars(first, d.start + d.length, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
        value = d.nonzero && Magnitude(d) >= 0 ? (T)INFINITY : (T)0;
    else if (r.ec != std::errc() || r.ptr != d.start + d.length)
        value = 0;  // the scan and the conversion agree on every number: not reached
    return d.negative ? -value : value;
}

// What the text after a number makes of it: other text than blanks after the number of
// a whole-text value is said.
nTextNumberStatus Rest(const Decimal &d, nTextNumberSpan span)
{
    return span == NTEXT_WHOLE_TEXT && *SkipBlanks(d.start + d.length) ? NTEXT_TEXT_AFTER : NTEXT_NUMBER;
}

// The number of text in the floating type T, unbounded: *value infinite beyond T's range,
// the status NTEXT_UNDERFLOW where non-zero digits read as 0.
template <typename T>
nTextNumberStatus ReadFloating(const char *text, nTextNumberSpan span, T *value)
{
    *value = 0;
    if (!text)
        return NTEXT_NO_NUMBER;
    const Decimal d = Scan(text);
    if (!d.length)
        return NTEXT_NO_NUMBER;
    *value = ValueOf<T>(d);
    const nTextNumberStatus rest = Rest(d, span);
    if (rest == NTEXT_NUMBER && d.nonzero && *value == 0)
        return NTEXT_UNDERFLOW;
    return rest;
}

// A floating value held to no range but its type's: beyond it 0, said as out of range.
template <typename T>
nTextNumberStatus ReadFinite(const char *text, T *value, nTextNumberSpan span)
{
    const nTextNumberStatus status = ReadFloating(text, span, value);
    if (!isfinite(*value)) {
        *value = 0;
        return NTEXT_OUT_OF_RANGE;
    }
    return status;
}

// A floating value held within [low, high]: one beyond the type's range by its sign.
template <typename T>
nTextNumberStatus ReadHeld(const char *text, T *value, T low, T high, nTextNumberSpan span)
{
    T v;
    const nTextNumberStatus status = ReadFloating(text, span, &v);
    const bool held = v < low || v > high;
    *value = held ? (v < low ? low : high) : v;
    if (status == NTEXT_NO_NUMBER || !held)
        return status;
    return NTEXT_OUT_OF_RANGE;
}

}  // namespace

nTextNumberStatus nTextReadDouble(const char *text, double *value, nTextNumberSpan span)
{
    return ReadFinite(text, value, span);
}

nTextNumberStatus nTextReadFloat(const char *text, float *value, nTextNumberSpan span)
{
    return ReadFinite(text, value, span);
}

nTextNumberStatus nTextReadDoubleIn(const char *text, double *value, double low, double high, nTextNumberSpan span)
{
    return ReadHeld(text, value, low, high, span);
}

nTextNumberStatus nTextReadFloatIn(const char *text, float *value, float low, float high, nTextNumberSpan span)
{
    return ReadHeld(text, value, low, high, span);
}

nTextNumberStatus nTextReadInt(const char *text, int *value, int low, int high, nTextNumberSpan span)
{
    nTextNumberStatus status = NTEXT_NO_NUMBER;
    long long v = 0;
    const Decimal d = text ? Scan(text) : Decimal();
    if (d.length) {
        // The whole part, digit by digit: the digits before the point, then zeros up to
        // it. Past INT_MAX + 1 it is beyond either limit, and held there.
        const long long beyond = (long long)INT_MAX + 2;
        bool out = false;
        for (long long k = 0; k < d.point; k++) {
            if (v == 0 && k >= (long long)d.DigitCount())
                break;  // zeros after zeros
            v = v * 10 + d.Digit(k);
            if (v >= beyond) {
                v = beyond;
                out = true;
                break;
            }
        }
        bool fraction = false;
        for (long long k = d.point < 0 ? 0 : d.point; k < (long long)d.DigitCount() && !fraction; k++)
            fraction = d.Digit(k) != 0;
        if (d.negative)
            v = -v;
        if (v < (long long)INT_MIN || v > (long long)INT_MAX)
            out = true;
        const nTextNumberStatus rest = Rest(d, span);
        status = out ? NTEXT_OUT_OF_RANGE : rest != NTEXT_NUMBER ? rest : fraction ? NTEXT_NOT_WHOLE : NTEXT_NUMBER;
    }
    // Held by the caller's range: said as out of range unless the number was already
    // said for what it is (no number, a fraction: "1e-400" held at 240 is a fraction).
    if (v < (long long)low || v > (long long)high) {
        v = v < (long long)low ? low : high;
        if (status == NTEXT_NUMBER || status == NTEXT_TEXT_AFTER)
            status = NTEXT_OUT_OF_RANGE;
    }
    *value = (int)v;
    return status;
}

double nTextLeadingDouble(const char *text)
{
    double v;
    nTextReadDouble(text, &v);
    return v;
}

float nTextLeadingFloat(const char *text)
{
    float v;
    nTextReadFloat(text, &v);
    return v;
}

int nTextLeadingInt(const char *text)
{
    int v;
    nTextReadInt(text, &v);
    return v;
}

const char *nTextNumberProblem(nTextNumberStatus status)
{
    switch (status) {
    case NTEXT_NO_NUMBER:
        return "not a decimal number";
    case NTEXT_OUT_OF_RANGE:
        return "out of range";
    case NTEXT_TEXT_AFTER:
        return "not wholly a number";
    case NTEXT_NOT_WHOLE:
        return "not a whole number";
    case NTEXT_UNDERFLOW:
        return "too near 0 to be held";
    default:
        return "";
    }
}
