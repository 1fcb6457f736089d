// The text box (see ui-textbox.h).
#include "app/ui/widgets/ui-textbox.h"

#include "app/services/localization.h"
#include "app/services/luaman.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/ui-property-numbers.h"
#include "app/ui/widgets/ui-widget-frame.h"
#include "nnumber.h"
#include "ovrecords.h"

#include <lua.hpp>
#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace uiwidget;

// raw_text is owned by the box: ApplyText replaces it with a fresh strdup copy, so the destructor
// frees the last one.
UICompTextbox::~UICompTextbox()
{
    free(raw_text);
}

bool UICompTextbox::FontResizes() const
{
    // False with no font, or with a font whose name begins with '!'. In that case ApplyText leaves
    // width and height as they are and reports nothing.
    return font && !(font->name && font->name[0] == '!');
}

void UICompTextbox::ApplyFormattedText(const char *formatted)
{
    // Escapes are decoded and the change is reported. ReapplyText instead passes the stored text
    // back unchanged and silently.
    ApplyText(formatted, true, true);
}

void UICompTextbox::ApplyText(const char *text, bool escapes, bool report)
{
    // The copy is made before raw_text is freed, so text may point into raw_text itself. A null
    // text is stored as an empty string, and a failed allocation keeps the old text.
    char *copy = strdup(text ? text : "");
    if (!copy)
        return;
    if (escapes)
        UnescapeText(copy, copy);
    free(raw_text);
    raw_text = copy;
    // display_text is what Draw and UpdateDimensions show; raw_text stays the source for export
    // and for reapplying.
    display_text = DisplayText(this, raw_text);
    if (!display_text)   // a key the translation hides
        display_text = "";
    if (!FontResizes())
        return;
    UpdateDimensions();
    if (report)
        ReportDynamicText(this, text);
}

void UICompTextbox::ReapplyText()
{
    if (!raw_text)
        return;
    // The copy keeps the argument valid while ApplyText frees raw_text and stores a new one.
    // Escapes are not decoded a second time, and nothing is reported.
    char *stored = strdup(raw_text);
    if (!stored)
        return;
    ApplyText(stored, false, false);
    free(stored);
}

void UICompTextbox::SetFont(ov_font_t *new_font)
{
    font = new_font;
    // Without text there is nothing to measure yet; the next ApplyText sizes the box.
    if (raw_text)
        UpdateDimensions();
}

void UICompTextbox::Update(float)
{
    if (inherit_angle)
        CalculateDynamicScale();
}

void UICompTextbox::Draw()
{
    const float a = BeginDraw(this);
    if (a <= 0.0f)
        return;
    vec2_t pos = GetAlignedPos();
    const bool rotated = PushRotation(this);
    if (font && display_text) {
        ov->OV_SetTextAlign(textbox_align);
        // The point moves from the box's corner to the place the alignment measures from. For
        // example, with UIALIGN_RIGHT and width 120 it moves 120 units right.
        if (textbox_align & UIALIGN_HCENTER)
            pos.x += width / 2.0f;
        if (textbox_align & UIALIGN_RIGHT)
            pos.x += width;
        if (textbox_align & UIALIGN_VCENTER)
            pos.y += height / 2.0f;
        if (textbox_align & UIALIGN_BOTTOM)
            pos.y += height;
        // The wrap width grows with the dynamic scale, so the text wraps where it did when
        // measured at scale 1. It is clamped into a non-negative int.
        const float wrap = (float)textbox_width * dynamic_scale;
        ov->OV_SetTextboxWidth(SaturatedInt(wrap, 0, 1000000000));
        ov->OV_SetTextTransform(dynamic_scale, dynamic_scale, 0.0f);
        ov->OV_DrawTextf(font, pos.x, pos.y, "%s", display_text);
        // Align, transform and wrap width are settings of the drawing interface, so they are reset
        // for whatever is drawn next.
        ov->OV_SetTextTransform(1.0f, 1.0f, 0.0f);
        ov->OV_SetTextAlign(0);
        ov->OV_SetTextboxWidth(0);
    }
    PopRotation(rotated);
}

void UICompTextbox::ApplyCacheMode(int) {}

