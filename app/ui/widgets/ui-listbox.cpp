// The list box (see ui-listbox.h).
#include "app/ui/widgets/ui-listbox.h"
#include "ntextnumber.h"

#include "app/services/luaman.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-property-numbers.h"
#include "app/ui/widgets/ui-widget-frame.h"
#include "nstring.h"
#include "ovrecords.h"

#include <limits.h>
#include <lua.hpp>
#include <math.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

using namespace uiwidget;

namespace {

// A formatted copy (4095 characters at most); null for a null format.
char *Format(const char *format, va_list args)
{
    // The result is a heap copy from strdup that the caller owns and gives back with free; the
    // lines free it when their text is replaced or cleared. vsnprintf cuts longer output to 4095
    // characters plus the terminator.
    if (!format)
        return nullptr;
    char buffer[4096];
    vsnprintf(buffer, sizeof buffer, format, args);
    return strdup(buffer);
}

// The icon's scale in a line: the line height less 2 over the bitmap's height, at most
// 1; a bitmap without height counts 1.
float IconScale(const ov_bitmap_t *b, int line_height)
{
    // Example: a line height of 10 and a bitmap 16 high give (10 - 2) / 16 = 0.5; a bitmap 4 high
    // gives 2, clamped to 1, so icons shrink to fit but never grow.
    const int bh = BitmapHeight(b);
    if (bh <= 0)
        return 1.0f;
    return Clamp((float)(line_height - 2) / (float)bh, 0.0f, 1.0f);
}

// One step of the smooth scroll toward a distance: dt x 10 x the distance's size
// limited to 0.2..8, in its direction.
float Step(float distance, float dt)
{
    // Example: dt 0.016 and a distance of 3 lines give a step of 0.48. At 0.05 lines the size
    // counts as 0.2, giving 0.032, so the final approach keeps a minimum speed, and Update snaps
    // once a step would overshoot.
    const float step = dt * 10.0f * Clamp(fabsf(distance), 0.2f, 8.0f);
    return distance < 0.0f ? -step : step;
}

// The height the visible lines are counted in: the frame bitmap's, or for a list without
// one (the frame "!NONE" has no pixels) its own content height.
int ViewHeight(const ov_bitmap_t *frame, int content_height)
{
    const int fh = BitmapHeight(frame);
    return fh > 0 ? fh : content_height;
}

}  // namespace

UICompListbox::UICompListbox()
{
    lines.SetShrink(false);
}

UICompListbox::~UICompListbox()
{
    // Line holds raw pointers, so its strings and counted bitmaps have to be freed here before the
    // array goes away.
    ClearLines();
}

// ---- lines

void UICompListbox::ReleaseLineBitmap(Line &line)
{
    // Only a counted bitmap gives back a reference; an uncounted one belongs to the code that set
    // it. Resetting the flag keeps a later replace or clear from releasing it twice.
    if (line.bitmap && line.bitmap_counted)
        ov->OV_ReleaseBitmap(line.bitmap);
    line.bitmap = nullptr;
    line.bitmap_counted = false;
}

void UICompListbox::WidenIconColumn(const ov_bitmap_t *bitmap)
{
    if (!bitmap)
        return;
    // Example: a bitmap 32 wide and 16 high at line height 10 scales by 0.5, giving 2 + 16 = 18.
    // The scale uses the line height at this call, and the column only grows: clearing or
    // replacing lines never narrows it.
    const int column = SaturatedInt(2.0f + (float)BitmapWidth(bitmap) * IconScale(bitmap, line_height));
    if (column > icon_column)
        icon_column = column;
}

int UICompListbox::AddLine()
{
    // Every field is null: Draw skips the missing text and bitmap, and GetOwnProperty returns nil
    // for them.
    lines.InsertLast(Line{nullptr, nullptr, nullptr, nullptr, false});
    return lines.Count() - 1;
}

int UICompListbox::AddLine(ov_bitmap_t *bitmap, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = Format(format, args);
    va_end(args);
    // The stored bitmap is not counted, so clearing the line never releases it.
    lines.InsertLast(Line{nullptr, bitmap, text ? text : strdup(""), nullptr, false});
    WidenIconColumn(bitmap);
    return lines.Count() - 1;
}

