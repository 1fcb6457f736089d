// Every spelling of a number, and every text that is none, through the whole-number,
// float and double readers of the rule of numbers in text: one answer each, from the
// digits, said where it is not the number as written. What each form is comes from how
// it was made (number_forms.h), its value from the C library's conversion of the same
// number in plain digits.
#include "ntextnumber.h"
#include "number_forms.h"

#include <gtest/gtest.h>

#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>

namespace {

using number_forms::Form;

bool NonZeroDigits(const std::string &plain)
{
    const size_t e = plain.find_first_of("eE");
    return plain.substr(0, e).find_first_of("123456789") != std::string::npos;
}

// What the whole-number reader answers, by the form's whole part and fraction.
void ExpectInt(const Form &f, int low, int high, nTextNumberSpan span)
{
    nTextNumberStatus status;
    long long expected;
    if (!f.number) {
        status = NTEXT_NO_NUMBER;
        expected = std::min<long long>(std::max<long long>(0, low), high);
    } else {
        const long long w = f.Whole();
        expected = std::min<long long>(std::max<long long>(w, low), high);
        if (w < INT_MIN || w > INT_MAX)
            status = NTEXT_OUT_OF_RANGE;
        else if (f.text_after && span == NTEXT_WHOLE_TEXT)
            status = NTEXT_TEXT_AFTER;
        else if (f.fraction)
            status = NTEXT_NOT_WHOLE;
        else
            status = NTEXT_NUMBER;
        // Held by the range: out of range, unless said as a fraction already.
        if (expected != w && status != NTEXT_NOT_WHOLE)
            status = NTEXT_OUT_OF_RANGE;
    }
    int value = -12345;
    EXPECT_EQ(nTextReadInt(f.text.c_str(), &value, low, high, span), status)
        << "range " << low << " to " << high << (span == NTEXT_WHOLE_TEXT ? ", whole text" : ", leading");
    EXPECT_EQ(value, expected) << "range " << low << " to " << high;
}

// What a floating reader answers: the C library's value of the plain digits; 0 beyond
// the type's range (out of range) and for non-zero digits it holds as 0 (underflow).
template <typename T>
void ExpectFloating(const Form &f, T converted, nTextNumberStatus got, T value, nTextNumberSpan span)
{
    nTextNumberStatus status = NTEXT_NO_NUMBER;
    T expected = 0;
    if (f.number) {
        if (isinf(converted)) {
            status = NTEXT_OUT_OF_RANGE;
        } else {
            expected = converted;
            if (f.text_after && span == NTEXT_WHOLE_TEXT)
                status = NTEXT_TEXT_AFTER;
            else if (converted == 0 && NonZeroDigits(f.plain))
                status = NTEXT_UNDERFLOW;
            else
                status = NTEXT_NUMBER;
        }
    }
    EXPECT_EQ(got, status) << (span == NTEXT_WHOLE_TEXT ? "whole text" : "leading");
    EXPECT_EQ(value, expected);
    EXPECT_EQ(signbit(value), signbit(expected)) << "the sign of 0";
}

TEST(NumberForms, EveryFormHasOneAnswerFromItsDigits)
{
    const std::vector<Form> forms = number_forms::All();
    ASSERT_GT(forms.size(), 3000u);
    const int ranges[][2] = {{INT_MIN, INT_MAX}, {0, 100}, {-5, 5}, {0, 2000000000}, {6, 25}, {INT_MIN, -1}};
    for (const Form &f : forms) {
        SCOPED_TRACE("'" + f.text + "'");
        for (nTextNumberSpan span : {NTEXT_WHOLE_TEXT, NTEXT_LEADING}) {
            for (const auto &r : ranges)
                ExpectInt(f, r[0], r[1], span);
            const double as_double = f.number ? strtod(f.plain.c_str(), nullptr) : 0.0;
            double d = -1;
            const nTextNumberStatus ds = nTextReadDouble(f.text.c_str(), &d, span);
            ExpectFloating<double>(f, as_double, ds, d, span);
            const float as_float = f.number ? strtof(f.plain.c_str(), nullptr) : 0.0f;
            float fl = -1;
            const nTextNumberStatus fs = nTextReadFloat(f.text.c_str(), &fl, span);
            ExpectFloating<float>(f, as_float, fs, fl, span);
        }
        // The readers a caller holds to a range answer alike at its ends: a number past
        // either is held there and said.
        if (f.number && !f.text_after) {
            const double v = strtod(f.plain.c_str(), nullptr);
            double held = -1;
            const nTextNumberStatus s = nTextReadDoubleIn(f.text.c_str(), &held, -100.0, 100.0, NTEXT_WHOLE_TEXT);
            if (v < -100.0 || v > 100.0) {
                EXPECT_EQ(s, NTEXT_OUT_OF_RANGE);
                EXPECT_EQ(held, v < 0 ? -100.0 : 100.0);
            } else {
                EXPECT_EQ(held, v);
                EXPECT_EQ(s, v == 0 && NonZeroDigits(f.plain) ? NTEXT_UNDERFLOW : NTEXT_NUMBER);
            }
        }
    }
}

// The readers agree on the forms the readers of files were found to disagree on.
TEST(NumberForms, WholeAndFloatReadersAgree)
{
    const struct {
        const char *text;
        int whole;
        nTextNumberStatus whole_status;
        double value;
    } kCases[] = {
        {".5e1", 5, NTEXT_NUMBER, 5.0},
        {".5e4", 5000, NTEXT_NUMBER, 5000.0},
        {".1e1", 1, NTEXT_NUMBER, 1.0},
        {".8e3", 800, NTEXT_NUMBER, 800.0},
        {".25e1", 2, NTEXT_NOT_WHOLE, 2.5},
        {"4.99999999999999999999", 4, NTEXT_NOT_WHOLE, 5.0},
        {"2147483647.5", INT_MAX, NTEXT_NOT_WHOLE, 2147483647.5},
        {"-2147483648.5", INT_MIN, NTEXT_NOT_WHOLE, -2147483648.5},
        {"2147483648.5", INT_MAX, NTEXT_OUT_OF_RANGE, 2147483648.5},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        int i = -1;
        EXPECT_EQ(nTextReadInt(c.text, &i, INT_MIN, INT_MAX, NTEXT_WHOLE_TEXT), c.whole_status);
        EXPECT_EQ(i, c.whole);
        double d = -1;
        EXPECT_EQ(nTextReadDouble(c.text, &d, NTEXT_WHOLE_TEXT), NTEXT_NUMBER);
        EXPECT_EQ(d, c.value);
    }
}

}  // namespace
