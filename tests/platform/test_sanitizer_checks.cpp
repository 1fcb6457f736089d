// The sanitizer build's checks, as they work on the code under test (the probe is built
// as that code is): every undefined-behaviour report ends the program, so that the test
// or the unattended run it happened in fails. A float converted to an int that cannot
// hold it is among them, which GCC's "undefined" set alone leaves out.
#include "tests/platform/sanitizer_probe.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

namespace {

struct ConversionCase {
    float value;
    const char *report;  // the report's words (a regular expression)
};

const ConversionCase kOutOfRange[] = {
    {1e10f, "runtime error: 1e\\+10 is outside the range of representable values of type 'int'"},
    {-3e9f, "runtime error: -3e\\+09 is outside the range of representable values of type 'int'"},
    {INFINITY, "runtime error: inf is outside the range of representable values of type 'int'"},
    {NAN, "runtime error: nan is outside the range of representable values of type 'int'"},
};

TEST(SanitizerChecks, AFloatOutOfTheIntRangeEndsTheProgramWithItsReport)
{
    for (const ConversionCase &c : kOutOfRange) {
        SCOPED_TRACE(c.report);
        EXPECT_DEATH(sanitizerprobe::WholeOf(c.value), c.report);
    }
    EXPECT_EQ(sanitizerprobe::WholeOf(-2147483520.0f), -2147483520);  // the int range's edge converts
}

TEST(SanitizerChecks, ASignedOverflowEndsTheProgramWithItsReport)
{
    EXPECT_DEATH(sanitizerprobe::Sum(INT_MAX, 1), "runtime error: signed integer overflow");
}

}  // namespace
