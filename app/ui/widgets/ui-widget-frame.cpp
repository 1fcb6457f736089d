// What the drawn widgets share (see ui-widget-frame.h).
#include "app/ui/widgets/ui-widget-frame.h"

#include "app/services/localization.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "ovrecords.h"

#include <lua.hpp>
#include <atomic>
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace uiwidget {

const char *BitmapName(const ov_bitmap_t *b)
{
    return b && b->name ? b->name : "";
}

const char *FontName(const ov_font_t *f)
{
    return f && f->name ? f->name : "";
}

int BitmapWidth(const ov_bitmap_t *b)
{
    return b && b->width > 0 ? b->width : 0;
}

int BitmapHeight(const ov_bitmap_t *b)
{
    return b && b->height > 0 ? b->height : 0;
}

void SetDrawState(UIComp *comp, float alpha)
{
    ov->OV_SetColor(comp->color.r, comp->color.g, comp->color.b);
    ov->OV_SetAlpha(alpha);
    ov->OV_SetBlend(comp->blend_mode);
    ov->OV_SetPixelFilter(comp->pixel_filter);
}

float BeginDraw(UIComp *comp)
{
    // Refreshed before the alpha is read, so a draw in the virtual resize mode works from the
    // current dimensions.
    if (sman.virtual_resize_mode)
        comp->UpdateDimensions();
    const float a = comp->GetStaticAlpha();
    if (a > 0.0f)
        SetDrawState(comp, a * comp->color.a);
    return a;
}

void PushRotationAbout(vec2_t s, float angle)
{
    // The translation sits in the last entry of the first two rows. For s = (10, 0) and a quarter
    // turn (c = 0, sn = 1) those entries are 10 and -10, so (10, 0) maps to itself and (11, 0)
    // maps to (10, 1).
    const float c = cosf(angle), sn = sinf(angle);
    // Translate to s, rotate, translate back: x' = s + R (x - s).
    nTransform t = {{c, -sn, 0.0f, s.x - c * s.x + sn * s.y,
                     sn, c, 0.0f, s.y - sn * s.x - c * s.y,
                     0.0f, 0.0f, 1.0f, 0.0f,
                     0.0f, 0.0f, 0.0f, 1.0f}};
    ov->OV_PushTransform(&t);
}

bool PushRotation(UIComp *comp)
{
    const float a = comp->GetStaticAngle();
    // The test is a negated >=, so a NaN angle (every comparison false) also pushes nothing.
    // Example: 5e-7 pushes nothing and 2e-6 pushes.
    if (!(fabsf(a) >= 1e-6f))
        return false;
    PushRotationAbout(comp->GetStaticPos(), a);
    return true;
}

void PopRotation(bool pushed)
{
    // Takes PushRotation's result, so a pop happens only where a push did.
    if (pushed)
        ov->OV_PopTransform();
}

void ClipToRect(float x, float y, float w, float h)
{
    // Example: a rectangle at (10.7, -3.2) sized 100.9 x 50.5 clips at (10, -3) sized 100 x 50,
    // since WholeSize truncates toward zero.
    ov->OV_SetScissorRect(WholeSize(x), WholeSize(y), WholeSize(w), WholeSize(h));
}

float NaturalSizeScale(UIComp *comp, float w, float h)
{
    const float vw = (float)sman.virtual_width, vh = (float)sman.virtual_height;
    float s = 1.0f;
    switch (comp->scale_type) {
    case UISCALE_FIT_INSIDE_SCREEN:
        if (w > 0.0f && h > 0.0f)   // a natural size of 0 or less keeps 1
            s = fminf(vw / w, vh / h);
        break;
    case UISCALE_FIT_TO_COVER_SCREEN:
        if (w > 0.0f && h > 0.0f)
            s = fmaxf(vw / w, vh / h);
        break;
    case UISCALE_RELATIVE_TO_SCREEN_WIDTH:
        s *= sman.reference_scale_x;
        break;
    case UISCALE_RELATIVE_TO_SCREEN_HEIGHT:
        s *= sman.reference_scale_y;
        break;
    case UISCALE_RELATIVE_TO_SCREEN_SIZE:
        s *= sman.reference_scale_min;
        break;
    case UISCALE_RELATIVE_TO_PARENT:
        // A component without a parent falls back to the height reference scale, as
        // RELATIVE_TO_SCREEN_HEIGHT uses.
        s *= comp->parent ? comp->parent->dynamic_scale : sman.reference_scale_y;
        break;
    // Any other scale type keeps 1 before the static scale is applied.
    default:
        break;
    }
    return s * comp->GetStaticScale();
}

void DrawBitmapAt(ov_bitmap_t *b, vec2_t pos, float ds)
{
    if (!b)
        return;
    // Example: width 5 at x = 10 with ds = 1 is drawn centred at 10.5 + 2.5 = 13; an even width of
    // 4 centres at 12.
    if (b->width & 1)
        pos.x += 0.5f;
    if (b->height & 1)
        pos.y += 0.5f;
    // The position given to OV_DrawBitmapRS is the top-left corner plus half the scaled size.
    ov->OV_DrawBitmapRS(b, pos.x + (float)b->width * ds / 2.0f, pos.y + (float)b->height * ds / 2.0f, 0.0f, ds);
}

void ApplyBitmapsCacheMode(UIComp *comp, int mode, std::initializer_list<ov_bitmap_t *> bitmaps, bool resize)
{
    // Taking goes by name with the screen manager's cache flags, so a null bitmap or one without a
    // name takes no reference.
    if (mode == 2) {
        for (ov_bitmap_t *b : bitmaps)
            if (b && b->name)
                comp->TakeBitmap(b->name, sman.cache_flags);
        // The size is refreshed once, after every take, so dimensions that depend on the bitmaps
        // are computed over the full set.
        if (resize)
            comp->UpdateDimensions();
    } else if (mode == 3) {
        for (ov_bitmap_t *b : bitmaps)
            comp->GiveBackBitmap(b);
    }
}

void ExportChangedBitmaps(FILE *f, std::initializer_list<BitmapProperty> bitmaps)
{
    for (const BitmapProperty &b : bitmaps)
        if (b.mine && b.mine != b.theirs)
            WriteLuaPropertyText(f, b.property, BitmapName(b.mine));
}

bool PushBitmapNameOf(lua_State *L, const char *prop, std::initializer_list<BitmapProperty> bitmaps)
{
    for (const BitmapProperty &b : bitmaps) {
        // The first entry whose property matches wins.
        if (strcmp(prop, b.property) == 0) {
            lua_pushstring(L, BitmapName(b.mine));
            return true;
        }
    }
    return false;
}

const char *ArgumentText(lua_State *L, int index, char *buf, int size)
{
    // The string pointer Lua returns lives only while that value stays on the stack.
    if (lua_type(L, index) == LUA_TSTRING)
        return lua_tostring(L, index);
    if (lua_type(L, index) != LUA_TNUMBER || size <= 0)
        return nullptr;
    // The number is copied to the top and converted there, because lua_tostring rewrites a number
    // slot into a string; popping the copy leaves the argument a number. Text longer than size - 1
    // is cut by snprintf.
    lua_pushvalue(L, index);
    snprintf(buf, (size_t)size, "%s", lua_tostring(L, -1));
    lua_pop(L, 1);
    return buf;
}

const char *PropertyRest(const char *prop, const char *prefix, const char *class_name)
{
    const size_t length = strlen(prefix);
    if (strncmp(prop, prefix, length) == 0)
        return prop + length;
    ov->OV_Popupf(1, "%s::GetProperty: Unknown Property '%s'\n", class_name, prop);
    // Example: prefix "model." (6 characters) with "image.alpha" gives "alpha" after the popup,
    // while a name shorter than 6 characters is returned whole.
    return strlen(prop) >= length ? prop + length : prop;
}

namespace {

// Read by the screens' loading worker as it measures text boxes.
std::atomic<ShownTextWatcher> s_shown_text_watcher{nullptr};

}  // namespace

void SetShownTextWatcher(ShownTextWatcher watcher)
{
    // A watcher already loaded by a running DisplayText call may still be called once after it is
    // replaced here.
    s_shown_text_watcher = watcher;
}

const char *DisplayText(UIComp *comp, const char *text)
{
    // Localisation needs all three: a null text, absent features or a cleared localize flag pass
    // the stored text through unchanged.
    const char *shown = text && comp->features_present && comp->localize ? loc_man().Localize(text) : text;
    // Loaded once, so the check and the call use the same watcher even if another thread replaces
    // it between them.
    const ShownTextWatcher watcher = s_shown_text_watcher.load();
    if (watcher && shown && shown[0])
        watcher(comp, shown);
    return shown;
}

void ReportDynamicText(UIComp *comp, const char *formatted)
{
    if (!comp->loaded || !prog.parms.developer_mode || !comp->localize || sman.edit_mode)
        return;
    // A null text, owner name or component name prints as empty.
    ov->OV_Popupf(1, "Setting dynamic text '%s' for localizable component '%s/%s'\n", formatted ? formatted : "",
                  comp->owner && comp->owner->GetName() ? comp->owner->GetName() : "", comp->name ? comp->name : "");
}

void UnescapeText(const char *in, char *out)
{
    while (*in) {
        // Each pair reads two characters and writes one, so writing never overtakes reading: the
        // four characters a, backslash, t, b become three, a, tab, b.
        if (in[0] != '\\' || !in[1]) {
            *out++ = *in++;
            continue;
        }
        switch (in[1]) {
        case 'b': *out++ = 8; break;
        case 'n': *out++ = 10; break;
        case 'r': *out++ = 13; break;
        case 't': *out++ = 9; break;
        default: *out++ = in[1]; break;   // "\\" gives one backslash
        }
        in += 2;
    }
    *out = 0;
}

void WriteEscapedPropertyText(FILE *f, const char *property, const char *text)
{
    // The property name is written as given, without escaping.
    fprintf(f, "SetProperty (\"%s\", \"", property);
    for (const char *p = text; *p; p++) {
        switch (*p) {
        case '\n': fputs("\\n", f); break;
        case 8: fputs("\\b", f); break;
        case '\t': fputs("\\t", f); break;
        case '\r': fputs("\\r", f); break;
        case '"': fputs("\\\"", f); break;
        case '\\': fputs("\\\\\\\\", f); break;
        default: fputc(*p, f); break;
        }
    }
    fputs("\");\n", f);
}

LabelProperty LabelPropertyOf(const char *prop, const char *kind)
{
    const size_t n = strlen(kind);
    // The kind must be followed by a dot: with kind "button", both "buttons.text" and "button"
    // alone give LABEL_NONE, while "button.text" gives LABEL_TEXT.
    if (strncmp(prop, kind, n) != 0 || prop[n] != '.')
        return LABEL_NONE;
    if (strcmp(prop + n + 1, "font") == 0)
        return LABEL_FONT;
    if (strcmp(prop + n + 1, "text") == 0)
        return LABEL_TEXT;
    return LABEL_NONE;
}

bool PushLabelProperty(lua_State *L, const char *prop, const char *kind, const ov_font_t *font, const char *text)
{
    switch (LabelPropertyOf(prop, kind)) {
    case LABEL_FONT: lua_pushstring(L, FontName(font)); return true;
    case LABEL_TEXT: lua_pushstring(L, text ? text : ""); return true;
    default: return false;
    }
}

void ExportLabel(FILE *f, const char *kind, const ov_font_t *font, const ov_font_t *their_font, const char *text,
                 const char *their_text, bool escape_pairs)
{
    // Fits a kind of up to 58 characters with ".font" or ".text" appended; snprintf truncates a
    // longer one.
    char property[64];
    // A null font writes nothing, even when the reference has one.
    if (font && font != their_font) {
        snprintf(property, sizeof property, "%s.font", kind);
        WriteLuaPropertyText(f, property, FontName(font));
    }
    // Texts are compared by content, and a reference without text makes any set text count as
    // changed.
    if (text && (!their_text || strcmp(text, their_text) != 0)) {
        snprintf(property, sizeof property, "%s.text", kind);
        // Escape pairs for a kind that reads them back, else Lua's escapes, so that
        // quotes, backslashes and line breaks survive either way.
        if (escape_pairs)
            WriteEscapedPropertyText(f, property, text);
        else
            WriteLuaPropertyText(f, property, text);
    }
}

}  // namespace uiwidget
