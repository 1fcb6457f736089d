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

// The decimal number of the first n characters of text (all of them a number).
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

}  // namespace

nTextNumberStatus nTextReadDouble(const char *text, double *value)
{
    *value = 0.0;
    if (!text)
        return NTEXT_NO_NUMBER;
    text = SkipBlanks(text);
    size_t n = DecimalSpan(text, false);
    if (n == 0)
        return NTEXT_NO_NUMBER;
    double v = DecimalValue(text, n);
    if (!isfinite(v))
        return NTEXT_OUT_OF_RANGE;
    *value = v;
    return NTEXT_NUMBER;
}

nTextNumberStatus nTextReadFloat(const char *text, float *value)
{
    double v;
    nTextNumberStatus status = nTextReadDouble(text, &v);
    if (fabs(v) > (double)FLT_MAX) {
        *value = 0.0f;
        return NTEXT_OUT_OF_RANGE;
    }
    *value = (float)v;
    return status;
}

nTextNumberStatus nTextReadFloatIn(const char *text, float *value, float low, float high)
{
    nTextNumberStatus status = nTextReadFloat(text, value);
    if (*value < low || *value > high) {
        *value = *value < low ? low : high;
        if (status == NTEXT_NUMBER)
            status = NTEXT_OUT_OF_RANGE;
    }
    return status;
}

nTextNumberStatus nTextReadInt(const char *text, int *value, int low, int high)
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
        }
    }
    if (v < (long long)low || v > (long long)high) {
        v = v < (long long)low ? low : high;
        if (status == NTEXT_NUMBER)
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
    default:
        return "";
    }
}