int UICompListbox::SetLineText(int line, const char *format, ...)
{
    if (line < 0 || line >= lines.Count())
        return 0;
    va_list args;
    va_start(args, format);
    char *text = Format(format, args);
    va_end(args);
    // The old text is freed only after the new one is made; a null format leaves the text null,
    // which Draw skips and GetOwnProperty reports as nil.
    free(lines[line].text);
    lines[line].text = text;
    return 1;
}

void UICompListbox::SetLineTextRight(int line, const char *format, ...)
{
    if (line < 0 || line >= lines.Count())
        return;
    va_list args;
    va_start(args, format);
    char *text = Format(format, args);
    va_end(args);
    // Works like SetLineText but returns no status; a null format clears the right text.
    free(lines[line].text_right);
    lines[line].text_right = text;
}

int UICompListbox::SetLineId(int line, const char *id)
{
    if (line < 0 || line >= lines.Count())
        return 0;
    // The copy is made before the old id is freed, so passing the line's own id still copies live
    // memory.
    char *copy = strdup(id ? id : "");
    free(lines[line].id);
    lines[line].id = copy;
    return 1;
}

void UICompListbox::SetLineBitmap(int line, ov_bitmap_t *bitmap)
{
    if (line < 0 || line >= lines.Count())
        return;
    // Releasing first gives back a counted old bitmap and clears the flag, so the new bitmap
    // starts uncounted.
    ReleaseLineBitmap(lines[line]);
    lines[line].bitmap = bitmap;
    WidenIconColumn(bitmap);
}

bool UICompListbox::SetLineBitmapCounted(int line, ov_bitmap_t *bitmap)
{
    if (line < 0 || line >= lines.Count())
        return false;
    SetLineBitmap(line, bitmap);
    // Set after SetLineBitmap, whose release clears the flag; a null bitmap is never marked
    // counted.
    lines[line].bitmap_counted = bitmap != nullptr;
    return true;
}

UICompListbox::Line *UICompListbox::GetLine(int line)
{
    // Null outside the list; otherwise a pointer into the array itself, so changes through it
    // change the line.
    return line >= 0 && line < lines.Count() ? &lines[line] : nullptr;
}

void UICompListbox::ClearLines()
{
    // Each line's memory is freed before Remove drops the Line that holds the only pointers to it.
    for (int i = lines.Count() - 1; i >= 0; i--) {
        Line &l = lines[i];
        free(l.id);
        free(l.text);
        free(l.text_right);
        ReleaseLineBitmap(l);
        lines.Remove(i);   // the last one: nothing moves, and the block stays
    }
}

void UICompListbox::SetFont(ov_font_t *new_font)
{
    font = new_font;
    // The line height only grows: a font with spacing 14 raises 10 to 14, and a later font of 12
    // keeps 14. A null font changes nothing.
    if (font && font->line_height > line_height)
        line_height = font->line_height;
}

// ---- scrolling

// The band between the paddings is counted in 64 bits: a padding set in code, past what
// its property holds, leaves the count defined.
int UICompListbox::VisibleLines(int band_height) const
{
    // Guards the division below: a line height of 0 counts no lines.
    if (line_height <= 0)
        return 0;
    // Example: a band of 400 with paddings of 20 and 20 and a line height of 14 gives 360 / 14 =
    // 25 whole lines; a band at or below the paddings gives 0.
    const long long v = ((long long)band_height - padding_top - padding_bottom) / line_height;
    return v > 0 ? (int)(v < INT_MAX ? v : INT_MAX) : 0;
}

void UICompListbox::LimitPendingScroll()
{
    // Only NaN differs from itself; resetting it keeps a NaN from spreading into scroll_offset
    // through Update.
    if (!(pending_scroll == pending_scroll))
        pending_scroll = 0.0f;
    const float target = scroll_offset + pending_scroll;
    // The scroll may overshoot the ends a little, for Update to spring back, but beyond these
    // bounds the target is pulled in. Example: line height 10, 30 lines, offset 20, pending 25:
    // the target 45 exceeds 40, so pending becomes 30 - 20 = 10.
    if (target < -(float)line_height)
        pending_scroll = -scroll_offset;
    else if (target > (float)(line_height + lines.Count()))
        pending_scroll = (float)lines.Count() - scroll_offset;
}

