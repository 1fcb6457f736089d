// The touch grid (see ui-touchgrid.h).
#include "app/ui/widgets/ui-touchgrid.h"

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

// ---- one axis

void UICompTouchGrid::AxisValue::Select(int step)
{
    // A grid of fewer than one step has only step 0.
    const int last = num_steps > 1 ? num_steps - 1 : 0;
    // selected stays within 0..num_steps-1 and target_offset follows it. For example, 5 steps of
    // 40 with step 9 select 4 and target 160; Update then glides current_offset there.
    selected = Clamp(step, 0, last);
    target_offset = (float)selected * step_size;
}

int UICompTouchGrid::AxisValue::ApplyDrag(float delta)
{
    // Returns 1 when the caller may restart its drag line from the current point: always on a
    // disabled axis, and whenever a step is taken.
    if (!enabled)
        return 1;
    if (!(delta == delta))
        return 0;
    // The sign is reversed, so moving the pointer left adds to accumulated and heads toward higher
    // steps.
    accumulated = Clamp(accumulated - delta, -1e9f, 1e9f);
    // Steps of no size are never taken.
    if (!(step_size > 0.0f))
        return 0;
    const bool first = steps_moved == 0;
    // The first step of a press needs only a quarter step (at most 20 units); later steps need a
    // whole one. Example: step_size 80 and accumulated 30 give threshold 20, so one step is taken
    // and 10 remains; the next threshold is 80.
    const float threshold = first ? fminf(step_size / 4.0f, 20.0f) : step_size;
    if (fabsf(accumulated) <= threshold)
        return 0;
    int n = SaturatedInt(accumulated / threshold);
    // However far the first move went, the first step of a press is at most one in either
    // direction.
    if (first)
        n = Clamp(n, -1, 1);
    steps_moved += n;
    Select(SaturatedInt((double)selected + n));
    // Only the part used is removed, so the remainder carries into the next move.
    accumulated -= (float)n * threshold;
    return 1;
}

// ---- the grid

bool UICompTouchGrid::IsPointOverContent(vec2_t p)
{
    const vec2_t pos = GetAlignedPos();
    const float ds = dynamic_scale;
    // Content is shifted by the gliding current_offset rather than the target, so hits match what
    // is drawn.
    const float x0 = pos.x - ds * axis_x.current_offset, y0 = pos.y - ds * axis_y.current_offset;
    return p.x >= x0 && p.y >= y0 && p.x < x0 + ds * content_width && p.y < y0 + ds * content_height;
}

void UICompTouchGrid::UnlockSlideGrip()
{
    // Letting go needs nothing more, because the target was already set step by step during the
    // drag.
    grip = false;
}

void UICompTouchGrid::OnScreenEnter(Screen *)
{
    UnlockSlideGrip();
}

void UICompTouchGrid::OnScreenLeave(Screen *)
{
    UnlockSlideGrip();
}

int UICompTouchGrid::ProcessEvent(ov_event_t *event)
{
    if (!event)
        return 0;
    // An inactive grid takes every event, so none passes through it.
    if (!IsActive())
        return 1;
    const bool first_pointer = event->index == 0;
    const vec2_t at = {(float)event->x, (float)event->y};
    const float ds = dynamic_scale;
    switch (event->type) {
    case OV_EVENT_BUTTON_DOWN:
        if (!first_pointer)
            return 1;
        if (!IsPointOverContent(at))
            return 0;
        grip = true;
        press_x = current_x = at.x;
        press_y = current_y = at.y;
        // Each press starts with a fresh first step and an empty remainder.
        for (AxisValue *a : {&axis_x, &axis_y}) {
            a->steps_moved = 0;
            a->accumulated = 0.0f;
        }
        return 1;
    case OV_EVENT_POINTER_MOVE:
    case OV_EVENT_BUTTON_UP:
        if (!first_pointer)
            return 1;
        if (!grip)
            return 0;
        current_x = at.x;
        current_y = at.y;
        // At scale 0 the movement has no size in content units.
        if (ds != 0.0f) {
            // Each move applies the change since the previous pointer position, not since the
            // press.
            if (axis_x.ApplyDrag((at.x - (float)event->prev_x) / ds))
                press_x = current_x;
            if (axis_y.ApplyDrag((at.y - (float)event->prev_y) / ds))
                press_y = current_y;
        }
        // A release counts as a last move before the grip is dropped.
        if (event->type == OV_EVENT_BUTTON_UP)
            grip = false;
        return 1;
    case OV_EVENT_WHEEL:
        if (!first_pointer)
            return 0;
        // Each 120 of wheel moves one step, so +240 selects two steps lower; trunc drops a partial
        // step.
        axis_y.Select(SaturatedInt((double)axis_y.selected - trunc(event->wheel / 120.0)));
        return 1;
    default:
        return 0;
    }
}

