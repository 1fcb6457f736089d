// The touch field (see ui-touchfield.h).
#include "app/ui/widgets/ui-touchfield.h"

#include "app/services/luaman.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/ui-property-numbers.h"
#include "app/ui/widgets/ui-widget-frame.h"
#include "nstring.h"
#include "ovrecords.h"

#include <lua.hpp>
#include <math.h>
#include <string.h>

using namespace uiwidget;

namespace {

// Index i is the limit_type value that SetOwnProperty stores for the word, and ExportOwn writes
// the word back by that same index.
const char *const kLimitWords[4] = {"SPRING", "STOP", "SMOOTH_STOP", "SMOOTH_DRAG"};

// Every cursor lets go, and a locked one is left on the placeholder, so that the
// release clicks nothing.
void CancelCursorClicks()
{
    sman.UnlockCursors();
    for (int i = 0; i < UI_MAX_CURSORS; i++)
        sman.cursors[i].locked = &comp_null;
}

}  // namespace

// ---- one axis

void UICompTouchField::SlidingValue::AddSample()
{
    // samples keeps the last 5 values, taken on each drag move and on each frame; EndSlide reads
    // them to find the release speed.
    samples.InsertLast(value);
    while (samples.Count() > 5)
        samples.Remove(0);
}

void UICompTouchField::SlidingValue::BeginDrag()
{
    // drag_origin fixes the start of the drag, so UpdateSlide applies each delta from it rather
    // than adding up the moves.
    drag_origin = raw = value;
    jumped = false;
    moved_far = false;
    dragging = true;
    // A slow momentum (under 2) stops any glide at once; a faster one leaves velocity as it was.
    if (fabsf(momentum) < 2.0f)
        velocity = 0.0f;
}

void UICompTouchField::SlidingValue::UpdateSlide(float delta)
{
    // Nothing happens outside a drag, and a NaN delta is ignored.
    if (!dragging || !(delta == delta))
        return;
    jumped = false;
    // A drag of more than 10 units from its start sets moved_far, and Update then cancels cursor
    // clicks.
    if (fabsf(delta) > 10.0f)
        moved_far = true;
    // raw holds whole units, kept within ±1e9.
    const float new_raw = truncf(Clamp(drag_origin + delta, -1e9f, 1e9f));
    const float movement = new_raw - raw;
    // Moves in one direction add up, and a reversal restarts momentum from this move. Example:
    // moves of 3 then 4 give 7, and a following -2 gives -2.
    if (movement * momentum > 0.0f)
        momentum += movement;
    else
        momentum = movement;
    raw = new_raw;
    AddSample();
    switch (limit_type) {
    case UITOUCH_SPRING: {
        // The rubber band: the overshoot grows ever slower and stops at 50.
        const float below = raw - limit_min, above = raw - limit_max;
        // Example with limit_min 0: raw -40 gives below -40 and shows as -40 + 1600/200 = -32. At
        // -100 and beyond it is held at -50, where the curve ends.
        if (below < 0.0f)
            raw = below > -100.0f ? raw + below * below / 200.0f : limit_min - 50.0f;
        else if (above > 0.0f)
            raw = above < 100.0f ? raw - above * above / 200.0f : limit_max + 50.0f;
        value = raw;
        break;
    }
    case UITOUCH_STOP:
        // raw may run past the limits while value stays clamped, so dragging back first has to
        // undo the overshoot.
        value = Clamp(raw, limit_min, limit_max);
        break;
    case UITOUCH_SMOOTH_DRAG:
        // Here raw itself is clamped, and value only moves toward it in Update.
        raw = Clamp(raw, limit_min, limit_max);
        break;
    default:
        break;
    }
}

void UICompTouchField::SlidingValue::EndSlide()
{
    moved_far = false;
    if (!dragging)
        return;
    velocity = 0.0f;
    // Without samples or frame time there is no speed to measure.
    if (samples.Count() > 0 && interval > 0.0f) {
        // If the value moved since the last sample, the speed is that last step over one frame.
        // Otherwise it is the change across the sample buffer, spread over two frames. Example:
        // value 130, last sample 120 and interval 0.02 give velocity 500.
        const float last = samples[samples.Count() - 1];
        if (value != last)
            velocity = (value - last) / interval;
        else
            velocity = (value - samples[0]) / (2.0f * interval);
    }
    dragging = false;
}

