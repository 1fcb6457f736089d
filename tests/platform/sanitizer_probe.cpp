// Built with the flags of the code under test (see sanitizer_probe.h).
#include "tests/platform/sanitizer_probe.h"

namespace sanitizerprobe {

int WholeOf(float v)
{
    return (int)v;
}

int Sum(int a, int b)
{
    return a + b;
}

}  // namespace sanitizerprobe