void UICompListbox::ScrollListbox(bool forward)
{
    if (!bm_frame)
        return;
    // Half a page in whole lines, so 25 visible lines move 12. The frame's own height is used when
    // it has pixels.
    const float half = (float)(int)((float)VisibleLines(ViewHeight(bm_frame, content_height)) * 0.5f);
    pending_scroll += forward ? half : -half;
    LimitPendingScroll();
}

// The wheel's amount is positive when turned away from the player, who then looks for
// the lines before: the view moves toward the start.
int UICompListbox::ProcessMouseWheel(float delta)
{
    // One notch of 120 moves one line, so a delta of 240 subtracts 2 lines from the pending
    // scroll.
    pending_scroll -= delta / 120.0f;
    LimitPendingScroll();
    return 1;
}

int UICompListbox::ProcessKey(int key)
{
    const int count = lines.Count();
    // Counted in the content height, which UpdateDimensions sets to the frame's size whenever the
    // frame has a width.
    const int v = VisibleLines(content_height);
    switch (key) {
    case OV_KEY_UP: selected--; break;
    case OV_KEY_DOWN: selected++; break;
    // Page keys move half a visible page (integer v / 2), saturated. Example: with selected 3 and
    // 25 visible lines, PAGE_UP gives 3 - 12 = -9, which is clamped to 0 below.
    case OV_KEY_PAGE_UP: selected = SaturatedInt((double)selected - v / 2); break;
    case OV_KEY_PAGE_DOWN: selected = SaturatedInt((double)selected + v / 2); break;
    case OV_KEY_HOME: selected = 0; break;
    case OV_KEY_END: selected = count - 1; break;
    default: return 0;
    }
    // The upper clamp comes first, so an empty list (count 0) ends at 0 rather than -1, and
    // ScrollToSelected then does nothing.
    if (selected > count - 1)
        selected = count - 1;
    if (selected < 0)
        selected = 0;
    ScrollToSelected();
    return 1;
}

void UICompListbox::ScrollToSelected()
{
    if (selected < 0 || selected >= lines.Count())
        return;
    const int v = VisibleLines(content_height);
    // Where the scroll now under way ends.
    const float offset = scroll_offset + pending_scroll;
    // A selection above where the scroll ends is put at the top of the view.
    if ((float)selected < offset) {
        pending_scroll += (float)selected - offset;
    } else if ((float)selected >= offset + (float)v - 1.0f) {
        // The line after the selection comes into view with it, but the view stops
        // where the last line reaches its bottom: no blank lines below the list.
        float target = (float)selected - ((float)v - 2.0f);
        // Example: 10 visible lines, 10 lines in all, offset 0, selected 9: the target 9 - 8 = 1
        // exceeds the last start 0, so the target becomes 0 and nothing scrolls. A view already
        // past the last start stays put rather than scrolling back.
        const float last = LastStart(content_height);
        if (target > last)
            target = last > offset ? last : offset;
        pending_scroll += target - offset;
    }
    LimitPendingScroll();
}

float UICompListbox::LastStart(int band_height) const
{
    if (line_height <= 0)
        return 0.0f;
    // Example: 30 lines, a band of 360 and a line height of 14 give 30 - 25.71 = 4.29. The start
    // is fractional, so the last line's bottom meets the band's bottom.
    const double band = (double)band_height - padding_top - padding_bottom;
    const double last = (double)lines.Count() - (band > 0.0 ? band : 0.0) / line_height;
    return last > 0.0 ? (float)last : 0.0f;
}

int UICompListbox::ProcessCursorMove(UICursor *, int key, float)
{
    // The cursor and dt are not used; keys that ProcessKey does not know return 0.
    return ProcessKey(key);
}

int UICompListbox::ProcessCursorMove(UICursor *cursor, const vec2_t &p, float)
{
    const float ds = dynamic_scale;
    // A line is picked only during a held press and never during a drag, whose start restores the
    // earlier selection.
    if (!cursor || !cursor->pressed || dragging || !font || lines.Count() < 1 || !(ds > 0.0f))
        return 1;
    // The position relative to the list's top, in unscaled units, which are the units of the
    // paddings and line height.
    const float local_y = (p.y - GetAlignedPos().y) / ds;
    const int first = scroll_offset > 0.0f ? SaturatedInt(scroll_offset) : 0;
    float top = (float)padding_top - (scroll_offset - (float)first) * (float)line_height;
    // One line past the visible count covers the partly shown line at the bottom.
    const long long last = (long long)first + VisibleLines(content_height) + 1;
    for (int i = first; i < lines.Count() && i < last; i++) {
        if (local_y >= top && local_y < top + (float)line_height) {
            selected = i;
            break;
        }
        top += (float)line_height;
    }
    return 1;
}

