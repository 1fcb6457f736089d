// Whole numbers made from floating-point ones, and sums and products of whole numbers
// that may be anything their type holds, shared by engine and application. A number
// read from a file, the data or a script may be anything a float or a double holds, and
// converting one outside the int range to an int is undefined: every such conversion
// goes through SaturatedInt, which holds the number in range first. Sizes held as ints
// (a manifest's bitmap size, a texture's) multiplied into byte counts and summed over
// the pools overflow even 64 bits: such counts go through SaturatedProduct64 and
// SaturatedSum64, which hold the result at the int64 limits instead.
//
// Inline and pure: any thread.
#ifndef NNUMBER_H
#define NNUMBER_H

#include "nmaths.h"

#include <limits.h>
#include <stdint.h>

// The whole part (truncated toward zero) of v held within [low, high] (low <= high), the
// int32 limits when no range is given, by the one clamp's rule (nmaths.h): NaN counts as
// 0 before it is held. Holding comes first, so the conversion is always defined, and
// truncating a value held between two whole bounds keeps it between them.
inline int SaturatedInt(double v, int low = INT_MIN, int high = INT_MAX)
{
    return (int)Clamp(v, (double)low, (double)high);
}

// a x b, held at INT64_MAX (or INT64_MIN for a negative product) when it does not fit.
inline int64_t SaturatedProduct64(int64_t a, int64_t b)
{
    int64_t r;
    if (!__builtin_mul_overflow(a, b, &r))
        return r;
    return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
}

// a + b, held at the int64 limit on the side it overflows.
inline int64_t SaturatedSum64(int64_t a, int64_t b)
{
    int64_t r;
    if (!__builtin_add_overflow(a, b, &r))
        return r;
    return a < 0 ? INT64_MIN : INT64_MAX;
}

#endif
