// The edit box (see ui-editbox.h).
#include "app/ui/widgets/ui-editbox.h"

#include "app/services/luaman.h"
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

// Width of the first n characters of a text in the font, under the current transform.
float PrefixWidth(ov_font_t *font, const char *text, int n)
{
    if (!font || n <= 0)
        return 0.0f;
    return ov->OV_GetTextWidthf(font, "%.*s", n, text);
}

float CharWidth(ov_font_t *font, char c)
{
    return font ? ov->OV_GetTextWidthf(font, "%c", c) : 0.0f;
}

}  // namespace

// Only stores the pointer. A null font makes IsValidChar refuse every character and makes Draw
// skip the text and cursor.
void UICompEditbox::SetFont(ov_font_t *new_font)
{
    font = new_font;
}

void UICompEditbox::ApplyFormattedText(const char *formatted)
{
    // The caller must pass a non-null string. Anything longer than the buffer minus its terminator
    // is cut to sizeof text - 1 bytes before copying.
    size_t n = strlen(formatted);
    if (n > sizeof text - 1)
        n = sizeof text - 1;
    memcpy(text, formatted, n);
    text[n] = 0;
    // The cursor always lands after the last kept byte, even when the text was cut.
    cursor = (int)strlen(text);
}

bool UICompEditbox::IsValidChar(int c)
{
    // Only the low byte counts, so a negative (signed char) value maps into 0x80–0xff. For
    // example, -28 becomes 0xe4.
    const unsigned char b = (unsigned char)(c & 0xff);
    if (!font)
        return false;
    // These bytes are refused before any measuring, whatever the font holds.
    if (b <= 9 || b == '\\' || b == '|' || b == '<' || b == '>')
        return false;
    // The font must show it: its glyph advances at least one font pixel. Measured
    // through the engine at scale 1, so the glyph records are never read directly; a
    // byte outside the font's glyphs measures 0.
    char one[3] = {(char)b, 0, 0};
    // With encoding 1, a high byte is rewritten as a two-byte sequence before measuring. For
    // example, 0xe4 becomes 0xc3 0xa4: 0xc0|(0xe4>>6) and 0x80|(0xe4&0x3f).
    if (font->encoding == 1 && b >= 0x80) {
        one[0] = (char)(0xc0 | (b >> 6));
        one[1] = (char)(0x80 | (b & 0x3f));
    }
    // This overwrites the current text transform as a side effect. It makes the measurement
    // independent of whatever transform an earlier draw left set.
    ov->OV_SetTextTransform(1.0f, 1.0f, 0.0f);
    const float w = ov->OV_GetTextWidthf(font, "%s", one);
    // Dividing by the font scale (taken as 1 when not positive) puts the width in font pixels. The
    // negated comparison also refuses a NaN width.
    const float font_scale = font->scale > 0.0f ? font->scale : 1.0f;
    if (!(w / font_scale >= 1.0f))
        return false;
    // Digits and the listed punctuation pass. Any other byte passes only above 64, so bytes such
    // as '!', '?' or '+' are refused even when the font draws them.
    if ((b >= '0' && b <= '9') || strchr(" -_':@;,.", b))
        return true;
    return b > 64;
}

void UICompEditbox::Submit(const char *command)
{
    // The cursor goes to the end first, then the click goes to the top screen's UI (null when no
    // screen is shown), and only then is the named extension called.
    cursor = (int)strlen(text);
    Screen *top = sman.PeekScreen(0);
    sman.SendComponentClick(this, top ? top->ui : nullptr);
    ov->OV_CallExtension(command, nullptr);
}

int UICompEditbox::ProcessChar(int c)
{
    // Resetting the blink clock means Draw shows the cursor at once, because it draws the cursor
    // only while cycle_time < 0.6.
    cycle_time = 0.0f;
    if (c == 13) {
        // One Return press arrives as the key, then the character: one click only.
        if (return_key_pending_) {
            // This 13 is the character that follows an OV_KEY_RETURN already handled by
            // ProcessKey. Swallowing it here keeps one Return from submitting twice.
            return_key_pending_ = false;
            return 1;
        }
        Submit("IPHONE_EndKeyboardInput");
        return 1;
    }
    // Any other character ends the Return pair, so a later lone 13 submits again.
    return_key_pending_ = false;
    // ASCII a–z are shifted to A–Z. Three signed-byte values are each raised by 32 to their
    // upper-case byte; for example, -28 (0xe4) becomes -60 (0xc4).
    if (caps_only) {
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        else if (c == -28)   // a umlaut
            c = -60;
        else if (c == -27)   // a ring
            c = -59;
        else if (c == -10)   // o umlaut
            c = -42;
    }
    const int length = (int)strlen(text);
    // Refused once the text holds max chars, wherever the cursor is.
    if (cursor < max_chars && length < max_chars && length < UI_EDITBOX_TEXT_SIZE - 1 && IsValidChar(c)) {
        // An out-of-range cursor is pulled to the end instead of writing outside the text.
        if (cursor < 0 || cursor > length)
            cursor = length;
        // This moves the tail and its terminator one byte right, then fills the gap. For example,
        // "abc" with the cursor at 1 and 'x' becomes "axbc" with the cursor at 2.
        memmove(text + cursor + 1, text + cursor, (size_t)(length - cursor + 1));
        text[cursor] = (char)c;
        cursor++;
        return 1;
    }
    // A return of 0 means the character was refused and the text is unchanged.
    return 0;
}

