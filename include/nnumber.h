// Whole numbers made from floating-point ones, shared by engine and application. A
// number read from a file, the data or a script may be anything a float or a double
// holds, and converting one outside the int range to an int is undefined: every such
// conversion goes through SaturatedInt, which holds the number in range first.
//
// Inline and pure: any thread.
#ifndef NNUMBER_H
#define NNUMBER_H

#include "nmaths.h"

#include <limits.h>

// The whole part (truncated toward zero) of v held within [low, high] (low <= high), the
// int32 limits when no range is given, by the one clamp's rule (nmaths.h): NaN counts as
// 0 before it is held. Holding comes first, so the conversion is always defined, and
// truncating a value held between two whole bounds keeps it between them.
inline int SaturatedInt(double v, int low = INT_MIN, int high = INT_MAX)
{
    return (int)Clamp(v, (double)low, (double)high);
}

#endif
