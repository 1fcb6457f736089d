// The one conversion of a floating-point number to an int: truncated toward zero, held
// within the int32 limits or a given range by the one clamp's rule (the table of
// clamp_rule_cases.h: NaN counts as 0, then is held); a float read from a file (a huge
// coordinate, "inf", "1e80") never reaches an undefined conversion. Products and sums of
// 64-bit counts held at the int64 limits, as byte counts of int sizes need them.
#include "nnumber.h"

#include "clamp_rule_cases.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <stdint.h>

namespace {

TEST(WholeNumbers, SaturatedIntTruncatesWithinTheIntRange)
{
    const struct {
        double in;
        int out;
    } kCases[] = {
        {7.9, 7},
        {-7.9, -7},
        {0.0, 0},
        {-0.0, 0},
        {0.999, 0},
        {-0.999, 0},
        {2147483646.5, 2147483646},
        {2147483647.0, INT_MAX},    // the upper limit itself
        {2147483647.5, INT_MAX},
        {2147483648.0, INT_MAX},    // one past it
        {(double)2147483520.0f, 2147483520},  // the largest float below 2^31
        {(double)2147483648.0f, INT_MAX},     // (float)INT_MAX rounds up to 2^31
        {-2147483647.5, -2147483647},
        {-2147483648.0, INT_MIN},   // the lower limit itself
        {-2147483648.9, INT_MIN},
        {-2147483649.0, INT_MIN},
        {1e20, INT_MAX},
        {-1e20, INT_MIN},
        {5.22222e+20, INT_MAX},     // the outline coordinate the fuzz program found
        {-5.22222e+20, INT_MIN},
        {1e80, INT_MAX},
        {-1e80, INT_MIN},
        {INFINITY, INT_MAX},
        {-INFINITY, INT_MIN},
        {NAN, 0},
        {-NAN, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(SaturatedInt(c.in), c.out);
    }
}

TEST(WholeNumbers, SaturatedIntHoldsByTheOneRule)
{
    for (const ClampRuleCase &c : kClampRuleCases) {
        SCOPED_TRACE(testing::Message() << c.v << " in [" << c.lo << ", " << c.hi << "]");
        EXPECT_EQ(SaturatedInt(c.v, (int)c.lo, (int)c.hi), (int)c.out);
    }
}

TEST(WholeNumbers, SaturatedIntHoldsAGivenRange)
{
    const struct {
        double in;
        int low, high, out;
    } kCases[] = {
        {12.7, -100, 100, 12},
        {-12.7, -100, 100, -12},
        {100.0, -100, 100, 100},    // the limits themselves
        {-100.0, -100, 100, -100},
        {100.5, -100, 100, 100},
        {-100.5, -100, 100, -100},
        {1e80, -100, 100, 100},
        {-1e80, -100, 100, -100},
        {INFINITY, -100, 100, 100},
        {-INFINITY, -100, 100, -100},
        {NAN, -100, 100, 0},
        {NAN, 5, 10, 5},            // NaN counts 0, then is held
        {NAN, -10, -5, -5},
        {0.5, 1, 65535, 1},         // truncated toward zero, then held
        {70000.0, 0, 65535, 65535},
        {-1.0, 0, 65535, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.in << " in [" << c.low << ", " << c.high << "]");
        EXPECT_EQ(SaturatedInt(c.in, c.low, c.high), c.out);
    }
}

// The largest picture an int describes, at 4 bytes a pixel: (2^31 - 1)^2 fits in 64 bits,
// four times it does not.
const int64_t kIntMaxSquared = (int64_t)INT_MAX * INT_MAX;

TEST(WholeNumbers, SaturatedProduct64HoldsAtTheInt64Limits)
{
    const struct {
        int64_t a, b, out;
    } kCases[] = {
        {23200, 23200, 538240000},
        {538240000, 4, 2152960000},            // past the int range, well inside int64
        {INT_MAX, INT_MAX, kIntMaxSquared},    // still exact
        {kIntMaxSquared, 4, INT64_MAX},        // one step more is held
        {kIntMaxSquared, 3, INT64_MAX},
        {INT64_MAX, 2, INT64_MAX},
        {INT64_MAX, 1, INT64_MAX},
        {INT64_MAX, 0, 0},
        {-kIntMaxSquared, 4, INT64_MIN},       // a negative product is held below
        {kIntMaxSquared, -4, INT64_MIN},
        {-kIntMaxSquared, -4, INT64_MAX},
        {INT64_MIN, -1, INT64_MAX},            // its negation does not fit either
        {-7, 6, -42},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
        EXPECT_EQ(SaturatedProduct64(c.a, c.b), c.out);
    }
}

TEST(WholeNumbers, SaturatedSum64HoldsAtTheInt64Limits)
{
    const struct {
        int64_t a, b, out;
    } kCases[] = {
        {2152960000, 2152960000, 4305920000},
        {INT64_MAX, 0, INT64_MAX},
        {INT64_MAX, 1, INT64_MAX},
        {INT64_MAX - 5, 10, INT64_MAX},
        {INT64_MAX, INT64_MAX, INT64_MAX},
        {INT64_MAX, INT64_MIN, -1},
        {INT64_MIN, -1, INT64_MIN},
        {INT64_MIN, INT64_MIN, INT64_MIN},
        {-7, 6, -1},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.a << " + " << c.b);
        EXPECT_EQ(SaturatedSum64(c.a, c.b), c.out);
    }
}

}  // namespace