void UICompTouchField::SlidingValue::Update(float dt)
{
    // A disabled axis is held at 0.
    if (!enabled) {
        value = 0.0f;
        return;
    }
    interval = dt;
    // momentum is bounded to ±10 and fades fast: 2.5e-5 to the power 0.02 is about 0.81 per frame.
    momentum = Clamp(momentum, -10.0f, 10.0f) * powf(2.5e-5f, dt);
    AddSample();
    if (limit_type == UITOUCH_SMOOTH_DRAG) {
        // value closes 10*dt of the gap each frame: 20% at dt 0.02. At dt 0.1 or more it lands on
        // raw.
        const float step = dt * fabsf(raw - value) * 10.0f;
        if (fabsf(raw - value) <= step)
            value = raw;
        else
            value += raw > value ? step : -step;
    } else if (limit_type == UITOUCH_SPRING || limit_type == UITOUCH_STOP) {
        if (dragging) {
            // Each UpdateSlide clears jumped, so value takes raw once per frame after a move.
            if (!jumped) {
                jumped = true;
                value = raw;
            }
        } else {
            // After release, value glides at velocity. Below 100 units/s the velocity falls by a
            // factor of 0.001 per second; above that it falls by 0.025 per second.
            value += dt * velocity;
            velocity *= fabsf(velocity) < 100.0f ? powf(0.001f, dt) : powf(0.025f, dt);
            // Under 10 units/s the glide stops, and value is rounded by adding 0.5 and truncating,
            // so 12.6 becomes 13.
            if (fabsf(velocity) < 10.0f) {
                velocity = 0.0f;
                value = truncf(Clamp(value + 0.5f, -1e9f, 1e9f));
            }
            if (limit_type == UITOUCH_SPRING) {
                // Past a limit, value is pulled back by 15*dt of the overshoot, never beyond the
                // limit. At dt 0.02 that is 30% per frame, and velocity loses 20% each frame.
                if (value < limit_min) {
                    value = fminf(value + dt * (limit_min - value) * 15.0f, limit_min);
                    velocity *= 0.8f;
                } else if (value > limit_max) {
                    value = fmaxf(value - dt * (value - limit_max) * 15.0f, limit_max);
                    velocity *= 0.8f;
                }
            }
        }
    }
    // STOP keeps value in range both while dragging and while gliding.
    if (limit_type == UITOUCH_STOP)
        value = Clamp(value, limit_min, limit_max);
}

// ---- the field

void UICompTouchField::SetValueX(float v)
{
    // Both raw and value are set, so the axis jumps to v without gliding.
    axis_x.value = axis_x.raw = v;
}

void UICompTouchField::SetValueY(float v)
{
    axis_y.value = axis_y.raw = v;
}

void UICompTouchField::SetAreaWidth(float w)
{
    area_width = w;
    UpdateDimensions();
}

void UICompTouchField::SetAreaHeight(float h)
{
    area_height = h;
    UpdateDimensions();
}

void UICompTouchField::SetContentWidth(float w)
{
    content_width = w;
    UpdateDimensions();
}

void UICompTouchField::SetContentHeight(float h)
{
    content_height = h;
    UpdateDimensions();
}

void UICompTouchField::SlideToTargetValueX(float v)
{
    // Only raw is set here; EndSlide then ends any drag and takes a release velocity from the
    // samples.
    axis_x.raw = v;
    axis_x.EndSlide();
}

void UICompTouchField::SlideToTargetValueY(float v)
{
    axis_y.raw = v;
    axis_y.EndSlide();
}

bool UICompTouchField::IsPointOverContent(vec2_t p)
{
    const vec2_t pos = GetAlignedPos();
    const float ds = dynamic_scale;
    // The content is placed at -value times the dynamic scale: value 50 at scale 2 puts its left
    // edge 100 units left of the field.
    const float x0 = pos.x - ds * axis_x.value, y0 = pos.y - ds * axis_y.value;
    return p.x >= x0 && p.y >= y0 && p.x < x0 + ds * content_width && p.y < y0 + ds * content_height;
}

