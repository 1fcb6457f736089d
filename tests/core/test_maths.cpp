// The one clamp of engine and application, by the rule's table (clamp_rule_cases.h) in
// float, double and int: the result is always inside the range, and a value that is not
// a number counts as 0 before it is held. Clamp01 is that clamp to [0, 1].
#include "nmaths.h"

#include "clamp_rule_cases.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

TEST(Maths, ClampFollowsTheOneRuleForEveryKindOfNumber)
{
    for (const ClampRuleCase &c : kClampRuleCases) {
        SCOPED_TRACE(testing::Message() << c.v << " in [" << c.lo << ", " << c.hi << "]");
        const float f = Clamp((float)c.v, (float)c.lo, (float)c.hi);
        EXPECT_EQ(f, (float)c.out);
        EXPECT_TRUE(f >= (float)c.lo && f <= (float)c.hi) << f;
        const double d = Clamp(c.v, c.lo, c.hi);
        EXPECT_EQ(d, c.out);
        EXPECT_TRUE(d >= c.lo && d <= c.hi) << d;
        if (isfinite(c.v)) {
            EXPECT_EQ(Clamp((int)c.v, (int)c.lo, (int)c.hi), (int)c.out);
        }
    }
}

TEST(Maths, ClampKeepsAFractionInsideTheRange)
{
    EXPECT_EQ(Clamp(-7.5f, -10.0f, -5.0f), -7.5f);
    EXPECT_EQ(Clamp(0.25, 0.0, 1.0), 0.25);
    EXPECT_EQ(Clamp(-0.5f, -1.0f, 1.0f), -0.5f);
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