bool UICompTouchGrid::IsLockedBelow() const
{
    // True if any cursor is locked on this grid or on a component below it, found by walking up
    // each locked component's parents.
    for (int i = 0; i < UI_MAX_CURSORS; i++)
        for (const UIComp *c = sman.cursors[i].locked; c; c = c->parent)
            if (c == this)
                return true;
    return false;
}

void UICompTouchGrid::Update(float dt)
{
    if (grip && owner != sman.PeekScreen(0))
        grip = false;
    if (!IsActive())
        return;
    bool gliding = false;
    for (AxisValue *a : {&axis_x, &axis_y}) {
        if (!a->enabled) {
            a->current_offset = 0.0f;
            continue;
        }
        const float distance = a->target_offset - a->current_offset;
        // Speed grows with the distance, bounded to 2..600, in hundredths of step_size per second.
        // With step_size 100 and distance 100 that is 100 units per second, or 1.6 at dt 0.016.
        const float step = dt * Clamp(fabsf(distance), 2.0f, 600.0f) * 0.01f * a->step_size;
        // Steps of no size glide at no speed: the offset goes to its target at once.
        if (!(step > 0.0f) || fabsf(distance) <= step)
            a->current_offset = a->target_offset;
        else
            a->current_offset += distance > 0.0f ? step : -step;
        // An axis counts as gliding while it is 1 unit or more from its target.
        gliding = gliding || fabsf(a->current_offset - a->target_offset) >= 1.0f;
    }
    // While the grid glides, cursors held on it or below it are released and left on the
    // placeholder, so the release clicks nothing.
    if (gliding && IsLockedBelow()) {
        sman.UnlockCursors();
        for (int i = 0; i < UI_MAX_CURSORS; i++)
            sman.cursors[i].locked = &comp_null;
    }
}

void UICompTouchGrid::UpdateDimensions()
{
    // The content is one cell per step, while the widget's own size is a single cell.
    content_width = (float)axis_x.num_steps * axis_x.step_size;
    content_height = (float)axis_y.num_steps * axis_y.step_size;
    SetScaledSize(axis_x.step_size, axis_y.step_size);
}

void UICompTouchGrid::EditUpdate(float)
{
    const vec2_t s = GetStaticPos();
    // In the editor the cell size follows the mouse's distance from the anchor, doubled on a
    // centred axis.
    axis_x.step_size = fabsf(mpos.x - s.x);
    if (align & UIALIGN_HCENTER)
        axis_x.step_size *= 2.0f;
    axis_y.step_size = fabsf(mpos.y - s.y);
    if (align & UIALIGN_VCENTER)
        axis_y.step_size *= 2.0f;
    UpdateDimensions();
}

void UICompTouchGrid::Draw()
{
    if (!prog.parms.developer_mode || !(sman.edit_mode || ov->OV_GetKeyStatei(OV_KEY_SHIFT)))
        return;
    const vec2_t pos = GetAlignedPos();
    const float ds = dynamic_scale;
    SetDrawState(this, alpha * 0.25f * color.a);
    ov->OV_SetColor(0.0f, 0.0f, 0.0f);
    ov->OV_DrawRect(pos.x, pos.y, width, height);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetAlpha(0.5f);
    const float x0 = pos.x - ds * axis_x.current_offset, y0 = pos.y - ds * axis_y.current_offset;
    const float cw = ds * content_width, ch = ds * content_height;
    ov->OV_DrawRect(x0, y0, cw, ch);
    // Grid lines are capped at 4096 per axis.
    for (int i = 1; i < axis_x.num_steps && i < 4096; i++)
        ov->OV_DrawLine(x0 + ds * axis_x.step_size * (float)i, y0, x0 + ds * axis_x.step_size * (float)i, y0 + ch);
    for (int i = 1; i < axis_y.num_steps && i < 4096; i++)
        ov->OV_DrawLine(x0, y0 + ds * axis_y.step_size * (float)i, x0 + cw, y0 + ds * axis_y.step_size * (float)i);
    if (grip)
        ov->OV_DrawLine(press_x, press_y, current_x, current_y);
    if (!overlay_font_)
        overlay_font_ = ov->OV_GetFont("core/console.mft");
    if (overlay_font_)
        ov->OV_DrawTextf(overlay_font_, pos.x, pos.y, "acc %.2f %.2f", axis_x.accumulated, axis_y.accumulated);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
}

void UICompTouchGrid::InheritOwn(const UICompTouchGrid &t)
{
    // The whole axis state is copied, including the selection, offsets and drag remainder.
    axis_x = t.axis_x;
    axis_y = t.axis_y;
    content_width = t.content_width;
    content_height = t.content_height;
}