bool UICompTouchField::IsPointOverViewArea(vec2_t p)
{
    const vec2_t pos = GetAlignedPos();
    const float ds = dynamic_scale;
    return p.x >= pos.x && p.y >= pos.y && p.x < pos.x + ds * area_width && p.y < pos.y + ds * area_height;
}

void UICompTouchField::UnlockSlideGrip()
{
    // Ending the slide on each enabled axis turns any drag in progress into a glide.
    for (SlidingValue *a : {&axis_x, &axis_y}) {
        if (!a->enabled)
            continue;
        a->EndSlide();
    }
    grip = false;
}

void UICompTouchField::OnScreenEnter(Screen *)
{
    // Entering or leaving a screen drops any grip.
    UnlockSlideGrip();
}

void UICompTouchField::OnScreenLeave(Screen *)
{
    UnlockSlideGrip();
}

int UICompTouchField::ProcessEvent(ov_event_t *event)
{
    // Returns 1 when the field takes the event, 0 to let it pass on.
    if (!event)
        return 0;
    const bool first_pointer = event->index == 0;
    const vec2_t at = {(float)event->x, (float)event->y};
    const float ds = dynamic_scale;
    switch (event->type) {
    case OV_EVENT_BUTTON_DOWN:
        // Presses of other pointers are taken but do nothing, so only the first pointer drives the
        // field.
        if (!first_pointer)
            return 1;
        // With only_inside_view the press must land in the visible area; otherwise it may land
        // anywhere over the shifted content.
        if (only_inside_view ? !IsPointOverViewArea(at) : !IsPointOverContent(at))
            return 0;
        for (SlidingValue *a : {&axis_x, &axis_y})
            if (a->enabled)
                a->BeginDrag();
        grip = true;
        press_x = current_x = at.x;
        press_y = current_y = at.y;
        return 1;
    case OV_EVENT_POINTER_MOVE:
        if (!first_pointer)
            return 1;
        if (!grip)
            return 0;
        current_x = at.x;
        current_y = at.y;
        // At scale 0 the travel has no size in content units.
        if (ds != 0.0f) {
            if (axis_x.enabled)
                axis_x.UpdateSlide((press_x - current_x) / ds);
            if (axis_y.enabled)
                axis_y.UpdateSlide((press_y - current_y) / ds);
        }
        return 1;
    case OV_EVENT_BUTTON_UP:
        if (!first_pointer)
            return 1;
        if (!grip)
            return 0;
        for (SlidingValue *a : {&axis_x, &axis_y})
            if (a->enabled)
                a->EndSlide();
        current_x = at.x;
        current_y = at.y;
        grip = false;
        return 1;
    case OV_EVENT_WHEEL:
        // While no drag holds the field, the wheel moves y by event->wheel/120 units as one whole
        // drag, so EndSlide can turn it into a glide. The event still passes on.
        if (!grip && axis_y.enabled) {
            axis_y.BeginDrag();
            axis_y.UpdateSlide((float)event->wheel / 120.0f);
            axis_y.EndSlide();
        }
        return 0;
    default:
        return 0;
    }
}

void UICompTouchField::Update(float dt)
{
    // A field whose screen is no longer on top lets go of its drag.
    if (grip && owner != sman.PeekScreen(0))
        UnlockSlideGrip();
    axis_x.Update(dt);
    axis_y.Update(dt);
    // A drag past 10 units counts as a scroll, so releasing it clicks nothing.
    if (axis_x.moved_far || axis_y.moved_far)
        CancelCursorClicks();
}

void UICompTouchField::UpdateDimensions()
{
    axis_x.limit_min = 0.0f;
    // The offset runs from 0 to content minus area: content 500 and area 200 give 0..300, and
    // content smaller than the area gives 0..0.
    axis_x.limit_max = fmaxf(content_width - area_width, 0.0f);
    axis_y.limit_min = 0.0f;
    axis_y.limit_max = fmaxf(content_height - area_height, 0.0f);
    SetScaledSize(area_width, area_height);
}

