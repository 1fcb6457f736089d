// Numbers read from text (see ntextnumber.h).
#include "ntextnumber.h"

#include <ctype.h>
#include <float.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {

const char *SkipBlanks(const char *text)
{
    while (*text && isspace((unsigned char)*text))
        text++;
    return text;
}

// True when the text (after blanks) is spelled the way strtod and strtol would read as
// hexadecimal: a sign, then "0x" and a hex digit.
bool LooksHexadecimal(const char *text)
{
    if (*text == '+' || *text == '-')
        text++;
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && isxdigit((unsigned char)text[2]);
}

// Length of the leading decimal number at text (after blanks), 0 when there is none. A
// whole number takes sign and digits only.
size_t DecimalSpan(const char *text, bool whole)
{
    if (LooksHexadecimal(text))
        return 0;
    size_t i = 0;
    if (text[i] == '+' || text[i] == '-')
        i++;
    size_t digits = 0;
    while (isdigit((unsigned char)text[i])) {
        i++;
        digits++;
    }
    if (!whole && text[i] == '.') {
        size_t j = i + 1;
        size_t fraction = 0;
        while (isdigit((unsigned char)text[j])) {
            j++;
            fraction++;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    if (!whole && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (text[j] == '+' || text[j] == '-')
            j++;
        if (isdigit((unsigned char)text[j])) {
            while (isdigit((unsigned char)text[j]))
                j++;
            i = j;
        }
    }
    return i;
}

// The decimal number of the first n characters of text (all of them a number), as strtod
// gives it: infinite beyond the double range.
double DecimalValue(const char *text, size_t n)
{
    char number[64];
    if (n < sizeof number) {
        memcpy(number, text, n);
        number[n] = 0;
        return strtod(number, nullptr);
    }
    char *copy = (char *)malloc(n + 1);
    if (!copy)
        return strtod(text, nullptr);  // reads the same span: what follows is no digit of it
    memcpy(copy, text, n);
    copy[n] = 0;
    double value = strtod(copy, nullptr);
    free(copy);
    return value;
}

// True when the decimal number of the first n characters of text (all of them a number)
// is a whole number, decided on its digits, not on a double: "1e-400" and "0.<many
// zeros>1" are fractions, though a double holds them as 0, and "1.5e1" is 15.
bool DecimalIsWhole(const char *text, size_t n)
{
    size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    long long point = 0;  // digits before the point, then moved by the exponent
    size_t first = i;
    while (i < n && isdigit((unsigned char)text[i])) {
        i++;
        point++;
    }
    size_t fraction = i < n && text[i] == '.' ? i + 1 : n;
    size_t digits_end = fraction;
    while (digits_end < n && isdigit((unsigned char)text[digits_end]))
        digits_end++;
    size_t e = i < n && text[i] == '.' ? digits_end : i;
    if (e < n && (text[e] == 'e' || text[e] == 'E')) {
        size_t j = e + 1;
        const bool negative = text[j] == '-';
        if (text[j] == '+' || text[j] == '-')
            j++;
        long long exponent = 0;
        for (; j < n; j++)
            if (exponent < 1000000000)
                exponent = exponent * 10 + (text[j] - '0');
        point += negative ? -exponent : exponent;
    }
    // Every non-zero digit must lie before the point: position k of the digits (those
    // before the point, then those after it) counts from the first.
    long long k = 0;
    for (size_t j = first; j < (e < n ? e : n); j++) {
        if (text[j] == '.')
            continue;
        if (text[j] != '0' && k >= point)
            return false;
        k++;
    }
    return true;
}

// What the text after a number makes of it: other text than blanks after the number of
// a whole-text value is said.
nTextNumberStatus Rest(const char *rest, nTextNumberSpan span)
{
    return span == NTEXT_WHOLE_TEXT && *SkipBlanks(rest) ? NTEXT_TEXT_AFTER : NTEXT_NUMBER;
}

// The leading decimal number of the text in *raw (infinite beyond the double range), 0
// with NTEXT_NO_NUMBER when there is none.
nTextNumberStatus ScanDecimal(const char *text, nTextNumberSpan span, double *raw)
{
    *raw = 0.0;
    if (!text)
        return NTEXT_NO_NUMBER;
    text = SkipBlanks(text);
    size_t n = DecimalSpan(text, false);
    if (n == 0)
        return NTEXT_NO_NUMBER;
    *raw = DecimalValue(text, n);
    return Rest(text + n, span);
}

}  // namespace

nTextNumberStatus nTextReadDouble(const char *text, double *value, nTextNumberSpan span)
{
    double raw;
    nTextNumberStatus status = ScanDecimal(text, span, &raw);
    if (!isfinite(raw)) {
        *value = 0.0;
        return NTEXT_OUT_OF_RANGE;
    }
    *value = raw;
    return status;
}

nTextNumberStatus nTextReadFloat(const char *text, float *value, nTextNumberSpan span)
{
    double raw;
    nTextNumberStatus status = ScanDecimal(text, span, &raw);
    if (fabs(raw) > (double)FLT_MAX) {  // infinity too
        *value = 0.0f;
        return NTEXT_OUT_OF_RANGE;
    }
    *value = (float)raw;
    return status;
}

nTextNumberStatus nTextReadDoubleIn(const char *text, double *value, double low, double high, nTextNumberSpan span)
{
    double v;
    nTextNumberStatus status = ScanDecimal(text, span, &v);
    // A number beyond the double range is infinite here, and so held by its sign.
    bool held = v < low || v > high;
    if (held)
        v = v < low ? low : high;
    *value = v;
    if (status == NTEXT_NO_NUMBER || !held)
        return status;
    return NTEXT_OUT_OF_RANGE;
}

nTextNumberStatus nTextReadFloatIn(const char *text, float *value, float low, float high, nTextNumberSpan span)
{
    double v;
    nTextNumberStatus status = nTextReadDoubleIn(text, &v, low, high, span);
    *value = (float)v;  // within [low, high], so within the float range
    return status;
}

nTextNumberStatus nTextReadInt(const char *text, int *value, int low, int high, nTextNumberSpan span)
{
    nTextNumberStatus status = NTEXT_NO_NUMBER;
    long long v = 0;
    if (text) {
        text = SkipBlanks(text);
        size_t n = DecimalSpan(text, true);
        if (n > 0) {
            status = NTEXT_NUMBER;
            bool negative = text[0] == '-';
            for (size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0; i < n; i++) {
                v = v * 10 + (text[i] - '0');
                if (v > (long long)INT_MAX + 1) {
                    v = (long long)INT_MAX + 1;  // far enough past either limit to hold it
                    status = NTEXT_OUT_OF_RANGE;
                }
            }
            if (negative)
                v = -v;
            // A whole-text value written with a fraction or an exponent ("1e3", "1e999",
            // "5.0") is one number: read whole, it is held by its value, not taken as the
            // digits before the point ("1e999" is far beyond any range, not 1).
            const size_t decimal = span == NTEXT_WHOLE_TEXT ? DecimalSpan(text, false) : n;
            if (decimal > n && !*SkipBlanks(text + decimal)) {
                const double d = DecimalValue(text, decimal);
                n = decimal;
                if (d < (double)INT_MIN || d > (double)INT_MAX) {
                    v = d < 0 ? (long long)INT_MIN - 1 : (long long)INT_MAX + 1;
                    status = NTEXT_OUT_OF_RANGE;
                } else {
                    // A fraction ("2.5", "1e-400") reads as its whole part, said as such.
                    v = (long long)trunc(d);
                    status = DecimalIsWhole(text, decimal) ? NTEXT_NUMBER : NTEXT_NOT_WHOLE;
                }
            }
            if (status == NTEXT_NUMBER)
                status = Rest(text + n, span);
        }
    }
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
    default:
        return "";
    }
}
