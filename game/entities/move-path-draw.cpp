// Movement paths beside the world: the obstacle test of new points and the line of
// arrows drawn along the path, with the pulse that runs along it once it is released.
// Only the arrows that can fall on the screen are visited, at most MAX_ARROWS_DRAWN a
// frame: a path of any length costs a screen's worth of arrows.
#include "game/entities/move-path.h"

#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "game/entities/entity-types.h"
#include "game/entities/stock.h"
#include "game/game-util.h"
#include "game/scape.h"
#include "game/world-counters.h"
#include "ovrecords.h"

#include <math.h>

namespace {

// Spacing of the arrows and the reach of the direction estimate (world units).
const float ARROW_SPACING = 25.0f;
// Distance of the first arrow from the path's origin.
const float FIRST_ARROW = 0.1f;
// The largest an arrow swells with the pulse.
const float MOST_ARROW_SIZE = 1.5f;

// The world's rectangle whose points an arrow drawn at them can show on the program's
// screen: the screen grown by an arrow's reach, taken back through the drawing's
// transform (the battle screen's world scale; its plane part, inverted), the
// average-scale correction and the world's camera, EntityScreenPoint's steps undone.
// Each step maps rectangles to parallelograms, so the corners bound the result.
// Everything when the view cannot be taken back (a transform or zoom without an inverse).
struct WorldBox {
    double x0 = -HUGE_VAL, y0 = -HUGE_VAL, x1 = HUGE_VAL, y1 = HUGE_VAL;
};

WorldBox VisibleBox(const ov_bitmap_t *arrow) {
    WorldBox box;
    Scape *world = GetScape();
    if (world == nullptr || !(world->zoom > 0.0f) || !isfinite(world->zoom)) {
        return box;
    }
    const nTransform t = ov->OV_PeekTransform();
    const double a = t.m[0], b = t.m[1], tx = t.m[3], c = t.m[4], d = t.m[5], ty = t.m[7];
    const double det = a * d - b * c;
    if (!(fabs(det) > 1e-12) || !isfinite(det)) {
        return box;
    }
    // The arrow's reach in the drawing's units is scaled by the transform: taken in the
    // screen's pixels by the larger of its axes' factors.
    const double factor = fmax(hypot(a, c), hypot(b, d));
    const double reach = (MOST_ARROW_SIZE * 0.5 * hypot((double)arrow->width, (double)arrow->height) + 1.0) * factor;
    const double sx[2] = {-reach, (double)prog.parms.width + reach};
    const double sy[2] = {-reach, (double)prog.parms.height + reach};
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (double px : sx) {
        for (double py : sy) {
            // The drawing's point that the transform puts at (px, py).
            const double u = px - tx, v = py - ty;
            const vec2_t drawn = {(float)((d * u - b * v) / det), (float)((a * v - c * u) / det)};
            const vec2_t s = UnadjustPosByAverageScale(drawn);
            const double wx = s.x / (double)world->zoom + world->camera.x;
            const double wy = s.y / (double)world->zoom + world->camera.y;
            x0 = fmin(x0, wx);
            x1 = fmax(x1, wx);
            y0 = fmin(y0, wy);
            y1 = fmax(y1, wy);
        }
    }
    if (!(isfinite(x0) && isfinite(x1) && isfinite(y0) && isfinite(y1))) {
        return box;
    }
    box.x0 = x0;
    box.x1 = x1;
    box.y0 = y0;
    box.y1 = y1;
    return box;
}

}  // namespace

bool MovePath::IsInsideObstacle(vec2_t p) {
    Scape *world = GetScape();
    return world != nullptr && world->IsPointInsideObstacle(p, OBSTACLE_CLEARANCE, nullptr);
}

void MovePath::GetArrowLook(float d, float *alpha, float *size) const {
    float w = (pulse_time - d / 2000.0f) * 10.0f;
    float q = 0.0f;
    if (!held && w > 0.0f && w < kTwoPi) {
        q = (1.0f - cosf(w)) / 4.0f;
    }
    *alpha = 0.5f + q;
    *size = 1.0f + q;
}