bool UICompListbox::IsLockedByACursor() const
{
    // The list counts as locked when any of the screen manager's cursors holds it.
    for (int i = 0; i < UI_MAX_CURSORS; i++)
        if (sman.cursors[i].locked == this)
            return true;
    return false;
}

int UICompListbox::ProcessEvent(ov_event_t *event)
{
    if (!event)
        return 0;
    // The press comes before the cursor locks onto the list (the components see an
    // event before the cursors do), so every press starts afresh.
    if (event->type == OV_EVENT_BUTTON_DOWN) {
        // All three pairs start at the press, so a later move is measured from it.
        press_x = last_x = latest_x = (float)event->x;
        press_y = last_y = latest_y = (float)event->y;
        dragging = false;
        selected_before_press = selected;
        return 1;
    }
    // Once no cursor holds the list, any drag in progress ends.
    if (!IsLockedByACursor()) {
        dragging = false;
        return 1;
    }
    const float x = (float)event->x, y = (float)event->y;
    if (event->type == OV_EVENT_POINTER_MOVE) {
        // Moves made without the pointer button held are not taken (0).
        if (!ov->OV_GetKeyStatei(OV_KEY_POINTER_BUTTON))
            return 0;
        if (!dragging) {
            // Only vertical distance starts a drag. Pressed at y 100, a move to 103 is not taken,
            // and a move to 104 begins the drag.
            if (fabsf(y - press_y) <= 3.0f)
                return 0;
            // The press selected the line it began on; a drag is no choice of a line.
            dragging = true;
            selected = selected_before_press;
            // Positions restart at the drag's start, so the 3 units of slack are not applied as a
            // jump.
            press_x = last_x = latest_x = x;
            press_y = last_y = latest_y = y;
            return 1;
        }
        const float ds = dynamic_scale;
        // Screen pixels become lines, and since y grows downward, moving the finger down scrolls
        // toward the start. Example: 28 pixels at line height 14 and scale 1 subtract 2 lines; at
        // scale 2 they subtract 1.
        if (ds > 0.0f && line_height > 0)
            pending_scroll -= (y - last_y) / (float)line_height / ds;
        // press_* keeps the previous sample, while last_* and latest_* take the current one.
        press_x = latest_x;
        press_y = latest_y;
        last_x = latest_x = x;
        last_y = latest_y = y;
        return 1;
    }
    if (event->type == OV_EVENT_BUTTON_UP && dragging) {
        dragging = false;
        latest_x = x;
        latest_y = y;
        // The release flings: whatever scroll is still pending is multiplied by 4, so 0.5 lines
        // becomes 2, which Update then limits and eases out.
        pending_scroll *= 4.0f;
        return 1;
    }
    return 1;
}

void UICompListbox::Update(float dt)
{
    // Without a frame bitmap pointer nothing moves, not even scroll from the wheel or keys.
    if (!bm_frame)
        return;
    LimitPendingScroll();
    if (pending_scroll != 0.0f) {
        const float step = Step(pending_scroll, dt);
        // A step that would pass the target lands exactly on it, so pending reaches 0 instead of
        // oscillating.
        if (fabsf(step) >= fabsf(pending_scroll)) {
            scroll_offset += pending_scroll;
            pending_scroll = 0.0f;
        } else {
            scroll_offset += step;
            pending_scroll -= step;
        }
    }
    // While dragging, the offset may run past either end; the spring back waits for the release.
    if (dragging)
        return;
    const float last_start = LastStart(ViewHeight(bm_frame, content_height));
    if (scroll_offset < 0.0f) {
        // Springing back uses the same step. Example: an offset of -1 at dt 0.016 moves 0.16 to
        // -0.84, and the clamp keeps it from crossing 0.
        scroll_offset += Step(-scroll_offset, dt);
        if (scroll_offset > 0.0f)
            scroll_offset = 0.0f;
    } else if (scroll_offset > last_start) {
        // Past the last start, the same easing pulls back and stops exactly at last_start.
        scroll_offset += Step(last_start - scroll_offset, dt);
        if (scroll_offset < last_start)
            scroll_offset = last_start;
    }
}

