// A component written back as UI script lines (for the UI editor): the creation line,
// then the base properties that differ from the component's template, so that running
// the lines rebuilds the component. Texts are quoted so that Lua reads them back as
// they are.
#include "app/ui/ui-comps.h"

#include "app/ui/ui-comps-internal.h"
#include "nstring.h"

#include <math.h>
#include <string.h>

namespace {

// Values closer than 1e-6 count as equal, so 0.5 against 0.5000001 (difference 1e-7) writes no
// line, while float noise from earlier arithmetic does not turn into spurious property lines.
bool Differs(float a, float b)
{
    return fabsf(a - b) >= 1e-6f;
}

const char *BlendWord(int mode)
{
    // Only modes 1 and 2 have their own words; any other value, unknown ones included, is written
    // as NORMAL.
    return mode == 1 ? "ADDITIVE" : mode == 2 ? "REPLACE" : "NORMAL";
}

const char *DrawModeWord(int mode)
{
    // Any draw mode other than the two mirrored ones is written as NORMAL.
    return mode == UIDRAW_MIRRORED_VERTICAL     ? "MIRRORED_VERTICAL"
           : mode == UIDRAW_MIRRORED_HORIZONTAL ? "MIRRORED_HORIZONTAL"
                                                : "NORMAL";
}

// Whether the template is the default template of the component's type
// ("Default" + the type's display word, in any case).
bool IsDefaultTemplate(const UIComp *comp, const UIComp *tmpl)
{
    char expected[64];
    // For a type word W the expected name is "Default" followed by W; the 64-byte buffer holds the
    // result.
    nStringFormat(expected, sizeof expected, "Default%s", UIComp::GetCompTypeString(comp->type));
    // A template with no name never counts as the default one.
    return tmpl->name && nStringsMatchIncaseSensitive(tmpl->name, expected);
}

}  // namespace

// Writes the text as a double-quoted Lua string literal; a null text becomes the empty literal "".
void WriteLuaQuoted(FILE *f, const char *text)
{
    fputc('"', f);
    for (const char *p = text ? text : ""; *p; p++) {
        // Only backslash, double quote, newline and carriage return are escaped, so a text a"b
        // followed by a line break is written as "a\"b\n"; every other byte is passed through
        // unchanged.
        switch (*p) {
        case '\\':
            fputs("\\\\", f);
            break;
        case '"':
            fputs("\\\"", f);
            break;
        case '\n':
            fputs("\\n", f);
            break;
        case '\r':
            fputs("\\r", f);
            break;
        default:
            fputc(*p, f);
        }
    }
    fputc('"', f);
}

void WriteLuaPropertyText(FILE *f, const char *property, const char *text)
{
    // The property name is printed without escaping, so it must not itself contain quotes; the
    // line has the form SetProperty ("name", "text");.
    fprintf(f, "SetProperty (\"%s\", ", property);
    WriteLuaQuoted(f, text);
    fputs(");\n", f);
}