int UICompTouchGrid::GetOwnProperty(const char *prop, lua_State *L)
{
    const size_t len = strlen(prop);
    // The axis is chosen by the last letter of the name.
    const bool y = len > 0 && prop[len - 1] == 'y';
    const AxisValue &a = y ? axis_y : axis_x;
    if (nStringsMatch(prop, "touchgrid.selected_step_axis_x") ||
        nStringsMatch(prop, "touchgrid.selected_step_axis_y")) {
        lua_pushinteger(L, a.selected);
        return 1;
    }
    if (nStringsMatch(prop, "touchgrid.step_size_axis_x") || nStringsMatch(prop, "touchgrid.step_size_axis_y")) {
        lua_pushnumber(L, a.step_size);
        return 1;
    }
    if (nStringsMatch(prop, "touchgrid.num_steps_axis_x") || nStringsMatch(prop, "touchgrid.num_steps_axis_y")) {
        lua_pushinteger(L, a.num_steps);
        return 1;
    }
    if (nStringsMatch(prop, "touchgrid.current_offset_x") || nStringsMatch(prop, "touchgrid.current_offset_y")) {
        // The offset is returned as an integer.
        lua_pushinteger(L, SaturatedInt(a.current_offset));
        return 1;
    }
    ov->OV_Popupf(1, "UICompTouchGrid::GetProperty: Unknown Property '%s'\n", prop);
    return 0;
}

int UICompTouchGrid::SetOwnProperty(const char *prop, lua_State *L)
{
    const size_t len = strlen(prop);
    AxisValue &a = len > 0 && prop[len - 1] == 'y' ? axis_y : axis_x;
    // The _instant names end in 't', so their axis is found by searching the name instead.
    AxisValue &b = strstr(prop, "_y_instant") ? axis_y : strstr(prop, "_x_instant") ? axis_x : a;
    // The number of the property, read only by a property that takes one.
    auto value = [&] { return UIPropertyInt(this, L, 2, prop); };
    if (nStringsMatch(prop, "touchgrid.selected_step_axis_x") ||
        nStringsMatch(prop, "touchgrid.selected_step_axis_y")) {
        a.Select(value());
    } else if (nStringsMatch(prop, "touchgrid.offset_selected_step_axis_x") ||
               nStringsMatch(prop, "touchgrid.offset_selected_step_axis_y")) {
        // The value is added to the current step, and Select then clamps it.
        a.Select(SaturatedInt((double)a.selected + value()));
    } else if (nStringsMatch(prop, "touchgrid.selected_step_axis_x_instant") ||
               nStringsMatch(prop, "touchgrid.selected_step_axis_y_instant")) {
        b.Select(value());
        // The offset jumps straight to the target, so there is no glide.
        b.current_offset = b.target_offset;
    } else if (nStringsMatch(prop, "touchgrid.step_size_axis_x") || nStringsMatch(prop, "touchgrid.step_size_axis_y")) {
        // Step size is read as a float, unlike the integer properties.
        a.step_size = UIPropertyFloat(this, L, 2, prop);
        UpdateDimensions();
    } else if (nStringsMatch(prop, "touchgrid.num_steps_axis_x") || nStringsMatch(prop, "touchgrid.num_steps_axis_y")) {
        a.num_steps = value();
        UpdateDimensions();
    } else if (nStringsMatch(prop, "touchgrid.axis_x_enabled")) {
        axis_x.enabled = LuaToFlag(L, 2);
    } else if (nStringsMatch(prop, "touchgrid.axis_y_enabled")) {
        axis_y.enabled = LuaToFlag(L, 2);
    } else {
        ov->OV_Popupf(1, "UICompTouchGrid::SetProperty: Unknown Property '%s'\n", prop);
    }
    return 0;
}

void UICompTouchGrid::ExportOwn(FILE *f, const UICompTouchGrid &t)
{
    if (axis_x.enabled != t.axis_x.enabled)
        fprintf(f, "SetProperty (\"touchgrid.axis_x_enabled\", %d);\n", axis_x.enabled ? 1 : 0);
    if (axis_y.enabled != t.axis_y.enabled)
        fprintf(f, "SetProperty (\"touchgrid.axis_y_enabled\", %d);\n", axis_y.enabled ? 1 : 0);
    if (axis_x.num_steps != t.axis_x.num_steps)
        fprintf(f, "SetProperty (\"touchgrid.num_steps_axis_x\", %d);\n", axis_x.num_steps);
    if (axis_y.num_steps != t.axis_y.num_steps)
        fprintf(f, "SetProperty (\"touchgrid.num_steps_axis_y\", %d);\n", axis_y.num_steps);
    // Step sizes are written as integers.
    if (axis_x.step_size != t.axis_x.step_size)
        fprintf(f, "SetProperty (\"touchgrid.step_size_axis_x\", %d);\n", SaturatedInt(axis_x.step_size));
    if (axis_y.step_size != t.axis_y.step_size)
        fprintf(f, "SetProperty (\"touchgrid.step_size_axis_y\", %d);\n", SaturatedInt(axis_y.step_size));
}
