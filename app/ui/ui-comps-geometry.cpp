// Component geometry: where a component is on the virtual screen, its depth, centre
// and bounding size, the inherited alpha, angle and scale, hit tests, the view test,
// the state tests, the dynamic scale and the conversion of position types.
#include "app/ui/ui-comps.h"

#include "app/ui/ui-comps-internal.h"
#include "app/ui/widgets/ui-touchfield.h"
#include "app/ui/widgets/ui-touchgrid.h"

#include <math.h>

namespace {

// Angles with a smaller magnitude count as no rotation, and the axis-aligned paths below are used.
const float kAngleEpsilon = 1e-6f;

// The position part along one axis: size x (position + offset), with the position
// rounded to whole units first when snapping.
float Relative(float size, float pos, float offset, bool snap)
{
    // Only the position part is rounded: with size 800 and position 0.3333, 0.5 + 266.64 truncates
    // to 267, and the offset is then added unrounded.
    if (snap)
        return truncf(0.5f + size * pos) + size * offset;  // whole, of any size
    return size * (pos + offset);
}

}  // namespace

// Recurses up the parent chain: a child starts at its parent's static position, moves back by the
// parent's scroll, then by its anchor and its own position, and is finally turned by the parent's
// angle.
vec2_t UIComp::GetStaticPos()
{
    vec2_t p;
    if (parent) {
        p = parent->GetStaticPos();
        // Children of a scroll area move with its content, by whole units.
        if (parent->type == UICOMP_TOUCHFIELD) {
            if (UICompTouchField *field = dynamic_cast<UICompTouchField *>(parent)) {
                // The scroll value is truncated before scaling, so a value of 12.7 with a dynamic
                // scale of 2 shifts children by 24.
                p.x -= truncf(field->axis_x.value) * parent->dynamic_scale;
                p.y -= truncf(field->axis_y.value) * parent->dynamic_scale;
            }
        } else if (parent->type == UICOMP_TOUCHGRID) {
            if (UICompTouchGrid *grid = dynamic_cast<UICompTouchGrid *>(parent)) {
                p.x -= truncf(grid->axis_x.current_offset) * parent->dynamic_scale;
                p.y -= truncf(grid->axis_y.current_offset) * parent->dynamic_scale;
            }
        }
        // Anchor flags are tested independently, and each one that is set adds its share of the
        // parent's size.
        if (parent_anchor & UIALIGN_HCENTER)
            p.x += parent->width / 2.0f;
        if (parent_anchor & UIALIGN_RIGHT)
            p.x += parent->width;
        if (parent_anchor & UIALIGN_VCENTER)
            p.y += parent->height / 2.0f;
        if (parent_anchor & UIALIGN_BOTTOM)
            p.y += parent->height;
        // RELATIVE_TO_SCREEN measures against the view size and RELATIVE_TO_PARENT against the
        // parent's size; for example, 0.5 of a parent 200 wide adds 100.
        if (position_type == UIPOS_RELATIVE_TO_SCREEN || position_type == UIPOS_RELATIVE_TO_PARENT) {
            const bool screen = position_type == UIPOS_RELATIVE_TO_SCREEN;
            const float w = screen ? (float)uiview::W() : parent->width;
            const float h = screen ? (float)uiview::H() : parent->height;
            p.x += Relative(w, position_x, position_offset_x, snap_position_to_pixels);
            p.y += Relative(h, position_y, position_offset_y, snap_position_to_pixels);
        } else {
            // Any other position type is in absolute units.
            p.x += position_x + position_offset_x;
            p.y += position_y + position_offset_y;
        }
        return RotateByParent(p);
    }
    // A root component starts at the view's corner when its origin is virtual, and at 0,0
    // otherwise.
    const bool virtual_origin = screen_origin == UIORIGIN_VIRTUAL;
    p.x = virtual_origin ? uiview::X() : 0.0f;
    p.y = virtual_origin ? uiview::Y() : 0.0f;
    if (position_type == UIPOS_RELATIVE_TO_SCREEN || position_type == UIPOS_RELATIVE_TO_PARENT) {
        p.x += Relative((float)uiview::W(), position_x, position_offset_x, snap_position_to_pixels);
        p.y += Relative((float)uiview::H(), position_y, position_offset_y, snap_position_to_pixels);
    } else {
        p.x += position_x + position_offset_x;
        p.y += position_y + position_offset_y;
    }
    // Root anchors use integer halves, so a width of 1023 centres at 511.
    const int w = virtual_origin ? uiview::W() : uiview::ProgramW();
    const int h = virtual_origin ? uiview::H() : uiview::ProgramH();
    if (parent_anchor & UIALIGN_HCENTER)
        p.x += (float)(w / 2);
    if (parent_anchor & UIALIGN_RIGHT)
        p.x += (float)w;
    if (parent_anchor & UIALIGN_VCENTER)
        p.y += (float)(h / 2);
    if (parent_anchor & UIALIGN_BOTTOM)
        p.y += (float)h;
    return p;
}