// ---- size and drawing

void UICompListbox::EditUpdate(float)
{
    const float ds = dynamic_scale;
    if (!(ds > 0.0f))
        return;
    const vec2_t s = GetStaticPos();
    // The mouse distance from the static position, in unscaled units; a centred alignment doubles
    // it because the position is the middle.
    float w = fabsf(mpos.x - s.x) / ds, h = fabsf(mpos.y - s.y) / ds;
    if (align & UIALIGN_HCENTER)
        w *= 2.0f;
    if (align & UIALIGN_VCENTER)
        h *= 2.0f;
    content_width = SaturatedInt(w);
    content_height = SaturatedInt(h);
    // UpdateDimensions then prefers the frame's size, so dragging resizes only a list whose frame
    // has no width.
    UpdateDimensions();
}

void UICompListbox::UpdateDimensions()
{
    CalculateDynamicScale();
    if (bm_frame && bm_frame->width > 0) {
        content_width = BitmapWidth(bm_frame);
        content_height = BitmapHeight(bm_frame);
    }
    // Example: content of 200 by 400 at scale 1.5 gives 300 by 600; a side of 0 counts as 16.
    width = (float)(content_width ? content_width : 16) * dynamic_scale;
    height = (float)(content_height ? content_height : 16) * dynamic_scale;
}

void UICompListbox::ApplyCacheMode(int mode)
{
    ApplyBitmapsCacheMode(this, mode, {bm_selection, bm_frame, bm_frame_top}, bm_frame != nullptr);
}

// The selection bitmap stretched over the whole row (x, y, w, h), so that the highlight
// covers the line however long it is.
static void DrawListboxSelection(ov_bitmap_t *bitmap, float x, float y, float w, float h)
{
    // Example: a bitmap 64 by 16 over a row 300 by 14 scales by 4.6875 and 0.875. The translation
    // puts the drawing origin at the row's centre, where the bitmap is drawn with no further scale
    // or rotation.
    const float sx = w / (float)BitmapWidth(bitmap), sy = h / (float)BitmapHeight(bitmap);
    nTransform t = {{sx, 0, 0, x + w / 2.0f, 0, sy, 0, y + h / 2.0f, 0, 0, 1, 0, 0, 0, 0, 1}};
    ov->OV_PushTransform(&t);
    ov->OV_DrawBitmapRS(bitmap, 0.0f, 0.0f, 0.0f, 1.0f);
    ov->OV_PopTransform();
}

