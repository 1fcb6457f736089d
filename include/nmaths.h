// The small maths shared by engine and application: pi and the angles made of it, and
// the one rule for holding a number inside a range.
//
// Inline and pure: any thread.
#ifndef NMATHS_H
#define NMATHS_H

// Pi in float (what the drawing and the entities turn with) and in double (what the
// spawn formations and the angle tables are computed in), and the angles made of it.
constexpr float kPi = 3.14159265358979323846f;
constexpr double kPiDouble = 3.14159265358979323846;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = 0.5f * kPi;
constexpr float kDegreesToRadians = kPi / 180.0f;  // degrees of a data file times this: radians

// v held inside [lo, hi] (lo <= hi), for any kind of number (float, double, int): a value
// that is not a number counts as 0 and is then held like any other, so the result is
// always inside the range. A script's 0/0, a zero-length animation or a damaged file
// must never carry a NaN through a clamp into a position, a volume, an alpha or an
// index (where it spreads, or is undefined once made an int); 0 is what a missing or
// unreadable number counts as everywhere else (the data and script readers, and
// SaturatedInt of nnumber.h, which makes its whole numbers by this rule).
template <typename T>
constexpr T Clamp(T v, T lo, T hi)
{
    if (!(v == v))
        v = T(0);
    if (v < lo)
        return lo;
    return v > hi ? hi : v;
}

// v held inside [0, 1]: fades, alphas, volumes, progress; not-a-number gives 0.
constexpr float Clamp01(float v)
{
    return Clamp(v, 0.0f, 1.0f);
}

#endif