void UICompTouchField::EditUpdate(float)
{
    const vec2_t s = GetStaticPos();
    // In the editor the area follows the mouse's distance from the anchor, doubled on a centred
    // axis.
    area_width = fabsf(mpos.x - s.x);
    if (align & UIALIGN_HCENTER)
        area_width *= 2.0f;
    area_height = fabsf(mpos.y - s.y);
    if (align & UIALIGN_VCENTER)
        area_height *= 2.0f;
    UpdateDimensions();
}

void UICompTouchField::Draw()
{
    // The debug overlay shows only in developer mode, while editing or holding Shift.
    if (!prog.parms.developer_mode || !(sman.edit_mode || ov->OV_GetKeyStatei(OV_KEY_SHIFT)))
        return;
    const vec2_t pos = GetAlignedPos();
    const float ds = dynamic_scale;
    SetDrawState(this, alpha * color.a);
    ov->OV_SetColor(0.0f, 0.0f, 0.0f);
    ov->OV_DrawRect(pos.x, pos.y, width, height);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetAlpha(0.75f);
    ov->OV_DrawRect(pos.x - ds * axis_x.value, pos.y - ds * axis_y.value, ds * content_width, ds * content_height);
    ov->OV_SetAlpha(alpha * color.a);
    if (grip)
        ov->OV_DrawLine(press_x, press_y, current_x, current_y);
    ov->OV_SetColor(1.0f, 0.0f, 0.0f);
    // The red line shows momentum at twice its size, drawn from the press point.
    ov->OV_DrawLine(press_x, press_y, press_x + 2.0f * axis_x.momentum, press_y + 2.0f * axis_y.momentum);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    // The overlay font is looked up once and then kept.
    if (!overlay_font_)
        overlay_font_ = ov->OV_GetFont("core/console.mft");
    if (overlay_font_)
        ov->OV_DrawTextf(overlay_font_, pos.x, pos.y, "vel %.2f", axis_y.velocity);
}

void UICompTouchField::InheritOwn(const UICompTouchField &t)
{
    area_width = t.area_width;
    area_height = t.area_height;
    content_width = t.content_width;
    content_height = t.content_height;
    only_inside_view = t.only_inside_view;
    // Axis state (values, limits and drag state) is copied only from another field.
    if (&t != this) {
        axis_x = t.axis_x;
        axis_y = t.axis_y;
    }
}

int UICompTouchField::GetOwnProperty(const char *prop, lua_State *L)
{
    if (nStringsMatch(prop, "touchfield.value_x") || nStringsMatch(prop, "touchfield.value_y")) {
        // prop[17] is the axis letter in "touchfield.value_x" and "touchfield.value_y".
        lua_pushnumber(L, prop[17] == 'x' ? axis_x.value : axis_y.value);
        return 1;
    }
    // touchfield.values returns two numbers, x first.
    if (nStringsMatch(prop, "touchfield.values")) {
        lua_pushnumber(L, axis_x.value);
        lua_pushnumber(L, axis_y.value);
        return 2;
    }
    if (nStringsMatch(prop, "touchfield.area_width") || nStringsMatch(prop, "touchfield.area_height")) {
        lua_pushnumber(L, nStringsMatch(prop, "touchfield.area_width") ? area_width : area_height);
        return 1;
    }
    if (nStringsMatch(prop, "touchfield.content_width") || nStringsMatch(prop, "touchfield.content_height")) {
        lua_pushnumber(L, nStringsMatch(prop, "touchfield.content_width") ? content_width : content_height);
        return 1;
    }
    if (nStringsMatch(prop, "touchfield.limits_x") || nStringsMatch(prop, "touchfield.limits_y")) {
        const SlidingValue &a = nStringsMatch(prop, "touchfield.limits_x") ? axis_x : axis_y;
        lua_pushnumber(L, a.limit_min);
        lua_pushnumber(L, a.limit_max);
        return 2;
    }
    ov->OV_Popupf(1, "UICompTouchField::GetProperty: Unknown Property '%s'\n", prop);
    return 0;
}