// Turns the point about the parent's static position by the parent's full inherited angle; with no
// parent, or when the angle is not inherited, the point is returned as it is.
vec2_t UIComp::RotateByParent(vec2_t p)
{
    if (!parent || !inherit_angle)
        return p;
    const vec2_t c = parent->GetStaticPos();
    const float a = parent->GetStaticAngle();
    const float dx = p.x - c.x, dy = p.y - c.y;
    const float ca = cosf(a), sa = sinf(a);
    return vec2_t{c.x + dx * ca - dy * sa, c.y + dy * ca + dx * sa};
}

float UIComp::GetStaticPosZ()
{
    // Depth is a fraction of the view height, and each ancestor's depth is added to it.
    float z = (position_z + position_offset_z) * (float)uiview::H();
    if (parent)
        z += parent->GetStaticPosZ();
    return z;
}

// Moves the top-left corner back from the static position by the alignment, for example by half
// the width for HCENTER.
vec2_t UIComp::GetAlignedPos()
{
    vec2_t p = GetStaticPos();
    if (align & UIALIGN_HCENTER)
        p.x -= width / 2.0f;
    if (align & UIALIGN_RIGHT)
        p.x -= width;
    if (align & UIALIGN_VCENTER)
        p.y -= height / 2.0f;
    if (align & UIALIGN_BOTTOM)
        p.y -= height;
    return p;
}

// A rotated component turns about its static position, so the alignment moves the
// centre along the rotated axes.
vec2_t UIComp::GetCenterPos()
{
    const float a = GetStaticAngle();
    if (fabsf(a) < kAngleEpsilon) {
        vec2_t p = GetAlignedPos();
        return vec2_t{p.x + width / 2.0f, p.y + height / 2.0f};
    }
    // The rotated corner runs through the static position and the edges follow the rotated axes:
    // at 90 degrees (c=0, s=1) the unaligned centre is p + (-h/2, w/2).
    const vec2_t p = GetStaticPos();
    const float c = cosf(a), s = sinf(a);
    vec2_t r{p.x + (width * c - height * s) / 2.0f, p.y + (width * s + height * c) / 2.0f};
    if (align & UIALIGN_HCENTER) {
        r.x -= width * c / 2.0f;
        r.y -= width * s / 2.0f;
    }
    if (align & UIALIGN_RIGHT) {
        r.x -= width * c;
        r.y -= width * s;
    }
    if (align & UIALIGN_VCENTER) {
        r.x -= -height * s / 2.0f;
        r.y -= height * c / 2.0f;
    }
    if (align & UIALIGN_BOTTOM) {
        r.x -= -height * s;
        r.y -= height * c;
    }
    return r;
}

// Size of the axis-aligned box around the rotated rectangle: 100 by 50 at 90 degrees gives 50 by
// 100, and at 45 degrees about 106 by 106.
vec2_t UIComp::GetBoundingRectangleSize()
{
    const float a = GetStaticAngle();
    const float c = fabsf(cosf(a)), s = fabsf(sinf(a));
    return vec2_t{width * c + height * s, height * c + width * s};
}

