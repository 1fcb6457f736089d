// Conversions built as the code under test is built (with the build's sanitizer checks,
// which the tests' own sources leave out), for the test of those checks.
#ifndef TESTS_PLATFORM_SANITIZER_PROBE_H
#define TESTS_PLATFORM_SANITIZER_PROBE_H

namespace sanitizerprobe {

// The whole part of v, converted as (int)v: undefined when an int cannot hold it.
int WholeOf(float v);
// a + b in int arithmetic: undefined when the sum overflows.
int Sum(int a, int b);

}  // namespace sanitizerprobe

#endif