int UICompEditbox::ProcessKey(int key)
{
    cycle_time = 0.0f;
    const bool was_return = key == OV_KEY_RETURN;
    // Any key other than Return clears the pending flag, so only the character that immediately
    // follows Return is swallowed.
    if (!was_return)
        return_key_pending_ = false;
    const int length = (int)strlen(text);
    // Only a cursor past the end is clamped here; the branches below keep it within 0..length.
    if (cursor > length)
        cursor = length;
    switch (key) {
    case OV_KEY_LEFT:
        if (cursor > 0)
            cursor--;
        break;
    case OV_KEY_RIGHT:
        if (cursor < length)
            cursor++;
        break;
    case OV_KEY_BACKSPACE:
        if (cursor > 0) {
            // The tail and its terminator (length - cursor + 1 bytes) slide over the byte before
            // the cursor. For example, "abc" with the cursor at 2 becomes "ac" with the cursor at
            // 1.
            memmove(text + cursor - 1, text + cursor, (size_t)(length - cursor + 1));
            cursor--;
        }
        break;
    case OV_KEY_DELETE:
        // Moving length - cursor bytes includes the terminator, and the cursor stays put. At the
        // end of the text nothing happens.
        if (cursor < length)
            memmove(text + cursor, text + cursor + 1, (size_t)(length - cursor));
        break;
    case OV_KEY_RETURN:
        Submit("EndKeyboardInput");
        // The flag is set after submitting so that ProcessChar drops the 13 that arrives next.
        return_key_pending_ = true;
        break;
    default:
        break;
    }
    // Every key is reported handled, known or not.
    return 1;
}

int UICompEditbox::ProcessCursorMove(UICursor *, int key, float)
{
    // Returns 1 only for the four arrow keys and 0 for anything else.
    return key == OV_KEY_LEFT || key == OV_KEY_UP || key == OV_KEY_RIGHT || key == OV_KEY_DOWN ? 1 : 0;
}

int UICompEditbox::ProcessCursorMove(UICursor *c, const vec2_t &p, float)
{
    // Without a pressed cursor nothing moves, but the event is still reported handled.
    if (!c || !c->pressed)
        return 1;
    const float ds = dynamic_scale;
    const float start = GetAlignedPos().x + ds * padding;
    const int length = (int)strlen(text);
    // A point at or beyond the end of the text skips the search and puts the cursor at the end.
    if (font && p.x < start + ds * PrefixWidth(font, text, length)) {
        for (int i = 0; i < length; i++) {
            const float w = PrefixWidth(font, text, i);
            const float cw = CharWidth(font, text[i]);
            // The cursor goes before character i when the point is left of roughly that
            // character's middle. For example, with ds 1, start 10, prefix 20 and char width 8,
            // the threshold is 10 + 20 + 3 = 33, so p.x 32 picks i.
            if (p.x < start + ds * w + (ds * cw - 2.0f * ds) / 2.0f) {
                cursor = i;
                return 1;
            }
        }
    }
    cursor = length;
    return 1;
}

void UICompEditbox::ApplyCacheMode(int mode)
{
    // All three bitmaps follow the same cache mode together.
    ApplyBitmapsCacheMode(this, mode, {bm_panel, bm_panel_over, bm_cursor});
}

void UICompEditbox::UpdateDimensions()
{
    // The box takes its size from the panel bitmap, or 16×16 without one.
    SetScaledSize(bm_panel ? (float)BitmapWidth(bm_panel) : 16.0f, bm_panel ? (float)BitmapHeight(bm_panel) : 16.0f);
}

