// The small maths every layer above the services repeats: the ease curve of the
// animations, the length of a vector and the distance of two points, and the rotation
// of the drawing about a point. Pi, the angles and the clamps (nmaths.h) and a number
// made a whole int without overflow (SaturatedInt, nnumber.h) are the engine's and the
// application's shared helpers.
//
// Inline and pure: any thread. Each rule is the one the game's results are made with;
// where copies differed, the one that keeps a not-a-number from spreading was kept.
#ifndef APP_SERVICES_SMALL_MATHS_H
#define APP_SERVICES_SMALL_MATHS_H

#include "nmaths.h"
#include "nnumber.h"
#include "orvex.h"

#include <math.h>

#include <algorithm>

// The ease-in-out curve of the animations, 1 - cos((pi/2) sin((pi/2) t)), with t
// clamped to [0, 1] first: 0 at 0, 1 at 1, flat at both ends.
inline float EaseInOut(float t)
{
    return 1.0f - cosf(kHalfPi * sinf(kHalfPi * Clamp01(t)));
}

// The length of a vector.
inline float Length(vec2_t v)
{
    return sqrtf(v.x * v.x + v.y * v.y);
}

// The squared distance between two points (for comparing with a squared reach).
inline float DistanceSquared(vec2_t a, vec2_t b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The distance between two points.
inline float Distance(vec2_t a, vec2_t b)
{
    return sqrtf(DistanceSquared(a, b));
}

// The transform that rotates the drawing by angle (radians) about the point s:
// x' = s + R (x - s), for OV_PushTransform.
inline nTransform RotationAbout(vec2_t s, float angle)
{
    const float c = cosf(angle), sn = sinf(angle);
    return nTransform{{c, -sn, 0.0f, s.x - c * s.x + sn * s.y,
                       sn, c, 0.0f, s.y - sn * s.x - c * s.y,
                       0.0f, 0.0f, 1.0f, 0.0f,
                       0.0f, 0.0f, 0.0f, 1.0f}};
}

// Narrows [*t0, *t1] to the part of the line base + t x dir (one axis of it) that lies
// within [lo, hi]; the range is left empty (*t0 > *t1) when none does. In double, so
// that no position or length far out of the screen overflows. Clipping a line on both
// axes gives the part of it inside a rectangle: what a loop along a line of any length
// needs to visit of it.
inline void ClipToSlab(double base, double dir, double lo, double hi, double *t0, double *t1)
{
    if (dir == 0.0) {
        if (!(base >= lo && base <= hi)) {
            *t0 = 1.0;
            *t1 = 0.0;
        }
        return;
    }
    const double a = (lo - base) / dir, b = (hi - base) / dir;
    *t0 = std::max(*t0, std::min(a, b));
    *t1 = std::min(*t1, std::max(a, b));
}

#endif