void UICompListbox::Draw()
{
    // The size is refreshed on each draw, so it follows the frame bitmap and the dynamic scale.
    UpdateDimensions();
    const vec2_t pos = GetAlignedPos();
    const float alpha = GetStaticAlpha();
    const float ds = dynamic_scale;
    SetDrawState(this, alpha * color.a);
    const bool rotated = PushRotation(this);
    DrawBitmapAt(bm_frame, pos, ds);
    const float band = height - ds * ((float)padding_top + (float)padding_bottom);
    if (font && lines.Count() >= 1 && band > 0.0f && line_height > 0) {
        // The clip reaches 10 scaled units past each side horizontally and spans only the band
        // between the paddings vertically, so lines scrolled into the paddings are cut.
        const int sx = SaturatedInt(pos.x - 10.0f * ds), sy = SaturatedInt(pos.y + ds * (float)padding_top);
        const int sw = SaturatedInt(width + 20.0f * ds), sh = SaturatedInt(band);
        ov->OV_SetScissorRect(sx, sy, sw, sh);
        ov->OV_SetTextAlign(0);
        ov->OV_SetTextTransform(ds, ds, 0.0f);
        ov->OV_SetColor(text_color.r, text_color.g, text_color.b);
        int i = SaturatedInt(scroll_offset);
        float y = pos.y + ds * ((float)padding_top - (scroll_offset - (float)i) * (float)line_height);
        const float x = pos.x + ds * (float)padding_left;
        const float bottom = pos.y + height - ds * (float)padding_bottom;
        const float lh = ds * (float)line_height;
        for (; y < bottom && i < lines.Count(); i++, y += lh) {
            // A negative index, from an offset above the start, draws nothing but still advances
            // y.
            if (i < 0)
                continue;
            const Line &l = lines[i];
            if (i == selected) {
                ov->OV_SetColor(color.r, color.g, color.b);
                // A selection bitmap with pixels is stretched over the row; otherwise a plain
                // rectangle in the component colour is drawn, as wide as the clip.
                if (bm_selection && BitmapWidth(bm_selection) > 0 && BitmapHeight(bm_selection) > 0)
                    DrawListboxSelection(bm_selection, pos.x, y, width, lh);
                else
                    ov->OV_DrawRect(pos.x, y, (float)sw, lh);
                ov->OV_SetColor(text_color.r, text_color.g, text_color.b);
            }
            float text_x = x;
            if (l.bitmap) {
                const float r = IconScale(l.bitmap, line_height);
                ov->OV_SetColor(color.r, color.g, color.b);
                // The icon is centred in the icon column, placed half its scaled height below the
                // row top, at the scale IconScale gives.
                ov->OV_DrawBitmapRS(l.bitmap, x + (float)icon_column * ds / 2.0f,
                                    y + (float)BitmapHeight(l.bitmap) * ds * r / 2.0f, 0.0f, ds * r);
                ov->OV_SetColor(text_color.r, text_color.g, text_color.b);
                // Text starts after the icon column plus 2 more units.
                text_x = x + (float)(icon_column + 2) * ds;
            }
            if (l.text)
                ov->OV_DrawTextf(font, text_x, y, "%s", l.text);
            if (l.text_right) {
                // The right text is aligned at the right padding, and then the alignment goes back
                // to 0 for the next line.
                ov->OV_SetTextAlign(UIALIGN_RIGHT);
                ov->OV_DrawTextf(font, pos.x + width - (float)padding_right * ds, y, "%s", l.text_right);
                ov->OV_SetTextAlign(0);
            }
        }
        // The scissor, text transform and colour are restored for whatever draws next.
        ov->OV_DisableScissorRect();
        ov->OV_SetTextTransform(1.0f, 1.0f, 0.0f);
        ov->OV_SetColor(color.r, color.g, color.b);
    }
    // Drawn after the lines, so the top frame covers them.
    DrawBitmapAt(bm_frame_top, pos, ds);
    PopRotation(rotated);
}

// ---- style and properties

void UICompListbox::InheritOwn(const UICompListbox &t)
{
    // Copies only style: the lines, selection and scroll stay this list's own, and the bitmap and
    // font pointers are shared.
    bm_frame = t.bm_frame;
    bm_frame_top = t.bm_frame_top;
    bm_selection = t.bm_selection;
    padding_left = t.padding_left;
    padding_right = t.padding_right;
    padding_top = t.padding_top;
    padding_bottom = t.padding_bottom;
    content_width = t.content_width;
    content_height = t.content_height;
    text_color = t.text_color;
    font = t.font;
    line_height = t.line_height;
}

int UICompListbox::GetOwnProperty(const char *prop, lua_State *L)
{
    if (nStringsMatch(prop, "listbox.selected")) {
        lua_pushnumber(L, selected);
        return 1;
    }
    if (nStringsMatch(prop, "listbox.bm_frame")) {
        lua_pushstring(L, BitmapName(bm_frame));
        return 1;
    }
    if (nStringsMatch(prop, "listbox.bm_frame_top")) {
        lua_pushstring(L, BitmapName(bm_frame_top));
        return 1;
    }
    if (nStringsMatch(prop, "listbox.font")) {
        lua_pushstring(L, FontName(font));
        return 1;
    }
    static const char kLinePrefix[] = "listbox.line[";
    if (strncmp(prop, kLinePrefix, sizeof kLinePrefix - 1) == 0) {
        // Example: "listbox.line[3].text_right" reads index 3; an index outside the list gives an
        // empty string.
        const long index = nTextLeadingInt(prop + sizeof kLinePrefix - 1);
        const Line *l = index >= 0 && index < lines.Count() ? GetLine((int)index) : nullptr;
        if (!l) {
            lua_pushstring(L, "");
            return 1;
        }
        const char *value;
        // ".text_right" is checked first because it also contains ".text". Any other suffix reads
        // the text, and a null field gives nil.
        if (strstr(prop, ".text_right"))
            value = l->text_right;
        else if (strstr(prop, ".id") && !strstr(prop, ".text"))
            value = l->id;
        else
            value = l->text;
        if (value)
            lua_pushstring(L, value);
        else
            lua_pushnil(L);
        return 1;
    }
    // Unknown names raise a popup and push nothing.
    ov->OV_Popupf(1, "UICompListbox::GetProperty: Unknown Property '%s'\n", prop);
    return 0;
}