int UICompTouchField::SetOwnProperty(const char *prop, lua_State *L)
{
    // The first number of the property, read only by a property that takes one.
    auto v = [&] { return UIPropertyFloat(this, L, 2, prop); };
    if (nStringsMatch(prop, "touchfield.value_x")) {
        SetValueX(v());
    } else if (nStringsMatch(prop, "touchfield.value_y")) {
        SetValueY(v());
    } else if (nStringsMatch(prop, "touchfield.target_value_x")) {
        SlideToTargetValueX(v());
    } else if (nStringsMatch(prop, "touchfield.target_value_y")) {
        SlideToTargetValueY(v());
    } else if (nStringsMatch(prop, "touchfield.area_width")) {
        SetAreaWidth(v());
    } else if (nStringsMatch(prop, "touchfield.area_height")) {
        SetAreaHeight(v());
    } else if (nStringsMatch(prop, "touchfield.content_width")) {
        SetContentWidth(v());
    } else if (nStringsMatch(prop, "touchfield.content_height")) {
        SetContentHeight(v());
    } else if (nStringsMatch(prop, "touchfield.axis_x_enabled")) {
        axis_x.enabled = LuaToFlag(L, 2);
    } else if (nStringsMatch(prop, "touchfield.axis_y_enabled")) {
        axis_y.enabled = LuaToFlag(L, 2);
    } else if (nStringsMatch(prop, "touchfield.limits_x") || nStringsMatch(prop, "touchfield.limits_y")) {
        SlidingValue &a = nStringsMatch(prop, "touchfield.limits_x") ? axis_x : axis_y;
        // The upper limit comes from stack slot 3. An upper limit below the lower one collapses
        // the range to lo.
        const float lo = v(), hi = UIPropertyFloat(this, L, 3, prop);
        a.limit_min = lo;
        a.limit_max = hi > lo ? hi : lo;
    } else if (nStringsMatch(prop, "touchfield.limit_type")) {
        const char *word = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
        // A missing or unknown word falls back to SPRING, and the type is set on both axes
        // together.
        int kind = UITOUCH_SPRING;
        for (int i = 0; i < 4; i++)
            if (word && strcmp(word, kLimitWords[i]) == 0)  // as written: "stop" is another word
                kind = i;
        axis_x.limit_type = axis_y.limit_type = kind;
    } else if (nStringsMatch(prop, "touchfield.allow_dragging_only_inside_view_area")) {
        only_inside_view = LuaToFlag(L, 2);
    } else {
        ov->OV_Popupf(1, "UICompTouchField::SetProperty: Unknown Property '%s'\n", prop);
    }
    return 0;
}

void UICompTouchField::ExportOwn(FILE *f, const UICompTouchField &t)
{
    // Only values that differ from t are written.
    if (only_inside_view != t.only_inside_view)
        fprintf(f, "SetProperty (\"touchfield.allow_dragging_only_inside_view_area\", %s);\n",
                only_inside_view ? "true" : "false");
    if (area_width != t.area_width)
        fprintf(f, "SetProperty (\"touchfield.area_width\", %g);\n", area_width);
    if (area_height != t.area_height)
        fprintf(f, "SetProperty (\"touchfield.area_height\", %g);\n", area_height);
    if (content_width != t.content_width)
        fprintf(f, "SetProperty (\"touchfield.content_width\", %g);\n", content_width);
    if (content_height != t.content_height)
        fprintf(f, "SetProperty (\"touchfield.content_height\", %g);\n", content_height);
    if (axis_x.enabled != t.axis_x.enabled)
        fprintf(f, "SetProperty (\"touchfield.axis_x_enabled\", %d);\n", axis_x.enabled ? 1 : 0);
    if (axis_y.enabled != t.axis_y.enabled)
        fprintf(f, "SetProperty (\"touchfield.axis_y_enabled\", %d);\n", axis_y.enabled ? 1 : 0);
    if (axis_x.limit_type != t.axis_x.limit_type) {
        // Only the x axis type is written, since SetOwnProperty always sets both axes at once. An
        // out-of-range type is written as SPRING.
        const int k = axis_x.limit_type >= 0 && axis_x.limit_type < 4 ? axis_x.limit_type : 0;
        fprintf(f, "SetProperty (\"touchfield.limit_type\", \"%s\");\n", kLimitWords[k]);
    }
}