void MovePath::Draw(float from) const {
    Scape *world = GetScape();
    ov_bitmap_t *arrow = world != nullptr && world->stock != nullptr ? world->stock->bm_path_arrow : nullptr;
    if (ov == nullptr) {
        return;
    }
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    if (arrow != nullptr && count > 1 && !(from >= length)) {
        const WorldBox box = VisibleBox(arrow);
        int budget = MAX_ARROWS_DRAWN;
        // Segment i holds the arrows GetPoint places on it: those beyond the cumulative
        // length of its first point (the first segment also those before the path's
        // start, which it extrapolates) up to that of its last.
        for (int i = 0; i + 1 < count && budget > 0; i++) {
            const MovePathPoint &a = points[i];
            const MovePathPoint &b = points[i + 1];
            double lo = i == 0 ? -HUGE_VAL : (double)a.cum_len;
            double hi = b.cum_len;
            lo = fmax(lo, fmax((double)from, (double)FIRST_ARROW) - 1.0);
            hi = fmin(hi, (double)length);
            if (b.seg_len > 0.0f) {
                // The point at d is b + (a - b) u / seg_len with u = b.cum_len - d.
                double u0 = -HUGE_VAL, u1 = HUGE_VAL;
                ClipToSlab(b.x, ((double)a.x - b.x) / b.seg_len, box.x0, box.x1, &u0, &u1);
                ClipToSlab(b.y, ((double)a.y - b.y) / b.seg_len, box.y0, box.y1, &u0, &u1);
                lo = fmax(lo, (double)b.cum_len - u1);
                hi = fmin(hi, (double)b.cum_len - u0);
            } else if (!(b.x >= box.x0 && b.x <= box.x1 && b.y >= box.y0 && b.y <= box.y1)) {
                continue;
            }
            if (!(lo <= hi)) {
                continue;
            }
            // One arrow more at each end: the arrows' distances are tested below as GetPoint
            // and the loop over every arrow test them, in double (far along a long path a
            // float distance would round neighbouring arrows together).
            const double k0 = fmax(0.0, floor((lo - FIRST_ARROW) / ARROW_SPACING) - 1.0);
            const double k1 = ceil((hi - FIRST_ARROW) / ARROW_SPACING) + 1.0;
            const int n = SaturatedInt(k1 - k0 + 1.0, 0, budget);
            for (int j = 0; j < n; j++) {
                const double d = (double)FIRST_ARROW + (double)ARROW_SPACING * (k0 + j);
                if (!(d < length) || d < from || !(d <= b.cum_len) || (i > 0 && !(d > a.cum_len))) {
                    continue;
                }
                vec2_t at = {b.x, b.y};
                if (b.seg_len > 0.0f) {
                    const double f = ((double)b.cum_len - d) / b.seg_len;
                    at = vec2_t{(float)(b.x + ((double)a.x - b.x) * f), (float)(b.y + ((double)a.y - b.y) * f)};
                }
                DrawArrow(arrow, (float)d, at);
                budget--;
            }
        }
    }
    ov->OV_SetAlpha(1.0f);
}

void MovePath::DrawArrow(ov_bitmap_t *arrow, float d, vec2_t on_path) const {
    world_counters.path_arrows++;
    vec2_t ahead = GetPoint(d + ARROW_SPACING);
    vec2_t behind = GetPoint(d - ARROW_SPACING);
    float direction = atan2f(ahead.y - behind.y, ahead.x - behind.x);
    vec2_t at = EntityScreenPoint(on_path);
    float alpha, size;
    GetArrowLook(d, &alpha, &size);
    ov->OV_SetAlpha(alpha);
    ov->OV_DrawBitmapRS(arrow, at.x, at.y, direction, size);
}