void UICompTextbox::EditUpdate(float)
{
    if (!FontResizes() || !raw_text)
        return;
    // In the editor the wrap width follows the mouse's horizontal distance from the box; on a
    // centred box that distance is half the width. Example: distance 60, centred, dynamic scale 1
    // gives 120, and at scale 2 textbox_width becomes 60.
    const float d = fabsf(mpos.x - GetStaticPos().x);
    const float ds = dynamic_scale != 0.0f ? dynamic_scale : 1.0f;
    float w = (align & UIALIGN_HCENTER) ? 2.0f * d / ds : d / ds;
    w = (float)WholeSize(w);
    // A width of 9 or less becomes 0, and UpdateDimensions then uses the measured text width.
    if (w <= 9.0f)
        w = 0.0f;
    const float per_scale = scale != 0.0f ? w / scale : 0.0f;
    textbox_width = WholeSize(per_scale);
    ReapplyText();
}

void UICompTextbox::ExportOwn(FILE *f, const UICompTextbox &t)
{
    // Only settings that differ from t are written, so the script rebuilds this box on top of t.
    if (font && font != t.font)
        WriteLuaPropertyText(f, "textbox.font", FontName(font));
    if (textbox_width != t.textbox_width)
        fprintf(f, "SetProperty (\"textbox.textbox_width\", \"%d\");\n", textbox_width);
    if (textbox_align != t.textbox_align)
        fprintf(f, "SetProperty (\"textbox.textbox_align\", \"%s\");\n", GetAlignFlagsAsString(textbox_align));
    // Text is compared by content, and it is written whenever t has none.
    if (raw_text && (!t.raw_text || strcmp(raw_text, t.raw_text) != 0))
        WriteEscapedPropertyText(f, "textbox.text", raw_text);
}

// Returns the number of values pushed on the Lua stack: 1, or 0 for an unknown name after a popup.
int UICompTextbox::GetOwnProperty(const char *prop, lua_State *L)
{
    if (strcmp(prop, "textbox.text") == 0)
        lua_pushstring(L, GetText());
    else if (strcmp(prop, "textbox.font") == 0)
        lua_pushstring(L, FontName(font));
    else {
        ov->OV_Popupf(1, "UICompTextbox::GetProperty: Unknown Property '%s'\n", prop);
        return 0;
    }
    return 1;
}

int UICompTextbox::SetOwnProperty(const char *prop, lua_State *L)
{
    if (strcmp(prop, "textbox.text") == 0) {
        const int t = lua_type(L, 2);
        // A number is taken in its string form, and any other Lua value clears the text; "%s"
        // passes the text through as it is.
        SetText("%s", t == LUA_TSTRING || t == LUA_TNUMBER ? lua_tostring(L, 2) : "");
    } else if (strcmp(prop, "textbox.textbox_width") == 0) {
        textbox_width = UIPropertyInt(this, L, 2, prop);
        // Reapplying the text measures it again with the new wrap width.
        ReapplyText();
    } else if (strcmp(prop, "textbox.textbox_align") == 0 || strcmp(prop, "textbox.text_align") == 0) {
        // Both names set the same flags; a non-string value is parsed as null.
        textbox_align = ParseAlignFlags(lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr);
    } else if (strcmp(prop, "textbox.font") == 0) {
        const char *font_name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
        SetFont(font_name ? ov->OV_GetFont(font_name) : nullptr);
    } else {
        ov->OV_Popupf(1, "UICompTextbox::SetProperty: Unknown Property '%s'\n", prop);
    }
    return 0;
}

void UICompTextbox::InheritOwn(const UICompTextbox &t)
{
    SetFont(t.font);
    // A copy from itself is skipped.
    if (t.raw_text && &t != this)
        ApplyText(t.raw_text, false, false);
    textbox_align = t.textbox_align;
    textbox_width = t.textbox_width;
}

void UICompTextbox::UpdateDimensions()
{
    width = 0.0f;
    height = 0.0f;
    if (font && display_text) {
        float w = 0.0f, h = 0.0f;
        // The text is measured with the box's wrap width and angle, then both settings go back to
        // 0 for later calls.
        ov->OV_SetTextboxWidth(textbox_width);
        ov->OV_SetTextTransform(1.0f, 1.0f, angle);
        ov->OV_GetTextSizef(font, &w, &h, "%s", display_text);
        ov->OV_SetTextTransform(1.0f, 1.0f, 0.0f);
        ov->OV_SetTextboxWidth(0);
        // A set wrap width fixes the width, so only the height follows the text.
        width = textbox_width > 0 ? (float)textbox_width : w;
        height = h;
    }
    // With no font, no text or a zero measure, the box still gets a 16 by 16 size.
    SetScaledSize(width != 0.0f ? width : 16.0f, height != 0.0f ? height : 16.0f);
}