void UIComp::ExportLua(FILE *f)
{
    // A null file writes nothing.
    if (!f)
        return;
    // Without a template, a default-constructed component is the baseline, so only values that
    // differ from the constructor's defaults are written.
    UIComp defaults;
    UIComp *t = template_comp ? template_comp : &defaults;

    // The creation line comes first so that every SetProperty line after it applies to the new
    // component.
    fputs("CreateComp (", f);
    WriteLuaQuoted(f, GetCompTypeString(type));
    fputs(", ", f);
    WriteLuaQuoted(f, name);
    fputs(");\n", f);
    // A default template is implied by the type and is not written; any other template is named so
    // that its values are inherited before the differences below are applied.
    if (template_comp && !IsDefaultTemplate(this, template_comp))
        WriteLuaPropertyText(f, "inherit", template_comp->name);

    if (inherit_scale != t->inherit_scale)
        fprintf(f, "SetProperty (\"inherit_scale\", %s);\n", inherit_scale ? "true" : "false");
    // A feature text is written only when one is set; a component without one writes nothing,
    // whatever its template has.
    if (required_features && !nStringsMatch(required_features, t->required_features))
        WriteLuaPropertyText(f, "required_features", required_features);
    if (localize != t->localize)
        fprintf(f, "SetProperty (\"localize\", %d);\n", localize ? 1 : 0);
    if (cache_mode != t->cache_mode)
        fprintf(f, "SetProperty (\"cache_mode\", \"%s\");\n", UICacheModeWord(cache_mode));
    if (visible != t->visible)
        fprintf(f, "SetProperty (\"visible\", %d);\n", visible ? 1 : 0);
    if (active != t->active)
        fprintf(f, "SetProperty (\"active\", %d);\n", active ? 1 : 0);
    if (interactive != t->interactive)
        fprintf(f, "SetProperty (\"interactive\", %d);\n", interactive ? 1 : 0);
    if (Differs(expanded_hit_area, t->expanded_hit_area))
        fprintf(f, "SetProperty (\"expanded_hit_area\", %g);\n", expanded_hit_area);
    // A scale type with no word is written as NONE.
    if (scale_type != t->scale_type) {
        const char *word = UIScaleTypeWord(scale_type);
        fprintf(f, "SetProperty (\"scale_type\", \"%s\");\n", word ? word : "NONE");
    }
    if (blend_mode != t->blend_mode)
        fprintf(f, "SetProperty (\"blend_mode\", \"%s\");\n", BlendWord(blend_mode));
    // Any nonzero filter is written as LINEAR, zero as POINT.
    if (pixel_filter != t->pixel_filter)
        fprintf(f, "SetProperty (\"pixel_filter\", \"%s\");\n", pixel_filter ? "LINEAR" : "POINT");
    if (draw_mode != t->draw_mode)
        fprintf(f, "SetProperty (\"draw_mode\", \"%s\");\n", DrawModeWord(draw_mode));
    if (fading != t->fading)
        fprintf(f, "SetProperty (\"fading\", %d);\n", fading ? 1 : 0);
    if (Differs(fading_akey, t->fading_akey))
        fprintf(f, "SetProperty (\"fading_akey\", %g);\n", fading_akey);
    if (custom_draw != t->custom_draw)
        fprintf(f, "SetProperty (\"custom_draw\", %d);\n", custom_draw ? 1 : 0);
    // Tags are written whenever either side has none or the two texts differ; missing tags are
    // written as "".
    if (!tags || !t->tags || strcmp(tags, t->tags) != 0)
        WriteLuaPropertyText(f, "tags", tags);

    // The parent is always named when there is one, regardless of the template, so that the
    // rebuilt component is attached again.
    if (parent)
        WriteLuaPropertyText(f, "parent", parent->name);
    // Any origin other than ACTUAL is written as VIRTUAL.
    if (screen_origin != t->screen_origin)
        fprintf(f, "SetProperty (\"screen_origin\", \"%s\");\n", screen_origin == UIORIGIN_ACTUAL ? "ACTUAL" : "VIRTUAL");
    if (parent_anchor != t->parent_anchor)
        fprintf(f, "SetProperty (\"parent_anchor\", \"%s\");\n", GetAlignFlagsAsString(parent_anchor));

    // Exporting changes the component itself: an ABSOLUTE position is converted to
    // RELATIVE_TO_PARENT before it is compared and written, with a notice naming the component.
    if (position_type == UIPOS_ABSOLUTE) {
        ov->OV_Popupf(1,
                      "Autoconvert: Converting UI Comp '%s' position type from ABSOLUTE to RELATIVE TO PARENT for "
                      "future compatibility.\n",
                      name ? name : "");
        ConvertPositionType(UIPOS_RELATIVE_TO_PARENT);
    } else if (position_type == UIPOS_RELATIVE_TO_SCREEN && !parent) {
        // For a component without a parent both relative types measure against the view size in
        // GetStaticPos, so this relabeling leaves its placement unchanged.
        position_type = UIPOS_RELATIVE_TO_PARENT;
    }
    // The comparison uses the position type as it stands after the conversion above.
    if (position_type != t->position_type) {
        const char *word = position_type == UIPOS_RELATIVE_TO_PARENT   ? "RELATIVE_TO_PARENT"
                           : position_type == UIPOS_RELATIVE_TO_SCREEN ? "RELATIVE_TO_SCREEN"
                                                                       : "ABSOLUTE";
        fprintf(f, "SetProperty (\"position_type\", \"%s\");\n", word);
    }

    // Both coordinates are written together if either one differs.
    if (Differs(position_x, t->position_x) || Differs(position_y, t->position_y))
        fprintf(f, "SetProperty (\"position\", %g, %g);\n", position_x, position_y);
    // Colour, angle and scale are compared exactly, not through Differs, so any float difference
    // writes a line.
    if (color.r != t->color.r)
        fprintf(f, "SetProperty (\"color.r\", %g);\n", color.r);
    if (color.g != t->color.g)
        fprintf(f, "SetProperty (\"color.g\", %g);\n", color.g);
    if (color.b != t->color.b)
        fprintf(f, "SetProperty (\"color.b\", %g);\n", color.b);
    if (color.a != t->color.a)
        fprintf(f, "SetProperty (\"color.a\", %g);\n", color.a);
    if (angle != t->angle)
        fprintf(f, "SetProperty (\"angle\", %g);\n", angle);
    if (scale != t->scale)
        fprintf(f, "SetProperty (\"scale\", %g);\n", scale);

    // Six script slots are checked; empty or missing scripts are skipped, and non-empty ones are
    // written whatever the template holds.
    for (int i = 0; i < 6; i++) {
        const char *script = GetScript(i);
        if (script && script[0])
            WriteLuaPropertyText(f, GetScriptWord(i), script);
    }

    if (align != t->align)
        fprintf(f, "SetProperty (\"align\", \"%s\");\n", GetAlignFlagsAsString(align));
}