void UICompEditbox::Draw()
{
    // In virtual resize mode the size is recomputed on every frame.
    if (sman.virtual_resize_mode)
        UpdateDimensions();
    const vec2_t pos = GetAlignedPos();
    const float alpha = GetStaticAlpha();
    const float ds = dynamic_scale;
    SetDrawState(this, alpha * color.a);
    const bool rotated = PushRotation(this);
    bool focused = false;
    // The box counts as focused when any active cursor focuses it. UI_MAX_CURSORS bounds the loop.
    for (int i = 0; i < sman.num_cursors && i < UI_MAX_CURSORS; i++)
        focused = focused || sman.cursors[i].focus == this;

    DrawBitmapAt(bm_panel, pos, ds);
    // The hover overlay fades with time_cursor_over. Alpha is restored afterwards for the text.
    if (bm_panel_over && time_cursor_over > 0.0f) {
        ov->OV_SetAlpha(time_cursor_over * alpha * color.a);
        DrawBitmapAt(bm_panel_over, pos, ds);
        ov->OV_SetAlpha(alpha * color.a);
    }
    // The text needs the panel as well as the font, because the panel's width sets the room
    // available.
    if (font && bm_panel) {
        ov->OV_SetTextAlign(0);
        ov->OV_SetTextboxWidth(0);
        ov->OV_SetColor(color.r * text_color.r, color.g * text_color.g, color.b * text_color.b);
        const float x = pos.x + ds * padding + ds * text_offset_x;
        const float y = (float)SaturatedInt(height / 2.0f) + pos.y + ds * text_offset_y;
        // The room is the unscaled panel width less padding on both sides, floored at 0.
        int room = SaturatedInt((float)BitmapWidth(bm_panel) - 2.0f * padding);
        if (room < 0)
            room = 0;
        // The tail that fits the room; a cursor inside the skipped head shows the text
        // from the cursor on instead, cut at its end to fit.
        const int length = (int)strlen(text);
        int skip = 0;
        // Head bytes are dropped until the remaining tail fits. If nothing fits, skip reaches
        // length and nothing is shown.
        while (skip < length && ov->OV_GetTextWidthf(font, "%s", text + skip) > (float)room)
            skip++;
        int first = skip, shown = length - skip;
        const int at = Clamp(cursor, 0, length);
        // When the cursor sits inside the dropped head, the view starts at the cursor instead and
        // trims bytes from the end until it fits.
        if (at < skip) {
            first = at;
            shown = length - at;
            while (shown > 0 && PrefixWidth(font, text + first, shown) > (float)room)
                shown--;
        }
        // The cursor bitmap is shifted left by the hidden head's width, so it stays over the shown
        // text.
        const float skipped_width = PrefixWidth(font, text, first);
        const float ts = text_scale * ds;
        ov->OV_SetTextTransform(ts, ts, 0.0f);
        // The text is centred vertically on y using half of the scaled font height.
        ov->OV_DrawTextf(font, x, y - ts * (float)font->height / 2.0f, "%.*s", shown, text + first);
        // The cursor shows in the first 0.6 of the blink cycle, and only while the box is focused.
        if (bm_cursor && cycle_time < 0.6f && focused) {
            const float before = PrefixWidth(font, text, at);
            ov->OV_DrawBitmapRS(bm_cursor, x + before - ds * skipped_width, y, 0.0f, ds);
        }
        // The transform and colour are restored so that later draws are not scaled or tinted.
        ov->OV_SetTextTransform(1.0f, 1.0f, 0.0f);
        ov->OV_SetColor(color.r, color.g, color.b);
    }
    PopRotation(rotated);
}

void UICompEditbox::InheritOwn(const UICompEditbox &t)
{
    bm_panel = t.bm_panel;
    bm_panel_over = t.bm_panel_over;
    bm_cursor = t.bm_cursor;
    font = t.font;
    max_chars = t.max_chars;
    padding = t.padding;
    // The whole buffer is copied, then the last byte is forced to 0 so the text is always
    // terminated.
    memcpy(text, t.text, sizeof text);
    text[sizeof text - 1] = 0;
    text_offset_x = t.text_offset_x;
    text_offset_y = t.text_offset_y;
    cursor = t.cursor;
    caps_only = t.caps_only;
    text_scale = t.text_scale;
    text_color = t.text_color;
}

int UICompEditbox::GetOwnProperty(const char *prop, lua_State *L)
{
    // Bitmap properties are answered by the helper. If it handles the name, nothing else is
    // checked.
    if (PushBitmapNameOf(L, prop, {
            {"editbox.bm_panel", bm_panel},
            {"editbox.bm_panel_over", bm_panel_over},
            {"editbox.bm_cursor", bm_cursor},
        }))
        return 1;
    if (nStringsMatch(prop, "editbox.font")) {
        lua_pushstring(L, FontName(font));
        return 1;
    }
    if (nStringsMatch(prop, "editbox.max_chars")) {
        lua_pushnumber(L, max_chars);
        return 1;
    }
    if (nStringsMatch(prop, "editbox.padding")) {
        lua_pushnumber(L, padding);
        return 1;
    }
    if (nStringsMatch(prop, "editbox.text")) {
        lua_pushstring(L, text);
        return 1;
    }
    // An unknown name shows a popup and pushes nothing (the method returns 0).
    ov->OV_Popupf(1, "UICompEditbox::GetProperty: Unknown Property '%s'\n", prop);
    return 0;
}