// The alpha is multiplied down the chain and each level applies its own fading_akey: a child with
// alpha 0.5 and akey 1 under a parent that yields 0.4 gets 0.2.
float UIComp::GetStaticAlpha()
{
    float a = alpha;
    if (parent)
        a *= parent->GetStaticAlpha();
    return a * fading_akey;
}

float UIComp::GetStaticAngle()
{
    // Angles add up the chain only while each link inherits; the first component that does not
    // inherit ends the sum.
    if (parent && inherit_angle)
        return angle + parent->GetStaticAngle();
    return angle;
}

float UIComp::GetStaticScale()
{
    // Scales multiply up the chain on the same terms as the angles.
    if (parent && inherit_scale)
        return scale * parent->GetStaticScale();
    return scale;
}

float UIComp::GetDynamicScale()
{
    // Returns the value cached by the last CalculateDynamicScale, without recomputing it.
    return dynamic_scale;
}

// The component's place in its parent's rotated frame: its static position relative
// to the parent's, turned back by the parent's angle. A given point is mapped the same
// way (screen to object) or back (object to screen), so the two are inverses.
vec2_t UIComp::MapScreenSpacePointToObjectSpace(vec2_t p)
{
    // With no parent, or when the angle is not inherited, the point is returned unchanged;
    // otherwise the result is relative to the parent's static position.
    if (!parent || !inherit_angle)
        return p;
    const vec2_t c = parent->GetStaticPos();
    const float a = -parent->GetStaticAngle();
    const float dx = p.x - c.x, dy = p.y - c.y;
    return vec2_t{dx * cosf(a) - dy * sinf(a), dy * cosf(a) + dx * sinf(a)};
}

vec2_t UIComp::MapObjectSpacePointToScreenSpace(vec2_t p)
{
    if (!parent || !inherit_angle)
        return p;
    const vec2_t c = parent->GetStaticPos();
    const float a = parent->GetStaticAngle();
    return vec2_t{c.x + p.x * cosf(a) - p.y * sinf(a), c.y + p.y * cosf(a) + p.x * sinf(a)};
}

bool UIComp::IsPointOver(const vec2_t &p)
{
    const float a = GetStaticAngle();
    // Without rotation this is a closed rectangle test, so points on the edges count as over.
    if (fabsf(a) < kAngleEpsilon) {
        const vec2_t q = GetAlignedPos();
        return q.x <= p.x && p.x <= q.x + width && q.y <= p.y && p.y <= q.y + height;
    }
    // The point is turned into the component's own frame about its static position, then shifted
    // by the alignment so that the box spans 0..width and 0..height.
    const vec2_t s = GetStaticPos();
    const float dx = p.x - s.x, dy = p.y - s.y;
    const float c = cosf(-a), sn = sinf(-a);
    float lx = dx * c - dy * sn;
    float ly = dy * c + dx * sn;
    if (align & UIALIGN_HCENTER)
        lx += width / 2.0f;
    if (align & UIALIGN_VCENTER)
        ly += height / 2.0f;
    if (align & UIALIGN_RIGHT)
        lx += width;
    if (align & UIALIGN_BOTTOM)
        ly += height;
    return 0.0f <= lx && lx <= width && 0.0f <= ly && ly <= height;
}

bool UIComp::IsPointOverExpandedArea(const vec2_t &p, float margin)
{
    // Tests the point and its eight neighbours at margin times dynamic_scale; a margin of 10 at
    // scale 2 samples offsets of ±20. Only these nine points are checked, not the whole band
    // between them.
    const float m = margin * dynamic_scale;
    for (int j = -1; j <= 1; j++)
        for (int i = -1; i <= 1; i++)
            if (IsPointOver(vec2_t{p.x - (float)i * m, p.y - (float)j * m}))
                return true;
    return false;
}

bool UIComp::IsInView()
{
    vec2_t pos, size;
    // A rotated component is tested by its bounding box, centred on its true centre.
    if (fabsf(GetStaticAngle()) < kAngleEpsilon) {
        pos = GetAlignedPos();
        size = vec2_t{width, height};
    } else {
        size = GetBoundingRectangleSize();
        const vec2_t c = GetCenterPos();
        pos = vec2_t{c.x - size.x / 2.0f, c.y - size.y / 2.0f};
    }
    const float vx = uiview::X(), vy = uiview::Y();
    // A component counts as out of view only when it lies entirely beyond one side; touching the
    // edge still counts as in view.
    if (pos.x + size.x < vx || pos.y + size.y < vy)
        return false;
    if (pos.x > vx + (float)uiview::W() || pos.y > vy + (float)uiview::H())
        return false;
    return true;
}