int UICompListbox::SetOwnProperty(const char *prop, lua_State *L)
{
    char number_text[32];
    // The second argument as text, used by the bitmap and font names below.
    const char *value = ArgumentText(L, 2, number_text, sizeof number_text);
    if (nStringsMatch(prop, "listbox.selected")) {
        // A line chosen by the program is brought into view, as one chosen by the keys.
        selected = UIPropertyInt(this, L, 2, prop);
        ScrollToSelected();
    } else if (nStringsMatch(prop, "listbox.text_color")) {
        text_color.r = UIPropertyFloat(this, L, 2, prop);
        text_color.g = UIPropertyFloat(this, L, 3, prop);
        text_color.b = UIPropertyFloat(this, L, 4, prop);
    } else if (nStringsMatch(prop, "listbox.bm_frame")) {
        // A new frame changes the size, which UpdateDimensions takes from the frame's pixels.
        ReplaceBitmapApplyingReferenceCounting(&bm_frame, value);
        UpdateDimensions();
    } else if (nStringsMatch(prop, "listbox.bm_frame_top")) {
        ReplaceBitmapApplyingReferenceCounting(&bm_frame_top, value);
    } else if (nStringsMatch(prop, "listbox.bm_selection")) {
        ReplaceBitmapApplyingReferenceCounting(&bm_selection, value);
    } else if (nStringsMatch(prop, "listbox.content_size")) {
        content_width = UIPropertyInt(this, L, 2, prop);
        content_height = UIPropertyInt(this, L, 3, prop);
        UpdateDimensions();
    } else if (nStringsMatch(prop, "listbox.font")) {
        // A missing name clears the font, but the line height it raised stays.
        SetFont(value ? ov->OV_GetFont(value) : nullptr);
    } else if (nStringsMatch(prop, "listbox.padding_left")) {
        // Paddings are taken unchecked; VisibleLines and LastStart cope with large ones.
        padding_left = UIPropertyInt(this, L, 2, prop);
    } else if (nStringsMatch(prop, "listbox.padding_right")) {
        padding_right = UIPropertyInt(this, L, 2, prop);
    } else if (nStringsMatch(prop, "listbox.padding_top")) {
        padding_top = UIPropertyInt(this, L, 2, prop);
    } else if (nStringsMatch(prop, "listbox.padding_bottom")) {
        padding_bottom = UIPropertyInt(this, L, 2, prop);
    } else {
        ov->OV_Popupf(1, "UICompListbox::SetProperty: Unknown Property '%s'\n", prop);
    }
    return 0;
}

void UICompListbox::ExportOwn(FILE *f, const UICompListbox &t)
{
    // Only fields that differ from the template are written. A frame whose name starts with '!' is
    // left out, content size goes out as two numbers, and paddings go out as quoted strings.
    if (bm_frame && bm_frame != t.bm_frame && !(bm_frame->name && bm_frame->name[0] == '!'))
        WriteLuaPropertyText(f, "listbox.bm_frame", BitmapName(bm_frame));
    if (content_width != t.content_width || content_height != t.content_height)
        fprintf(f, "SetProperty (\"listbox.content_size\", %d, %d);\n", content_width, content_height);
    if (bm_frame_top && bm_frame_top != t.bm_frame_top)
        WriteLuaPropertyText(f, "listbox.bm_frame_top", BitmapName(bm_frame_top));
    if (bm_selection && bm_selection != t.bm_selection)
        WriteLuaPropertyText(f, "listbox.bm_selection", BitmapName(bm_selection));
    if (font && font != t.font)
        WriteLuaPropertyText(f, "listbox.font", FontName(font));
    const struct {
        const char *property;
        int mine, theirs;
    } paddings[] = {
        {"listbox.padding_left", padding_left, t.padding_left},
        {"listbox.padding_right", padding_right, t.padding_right},
        {"listbox.padding_top", padding_top, t.padding_top},
        {"listbox.padding_bottom", padding_bottom, t.padding_bottom},
    };
    for (const auto &p : paddings)
        if (p.mine != p.theirs)
            fprintf(f, "SetProperty (\"%s\", \"%d\");\n", p.property, p.mine);
}
