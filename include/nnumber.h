// Whole numbers made from floating-point ones, shared by engine and application. A
// number read from a file, the data or a script may be anything a float or a double
// holds, and converting one outside the int range to an int is undefined: every such
// conversion goes through SaturatedInt, which holds the number in range first.
//
// Inline and pure: any thread.
#ifndef NNUMBER_H
#define NNUMBER_H

#include <limits.h>

// The whole part of v (truncated toward zero) held within [low, high], the int32 limits
// when no range is given; NaN counts as 0 before it is held.
inline int SaturatedInt(double v, int low = INT_MIN, int high = INT_MAX)
{
    if (!(v == v))
        v = 0.0;
    if (v <= (double)low)
        return low;
    if (v >= (double)high)
        return high;
    return (int)v;
}

#endif
