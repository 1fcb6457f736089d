// The one clamp of engine and application: a value inside, at and beyond either bound
// and the infinities keep their order, and a value that is not a number (either sign)
// gives the lower bound, for any range and for Clamp01.
#include "nmaths.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

struct ClampCase {
    float v, lo, hi, out;
};

TEST(Maths, ClampHoldsEveryValueInsideTheRangeAndNotANumberAtItsLowerBound)
{
    const ClampCase kCases[] = {
        {5.0f, 0.0f, 10.0f, 5.0f},        {-3.0f, 0.0f, 10.0f, 0.0f},       {12.0f, 0.0f, 10.0f, 10.0f},
        {0.0f, 0.0f, 10.0f, 0.0f},        {10.0f, 0.0f, 10.0f, 10.0f},      {3.0f, 3.0f, 3.0f, 3.0f},
        {-7.5f, -10.0f, -5.0f, -7.5f},    {INFINITY, -1.0f, 1.0f, 1.0f},    {-INFINITY, -1.0f, 1.0f, -1.0f},
        {NAN, 0.0f, 1.0f, 0.0f},          {-NAN, 2.0f, 3.0f, 2.0f},         {NAN, -1e9f, 1e9f, -1e9f},
        {NAN, 20.0f, 1004.0f, 20.0f},
    };
    for (const ClampCase &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.v << " in [" << c.lo << ", " << c.hi << "]");
        const float got = Clamp(c.v, c.lo, c.hi);
        EXPECT_EQ(got, c.out);
        EXPECT_TRUE(got >= c.lo && got <= c.hi) << got;
    }
}

TEST(Maths, Clamp01IsTheClampToZeroAndOne)
{
    const struct {
        float v, out;
    } kCases[] = {{-2.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {7.0f, 1.0f},
                  {NAN, 0.0f},   {-NAN, 0.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(Clamp01(c.v), c.out);
    }
}

}  // namespace