bool UIComp::IsVisible()
{
    // A fading component whose akey has reached 0 or below is hidden, as is one whose features are
    // missing; any hidden ancestor hides it too.
    if (!visible || (fading && fading_akey <= 0.0f) || !features_present)
        return false;
    return !parent || parent->IsVisible();
}

bool UIComp::IsActive()
{
    // Any fading component is inactive, even one that is still partly shown.
    if (!active || fading)
        return false;
    return !parent || parent->IsActive();
}

bool UIComp::IsInteractive()
{
    return interactive && IsVisible() && IsActive();
}

// Scale types 1 and 2 with a side of 0 or less keep the factor 1.
void UIComp::CalculateDynamicScale()
{
    const float vw = (float)uiview::W(), vh = (float)uiview::H();
    // Reset on every call, so scale types not handled below keep a factor of 1.
    screen_factor = 1.0f;
    switch (scale_type) {
    case UISCALE_FIT_INSIDE_SCREEN:
        // With a 1280x720 view and a 640x480 component, fitting inside gives min(2, 1.5) = 1.5 and
        // covering gives 2.
        if (width > 0.0f && height > 0.0f)
            screen_factor = fminf(vw / width, vh / height);
        break;
    case UISCALE_FIT_TO_COVER_SCREEN:
        if (width > 0.0f && height > 0.0f)
            screen_factor = fmaxf(vw / width, vh / height);
        break;
    case UISCALE_RELATIVE_TO_SCREEN_WIDTH:
        screen_factor = uiview::ScaleX();
        break;
    case UISCALE_RELATIVE_TO_SCREEN_HEIGHT:
        screen_factor = uiview::ScaleY();
        break;
    case UISCALE_RELATIVE_TO_SCREEN_SIZE:
        screen_factor = uiview::ScaleMin();
        break;
    case UISCALE_RELATIVE_TO_PARENT:
        // Uses the parent's factor as it was last computed, so the parent must be calculated
        // first.
        screen_factor = parent ? parent->screen_factor : uiview::ScaleMin();
        break;
    default:
        break;
    }
    // For example, a static scale of 0.5 with a screen factor of 2 gives 1.
    dynamic_scale = GetStaticScale() * screen_factor;
}

// The unscaled size is stored first because the fit types read width and height; the result is
// then scaled, so 640x480 fitted inside a 1280x720 view at scale 1 becomes 960x720.
void UIComp::SetScaledSize(float w, float h)
{
    width = w;
    height = h;
    CalculateDynamicScale();
    width *= dynamic_scale;
    height *= dynamic_scale;
}

void UIComp::ConvertPositionType(int new_type)
{
    const float vw = (float)uiview::W(), vh = (float)uiview::H();
    float x = position_x, y = position_y;
    // RELATIVE_TO_PARENT without a parent is measured against the view size, as GetStaticPos does
    // for a root.
    if (position_type == UIPOS_RELATIVE_TO_PARENT && parent) {
        x *= parent->width;
        y *= parent->height;
    } else if (position_type == UIPOS_RELATIVE_TO_SCREEN || position_type == UIPOS_RELATIVE_TO_PARENT) {
        x *= vw;
        y *= vh;
    }
    position_type = new_type;
    // When the parent has no positive size, the position is measured against the view size
    // instead.
    if (new_type == UIPOS_RELATIVE_TO_PARENT && parent && parent->width > 0.0f && parent->height > 0.0f) {
        x /= parent->width;
        y /= parent->height;
    } else if (new_type == UIPOS_RELATIVE_TO_SCREEN || new_type == UIPOS_RELATIVE_TO_PARENT) {
        x /= vw;
        y /= vh;
    }
    position_x = x;
    position_y = y;
}
