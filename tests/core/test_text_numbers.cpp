// The one rule of numbers in text that engine and application read their files by: the
// leading decimal number, "inf", "nan" and hexadecimal not numbers, out-of-range values
// held, and the status that lets a reader of a file say a bad value.
#include "ntextnumber.h"

#include <gtest/gtest.h>

#include <float.h>
#include <limits.h>
#include <math.h>

#include <string>

namespace {

struct FloatCase {
    const char *text;
    float value;
    nTextNumberStatus status;
};

const FloatCase kFloatCases[] = {
    {nullptr, 0, NTEXT_NO_NUMBER},
    {"", 0, NTEXT_NO_NUMBER},
    {" \t ", 0, NTEXT_NO_NUMBER},
    {"word", 0, NTEXT_NO_NUMBER},
    {"inf", 0, NTEXT_NO_NUMBER},
    {"-Infinity", 0, NTEXT_NO_NUMBER},
    {"nan", 0, NTEXT_NO_NUMBER},
    {"NAN(123)", 0, NTEXT_NO_NUMBER},
    {"0x10", 0, NTEXT_NO_NUMBER},
    {"-0X1p3", 0, NTEXT_NO_NUMBER},
    {"1e40", 0, NTEXT_OUT_OF_RANGE},
    {"-1e40", 0, NTEXT_OUT_OF_RANGE},
    {"1e999", 0, NTEXT_OUT_OF_RANGE},
    {"3.4e38", 3.4e38f, NTEXT_NUMBER},
    {"  12.5 px", 12.5f, NTEXT_NUMBER},
    {"+7", 7, NTEXT_NUMBER},
    {"-0.25", -0.25f, NTEXT_NUMBER},
    {".5", 0.5f, NTEXT_NUMBER},
    {"7.", 7, NTEXT_NUMBER},
    {"2e3", 2000, NTEXT_NUMBER},
    {"1.5e", 1.5f, NTEXT_NUMBER},
    {"1024x600", 1024, NTEXT_NUMBER},
    {"0xyz", 0, NTEXT_NUMBER},  // no hex digit after the x: the number 0, then text
    {"1,5", 1, NTEXT_NUMBER},
    {"-", 0, NTEXT_NO_NUMBER},
    {"+.", 0, NTEXT_NO_NUMBER},
};

TEST(TextNumbers, FloatsByTheRule)
{
    for (const FloatCase &c : kFloatCases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        float value = -99;
        EXPECT_EQ(nTextReadFloat(c.text, &value), c.status);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_TRUE(isfinite(value));
        EXPECT_FLOAT_EQ(nTextLeadingFloat(c.text), c.value);
    }
}

TEST(TextNumbers, DoublesReachFurtherThanFloats)
{
    double value = -99;
    EXPECT_EQ(nTextReadDouble("1e40", &value), NTEXT_NUMBER);
    EXPECT_DOUBLE_EQ(value, 1e40);
    EXPECT_EQ(nTextReadDouble("-1e400", &value), NTEXT_OUT_OF_RANGE);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(nTextReadDouble("nan", &value), NTEXT_NO_NUMBER);
    EXPECT_EQ(value, 0.0);
    // A number longer than any buffer reads the same as a short one.
    const std::string long_number = "1" + std::string(80, '0') + "x";
    EXPECT_EQ(nTextReadDouble(long_number.c_str(), &value), NTEXT_NUMBER);
    EXPECT_DOUBLE_EQ(value, 1e80);
    float as_float = -99;
    EXPECT_EQ(nTextReadFloat(long_number.c_str(), &as_float), NTEXT_OUT_OF_RANGE);
    EXPECT_EQ(as_float, 0.0f);
}

struct IntCase {
    const char *text;
    int low, high;
    int value;
    nTextNumberStatus status;
};

const IntCase kIntCases[] = {
    {nullptr, INT_MIN, INT_MAX, 0, NTEXT_NO_NUMBER},
    {"", INT_MIN, INT_MAX, 0, NTEXT_NO_NUMBER},
    {"  ", INT_MIN, INT_MAX, 0, NTEXT_NO_NUMBER},
    {"inf", INT_MIN, INT_MAX, 0, NTEXT_NO_NUMBER},
    {"nan", INT_MIN, INT_MAX, 0, NTEXT_NO_NUMBER},
    {"0x1F", INT_MIN, INT_MAX, 0, NTEXT_NO_NUMBER},
    {"42", INT_MIN, INT_MAX, 42, NTEXT_NUMBER},
    {" -7 ", INT_MIN, INT_MAX, -7, NTEXT_NUMBER},
    {"+8", INT_MIN, INT_MAX, 8, NTEXT_NUMBER},
    {"3.9", INT_MIN, INT_MAX, 3, NTEXT_NOT_WHOLE},
    {"1e40", INT_MIN, INT_MAX, INT_MAX, NTEXT_OUT_OF_RANGE},  // one number, as the float reader reads it
    {".5e1", INT_MIN, INT_MAX, 5, NTEXT_NUMBER},
    {"1024x600", INT_MIN, INT_MAX, 1024, NTEXT_NUMBER},
    {"600px", INT_MIN, INT_MAX, 600, NTEXT_NUMBER},
    {"2147483647", INT_MIN, INT_MAX, INT_MAX, NTEXT_NUMBER},
    {"2147483648", INT_MIN, INT_MAX, INT_MAX, NTEXT_OUT_OF_RANGE},
    {"-2147483648", INT_MIN, INT_MAX, INT_MIN, NTEXT_NUMBER},
    {"-2147483649", INT_MIN, INT_MAX, INT_MIN, NTEXT_OUT_OF_RANGE},
    {"99999999999999999999999999", INT_MIN, INT_MAX, INT_MAX, NTEXT_OUT_OF_RANGE},
    {"-99999999999999999999999999", INT_MIN, INT_MAX, INT_MIN, NTEXT_OUT_OF_RANGE},
    {"70000", 0, 32767, 32767, NTEXT_OUT_OF_RANGE},
    {"-5", 0, 32767, 0, NTEXT_OUT_OF_RANGE},
    {"5", 0, 32767, 5, NTEXT_NUMBER},
    {"word", 2, 9, 2, NTEXT_NO_NUMBER},  // 0 held in the range, and still said as no number
};

TEST(TextNumbers, WholeNumbersHeldInTheirRange)
{
    for (const IntCase &c : kIntCases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        int value = -99;
        EXPECT_EQ(nTextReadInt(c.text, &value, c.low, c.high), c.status);
        EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(nTextLeadingInt("12abc"), 12);
    EXPECT_EQ(nTextLeadingInt("-99999999999"), INT_MIN);
}

TEST(TextNumbers, FloatsHeldInARange)
{
    const struct {
        const char *text;
        float value;
        nTextNumberStatus status;
    } kCases[] = {
        {"0.5", 0.5f, NTEXT_NUMBER}, {"12", 10, NTEXT_OUT_OF_RANGE}, {"-3", 0.001f, NTEXT_OUT_OF_RANGE},
        // Beyond the float range, or the double range: held at the end of its sign.
        {"1e40", 10, NTEXT_OUT_OF_RANGE}, {"-1e40", 0.001f, NTEXT_OUT_OF_RANGE},
        {"1e999", 10, NTEXT_OUT_OF_RANGE}, {"-1e999", 0.001f, NTEXT_OUT_OF_RANGE},
        {"nan", 0.001f, NTEXT_NO_NUMBER}, {"inf", 0.001f, NTEXT_NO_NUMBER},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        float value = -99;
        EXPECT_EQ(nTextReadFloatIn(c.text, &value, 0.001f, 10.0f), c.status);
        EXPECT_FLOAT_EQ(value, c.value);
    }
    // The whole float range: a number beyond it is held at its ends, not turned to 0.
    float value = -99;
    EXPECT_EQ(nTextReadFloatIn("1e40", &value, -FLT_MAX, FLT_MAX), NTEXT_OUT_OF_RANGE);
    EXPECT_EQ(value, FLT_MAX);
}

TEST(TextNumbers, DoublesHeldInARange)
{
    const struct {
        const char *text;
        double value;
        nTextNumberStatus status;
    } kCases[] = {
        {"2147483647", INT_MAX, NTEXT_NUMBER},      {"1.23457e+06", 1234570, NTEXT_NUMBER},
        {"2147483648", INT_MAX, NTEXT_OUT_OF_RANGE}, {"9e99", INT_MAX, NTEXT_OUT_OF_RANGE},
        {"1e999", INT_MAX, NTEXT_OUT_OF_RANGE},      {"-1e999", INT_MIN, NTEXT_OUT_OF_RANGE},
        {"inf", 0, NTEXT_NO_NUMBER},                 {"0x10", 0, NTEXT_NO_NUMBER},
        {nullptr, 0, NTEXT_NO_NUMBER},               {"-12.5 points", -12.5, NTEXT_NUMBER},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        double value = -99;
        EXPECT_EQ(nTextReadDoubleIn(c.text, &value, INT_MIN, INT_MAX), c.status);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// A value that is to be the whole text: blanks around the number are part of it, any
// other text after it is said, and the number before it is what it reads; what is no
// number or out of range is said as that first.
TEST(TextNumbers, WholeTextValues)
{
    const struct {
        const char *text;
        int as_int;
        nTextNumberStatus int_status;
        float as_float;
        nTextNumberStatus float_status;
        nTextNumberStatus double_status;
    } kCases[] = {
        {"12", 12, NTEXT_NUMBER, 12, NTEXT_NUMBER, NTEXT_NUMBER},
        {" \t12 \n", 12, NTEXT_NUMBER, 12, NTEXT_NUMBER, NTEXT_NUMBER},
        {"12abc", 12, NTEXT_TEXT_AFTER, 12, NTEXT_TEXT_AFTER, NTEXT_TEXT_AFTER},
        {"12.5 px", 12, NTEXT_TEXT_AFTER, 12.5f, NTEXT_TEXT_AFTER, NTEXT_TEXT_AFTER},
        {"3.9", 3, NTEXT_NOT_WHOLE, 3.9f, NTEXT_NUMBER, NTEXT_NUMBER},  // no whole number
        {"-0.5", 0, NTEXT_NOT_WHOLE, -0.5f, NTEXT_NUMBER, NTEXT_NUMBER},
        // A fraction too small for a double is still a fraction, decided on its digits.
        {"1e-400", 0, NTEXT_NOT_WHOLE, 0, NTEXT_UNDERFLOW, NTEXT_UNDERFLOW},
        {"1.0000000000000000001", 1, NTEXT_NOT_WHOLE, 1, NTEXT_NUMBER, NTEXT_NUMBER},
        {"1.024e3", 1024, NTEXT_NUMBER, 1024, NTEXT_NUMBER, NTEXT_NUMBER},
        {"120e-1", 12, NTEXT_NUMBER, 12, NTEXT_NUMBER, NTEXT_NUMBER},
        {"1e99", INT_MAX, NTEXT_OUT_OF_RANGE, 0, NTEXT_OUT_OF_RANGE, NTEXT_NUMBER},
        {"1e999", INT_MAX, NTEXT_OUT_OF_RANGE, 0, NTEXT_OUT_OF_RANGE, NTEXT_OUT_OF_RANGE},  // one number
        {"-1e999", INT_MIN, NTEXT_OUT_OF_RANGE, 0, NTEXT_OUT_OF_RANGE, NTEXT_OUT_OF_RANGE},
        {"1e3", 1000, NTEXT_NUMBER, 1000, NTEXT_NUMBER, NTEXT_NUMBER},
        {"5.0", 5, NTEXT_NUMBER, 5, NTEXT_NUMBER, NTEXT_NUMBER},
        {"2.5e1", 25, NTEXT_NUMBER, 25, NTEXT_NUMBER, NTEXT_NUMBER},
        {"1e40x", INT_MAX, NTEXT_OUT_OF_RANGE, 0, NTEXT_OUT_OF_RANGE, NTEXT_TEXT_AFTER},
        {"99999999999x", INT_MAX, NTEXT_OUT_OF_RANGE, 1e11f, NTEXT_TEXT_AFTER, NTEXT_TEXT_AFTER},
        {"0xyz", 0, NTEXT_TEXT_AFTER, 0, NTEXT_TEXT_AFTER, NTEXT_TEXT_AFTER},
        {"0x10", 0, NTEXT_NO_NUMBER, 0, NTEXT_NO_NUMBER, NTEXT_NO_NUMBER},
        {"inf", 0, NTEXT_NO_NUMBER, 0, NTEXT_NO_NUMBER, NTEXT_NO_NUMBER},
        {"nan", 0, NTEXT_NO_NUMBER, 0, NTEXT_NO_NUMBER, NTEXT_NO_NUMBER},
        {"", 0, NTEXT_NO_NUMBER, 0, NTEXT_NO_NUMBER, NTEXT_NO_NUMBER},
        {"-0", 0, NTEXT_NUMBER, -0.0f, NTEXT_NUMBER, NTEXT_NUMBER},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        int i = -99;
        EXPECT_EQ(nTextReadInt(c.text, &i, INT_MIN, INT_MAX, NTEXT_WHOLE_TEXT), c.int_status);
        EXPECT_EQ(i, c.as_int);
        float f = -99;
        EXPECT_EQ(nTextReadFloat(c.text, &f, NTEXT_WHOLE_TEXT), c.float_status);
        EXPECT_FLOAT_EQ(f, c.as_float);
        double d = -99;
        EXPECT_EQ(nTextReadDouble(c.text, &d, NTEXT_WHOLE_TEXT), c.double_status);
    }
    // "0.000...1" with 400 zeros underflows a double to 0: it is a fraction all the same.
    int i = -99;
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_EQ(nTextReadInt(tiny.c_str(), &i, INT_MIN, INT_MAX, NTEXT_WHOLE_TEXT), NTEXT_NOT_WHOLE);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(nTextReadInt(("1" + std::string(400, '0') + "e-400").c_str(), &i, INT_MIN, INT_MAX, NTEXT_WHOLE_TEXT),
              NTEXT_NUMBER);
    EXPECT_EQ(i, 1);
    // Read from the start only, a number with text after it is a number.
    EXPECT_EQ(nTextReadInt("12abc", &i), NTEXT_NUMBER);
    float f = -99;
    EXPECT_EQ(nTextReadFloat("12.5 px", &f), NTEXT_NUMBER);
    // Held in a range, a number with text after it that is also out of the range is said
    // as out of range.
    EXPECT_EQ(nTextReadInt("70000px", &i, 0, 32767, NTEXT_WHOLE_TEXT), NTEXT_OUT_OF_RANGE);
    EXPECT_EQ(i, 32767);
    EXPECT_EQ(nTextReadFloatIn("0.5 loud", &f, 0, 1, NTEXT_WHOLE_TEXT), NTEXT_TEXT_AFTER);
    EXPECT_FLOAT_EQ(f, 0.5f);
}

TEST(TextNumbers, ProblemsAreNamedForTheLog)
{
    EXPECT_STREQ(nTextNumberProblem(NTEXT_NUMBER), "");
    EXPECT_STREQ(nTextNumberProblem(NTEXT_NO_NUMBER), "not a decimal number");
    EXPECT_STREQ(nTextNumberProblem(NTEXT_OUT_OF_RANGE), "out of range");
    EXPECT_STREQ(nTextNumberProblem(NTEXT_TEXT_AFTER), "not wholly a number");
    EXPECT_STREQ(nTextNumberProblem(NTEXT_NOT_WHOLE), "not a whole number");
    EXPECT_STREQ(nTextNumberProblem(NTEXT_UNDERFLOW), "too near 0 to be held");
}

}  // namespace
