// The one rule for holding a number in a range, as a table both the clamp's test and
// the whole numbers' test read: a value inside, at and beyond either bound, the
// infinities, and a value that is not a number (either sign), which counts as 0 and is
// then held like any other, so it lands on 0, the lower bound or the upper bound by
// where 0 lies. Every value is whole, so each row holds for Clamp in float and double
// and for SaturatedInt alike.
#ifndef TESTS_CORE_CLAMP_RULE_CASES_H
#define TESTS_CORE_CLAMP_RULE_CASES_H

#include <math.h>

struct ClampRuleCase {
    double v, lo, hi, out;
};

const ClampRuleCase kClampRuleCases[] = {
    {5, 0, 10, 5},               // inside
    {-3, 0, 10, 0},              // below
    {12, 0, 10, 10},             // above
    {0, 0, 10, 0},               // the bounds themselves
    {10, 0, 10, 10},
    {3, 3, 3, 3},                // a range of one value
    {-7, -10, -5, -7},           // a range below 0
    {INFINITY, -1, 1, 1},
    {-INFINITY, -1, 1, -1},
    {NAN, 0, 1, 0},              // not a number: 0 inside the range
    {-NAN, -100, 100, 0},
    {NAN, -1000000000, 1000000000, 0},
    {NAN, 2, 3, 2},              // 0 below the range: the lower bound
    {-NAN, 20, 1004, 20},
    {NAN, -10, -5, -5},          // 0 above the range: the upper bound
    {-NAN, -3, -3, -3},
};

#endif