int UICompEditbox::SetOwnProperty(const char *prop, lua_State *L)
{
    char number_text[32];
    // The argument at index 2 is read as text. number_text gives a numeric argument room to be
    // formatted.
    const char *value = ArgumentText(L, 2, number_text, sizeof number_text);
    if (nStringsMatch(prop, "editbox.bm_panel")) {
        ReplaceBitmapApplyingReferenceCounting(&bm_panel, value);
    } else if (nStringsMatch(prop, "editbox.bm_panel_over")) {
        ReplaceBitmapApplyingReferenceCounting(&bm_panel_over, value);
    } else if (nStringsMatch(prop, "editbox.bm_cursor")) {
        ReplaceBitmapApplyingReferenceCounting(&bm_cursor, value);
    } else if (nStringsMatch(prop, "editbox.font")) {
        SetFont(value ? ov->OV_GetFont(value) : nullptr);
    } else if (nStringsMatch(prop, "editbox.caps_only")) {
        // Accepts either a boolean or a number, where any nonzero number enables upper-casing.
        caps_only = lua_type(L, 2) == LUA_TBOOLEAN ? lua_toboolean(L, 2) != 0 : UIPropertyInt(this, L, 2, prop) != 0;
    } else if (nStringsMatch(prop, "editbox.max_chars")) {
        max_chars = UIPropertyInt(this, L, 2, prop);
    } else if (nStringsMatch(prop, "editbox.padding")) {
        padding = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "editbox.text_offset")) {
        // The combined form reads x from argument 2 and y from argument 3.
        text_offset_x = UIPropertyFloat(this, L, 2, prop);
        text_offset_y = UIPropertyFloat(this, L, 3, prop);
    } else if (nStringsMatch(prop, "editbox.text_offset.x")) {
        text_offset_x = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "editbox.text_offset.y")) {
        text_offset_y = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "editbox.text_scale")) {
        text_scale = UIPropertyFloat(this, L, 2, prop);
    } else if (nStringsMatch(prop, "editbox.text_color")) {
        text_color.r = UIPropertyFloat(this, L, 2, prop);
        text_color.g = UIPropertyFloat(this, L, 3, prop);
        text_color.b = UIPropertyFloat(this, L, 4, prop);
    } else if (nStringsMatch(prop, "editbox.text")) {
        if (value) {
            const size_t n = strlen(value);
            // Only a string shorter than UI_EDITBOX_TEXT_SIZE - 1 replaces the text; a longer one
            // leaves it as it was. Either way the cursor moves to the end of whatever text
            // remains.
            if (n < UI_EDITBOX_TEXT_SIZE - 1)
                memcpy(text, value, n + 1);
            cursor = (int)strlen(text);
        }
    } else {
        ov->OV_Popupf(1, "UICompEditbox::SetProperty: Unknown Property '%s'\n", prop);
    }
    // Always returns 0, with or without a match.
    return 0;
}

void UICompEditbox::ExportOwn(FILE *f, const UICompEditbox &t)
{
    ExportChangedBitmaps(f, {
        {"editbox.bm_panel", bm_panel, t.bm_panel},
        {"editbox.bm_panel_over", bm_panel_over, t.bm_panel_over},
        {"editbox.bm_cursor", bm_cursor, t.bm_cursor}
    });
    // Only values differing from the template t are written. A null font is never written.
    if (font && font != t.font)
        WriteLuaPropertyText(f, "editbox.font", FontName(font));
    if (padding != t.padding)
        fprintf(f, "SetProperty (\"editbox.padding\", %d);\n", SaturatedInt(padding));
    if (max_chars != t.max_chars)
        fprintf(f, "SetProperty (\"editbox.max_chars\", %d);\n", max_chars);
    if (text_offset_x != t.text_offset_x || text_offset_y != t.text_offset_y)
        fprintf(f, "SetProperty (\"editbox.text_offset\", %g, %g);\n", text_offset_x, text_offset_y);
    // The colour counts as changed only when a channel differs by at least 1e-6.
    if (fabsf(text_color.r - t.text_color.r) >= 1e-6f || fabsf(text_color.g - t.text_color.g) >= 1e-6f ||
        fabsf(text_color.b - t.text_color.b) >= 1e-6f)
        fprintf(f, "SetProperty (\"editbox.text_color\", %g, %g, %g);\n", text_color.r, text_color.g, text_color.b);
    if (text_scale != t.text_scale)
        fprintf(f, "SetProperty (\"editbox.text_scale\", %g);\n", text_scale);
    if (caps_only != t.caps_only)
        fprintf(f, "SetProperty (\"editbox.caps_only\", %d);\n", caps_only ? 1 : 0);
}
