/*
 * Measures each visible component of a screen by recording its draw calls into pieces and a
 * bounding box (MeasureScreen), then checks those boxes and the read-back frame against layout
 * rules: on the display, on a panel, texts in their boxes, text size and contrast, nothing drawn
 * over anything else, centred groups, a veil under overlays, and separate rules for the battle HUD
 * (CheckHud) and for a control kept in one place across screens (CheckSamePlace). Every check
 * bumps report->checked for its kind before a fault may be added with report->Fault. A
 * ScreenLook's exceptions can excuse a fault; Excused records each exception it matches, so Unused
 * can list the ones that matched nothing.
 */
#include "tests/game/screens/layout_checks.h"

#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"
#include "app/ui/widgets/ui-button.h"
#include "app/ui/widgets/ui-checkbox.h"
#include "app/ui/widgets/ui-textbox.h"

#include <fnmatch.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>

#include <algorithm>
#include <map>

namespace layouttest {

namespace {

// How far a drawn rectangle may reach past the line it must keep (rounding of scaled
// bitmaps and glyph edges).
const float kSlack = 1.5f;
// The frame of the panel art, at scale 1 (the nine-patch's outer border and its dark
// line inside it).
const float kPanelBorder = 6.0f;
// Lowest ratio accepted between a text's colour and what lies behind it, on the relative-luminance
// contrast scale that runs from 1:1 to 21:1.
const float kMinContrast = 4.5f;

std::string Fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char *fmt, ...)
{
    // vsnprintf cuts the result at 511 characters plus the terminator, so a very long message is
    // truncated rather than overflowing.
    char s[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(s, sizeof s, fmt, args);
    va_end(args);
    return s;
}

// The component's layout place (aligned position plus width and height), not what it drew; used
// for text boxes, touch areas and the place shown in a "drawn nowhere" fault.
Box CompRect(UIComp *c)
{
    const vec2_t p = c->GetAlignedPos();
    Box b;
    b.Add(p.x, p.y);
    b.Add(p.x + c->width, p.y + c->height);
    return b;
}

Box Inset(const Box &b, float by)
{
    Box out;
    // An empty box, or one not more than twice the inset in width or height, comes back unchanged
    // instead of turning inside out; for example a 10 px wide box inset by 6 stays as it is, since
    // 10 <= 12.
    if (b.empty || b.W() <= 2 * by || b.H() <= 2 * by)
        return b;
    out.Add(b.x0 + by, b.y0 + by);
    out.Add(b.x1 - by, b.y1 - by);
    return out;
}

// What others are drawn on: a nine-patch panel, or a gauge (a slider that takes no
// input) that a bar is drawn into.
bool IsPanel(const UIComp *c)
{
    return c->type == UICOMP_NINEPATCH || (c->type == UICOMP_SLIDER && !c->interactive);
}

// The panel's frame line at scale 1 (a gauge has none).
float PanelBorder(const UIComp *c)
{
    // The frame line grows with the component's dynamic_scale: at scale 1.5 the inner edge lies 9
    // px in.
    return c->type == UICOMP_NINEPATCH ? kPanelBorder * c->dynamic_scale : 0.0f;
}

bool IsAncestor(UIComp *maybe, UIComp *of)
{
    // Starts at the parent, so a component is never its own ancestor; a null `of` gives false.
    for (UIComp *p = of ? of->parent : nullptr; p; p = p->parent)
        if (p == maybe)
            return true;
    return false;
}

bool TakesInput(const UIComp *c)
{
    switch (c->type) {
    case UICOMP_BUTTON:
    case UICOMP_CHECKBOX:
    case UICOMP_SLIDER:
    case UICOMP_EDITBOX:
    case UICOMP_LISTBOX:
        return true;
    default:
        return false;
    }
}

float Linear(float c)
{
    // Turns a 0..1 sRGB channel into linear light: the straight segment near black, the 2.4 power
    // curve above it.
    return c <= 0.03928f ? c / 12.92f : powf((c + 0.055f) / 1.055f, 2.4f);
}

float Luminance(const float c[3])
{
    // Weights of red, green and blue in relative luminance; white gives 1.0, black 0.0.
    return 0.2126f * Linear(c[0]) + 0.7152f * Linear(c[1]) + 0.0722f * Linear(c[2]);
}

std::string Short(const std::string &text)
{
    std::string s;
    for (char ch : text)
        s += (ch == '\n' || ch == '\r') ? ' ' : ch;
    // Line breaks become spaces; anything over 32 characters keeps its first 29 plus "...", so a
    // shortened label is exactly 32 long.
    return s.size() > 32 ? s.substr(0, 29) + "..." : s;
}

}  // namespace

const char *CheckName(Check c)
{
    // Indexed directly by the Check value, so this order has to follow the order of the Check
    // values.
    static const char *const names[NUM_CHECKS] = {
        "drawn",         "inside the display", "inside a panel", "text inside its box",   "text size",
        "text contrast 4.5:1", "drawn apart", "centred", "in one place", "row highlight",
        "dims the screen below", "battle HUD apart"};
    return names[c];
}

int Report::Total() const
{
    int n = 0;
    // All faults of every check added together.
    for (const std::vector<std::string> &f : faults)
        n += (int)f.size();
    return n;
}

float ContrastRatio(const float a[3], const float b[3])
{
    const float la = Luminance(a), lb = Luminance(b);
    // The lighter luminance over the darker, each plus 0.05; white on black gives 1.05 / 0.05 =
    // 21, equal colours give 1.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

void BackgroundAround(const widgettest::Frame &frame, const Box &box, float out[3])
{
    // Samples a ring up to 4 px wide around the box, clipped to the frame; pixels within 1 px of
    // the box itself are skipped so the text's own edges do not count.
    const int ring = 4;
    const int x0 = std::max(0, (int)floorf(box.x0) - ring), y0 = std::max(0, (int)floorf(box.y0) - ring);
    const int x1 = std::min(frame.w - 1, (int)ceilf(box.x1) + ring);
    const int y1 = std::min(frame.h - 1, (int)ceilf(box.y1) + ring);
    // Colours are grouped by their top 4 bits per channel into a 12-bit key; each group keeps
    // channel sums and a pixel count so its mean can be taken.
    std::map<int, std::array<long, 4>> buckets;  // key: 4 bits a channel; sums and count
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            if (x >= box.x0 - 1 && x <= box.x1 + 1 && y >= box.y0 - 1 && y <= box.y1 + 1)
                continue;
            const widgettest::Rgba p = frame.At(x, y);
            std::array<long, 4> &b = buckets[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
            b[0] += p[0];
            b[1] += p[1];
            b[2] += p[2];
            b[3]++;
        }
    out[0] = out[1] = out[2] = 0.0f;
    // The result is the mean colour of the most populated group, so a flat background wins over a
    // few antialiased or decorative pixels; on a tie the group with the lower key stays, as only a
    // strictly bigger count replaces it; an empty ring leaves black.
    long best = 0;
    for (const auto &kv : buckets)
        if (kv.second[3] > best) {
            best = kv.second[3];
            for (int i = 0; i < 3; i++)
                out[i] = (float)kv.second[i] / (float)best / 255.0f;
        }
}

std::vector<Drawn> MeasureScreen(Screen *screen)
{
    std::vector<Drawn> out;
    if (!screen || !screen->ui)
        return out;
    UISet *set = screen->ui;
    enginetest::DrawRecorder rec;
    // Components are drawn in the set's order, the order the checks later use for "drawn before"
    // and "drawn over".
    for (int i = 0; i < set->comps.Count(); i++) {
        UIComp *comp = set->comps[i];
        if (!comp->IsVisible())
            continue;
        // Throws away whatever was recorded before, so each component's pieces are only its own.
        rec.Take();
        comp->UpdateDimensions();
        // A component that is neither in view nor an emitter is skipped unless draw_all is set,
        // and then ends with no pieces and an empty box.
        if (sman.draw_all || comp->type == UICOMP_EMITTER || comp->IsInView())
            comp->Draw();
        if (comp->custom_draw)
            screen->DrawUIComp(comp);
        Drawn d;
        d.comp = comp;
        d.name = comp->name ? comp->name : "";
        d.pieces = rec.Take();
        d.box = enginetest::Union(d.pieces);
        out.push_back(d);
    }
    // Leaves the engine at opaque white, so drawing after the measurement is not tinted by the
    // last component's colour or alpha.
    ov->OV_SetAlpha(1.0f);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    return out;
}

void CheckTexts(const std::string &where, const std::vector<DrawnPiece> &pieces, const widgettest::Frame &frame,
                const Display &display, Report *report)
{
    for (size_t i = 0; i < pieces.size(); i++) {
        const DrawnPiece &t = pieces[i];
        // Texts at under 0.1 alpha are not read, so they are not measured.
        if (t.kind != DrawnPiece::TEXT || t.max_alpha < 0.1f)
            continue;
        // A text drawn again right over itself a little offset is its shadow and the
        // second one is what is read.
        if (i + 1 < pieces.size() && pieces[i + 1].kind == DrawnPiece::TEXT && pieces[i + 1].label == t.label &&
            fabsf(pieces[i + 1].box.x0 - t.box.x0) <= 3.0f && fabsf(pieces[i + 1].box.y0 - t.box.y0) <= 3.0f)
            continue;
        // The size check runs only when the display sets a minimum; 0.25 px of slack is allowed,
        // so with a minimum of 12 a text 11.8 px high passes and one 11.7 px high fails.
        if (display.min_text_height > 0.0f) {
            report->checked[TEXT_SIZE]++;
            if (t.glyph_height < display.min_text_height - 0.25f)
                report->Fault(TEXT_SIZE, Fmt("%s '%s': %.1f px high, under %.0f", where.c_str(), Short(t.label).c_str(),
                                             t.glyph_height, display.min_text_height));
        }
        float bg[3];
        BackgroundAround(frame, t.box, bg);
        report->checked[TEXT_CONTRAST]++;
        for (const std::array<float, 4> &c : t.colours) {
            const float a = c[3];
            // Each colour of the text is blended over the sampled background by its alpha; white
            // at alpha 0.5 over black gives mid grey (0.5, 0.5, 0.5) before the ratio is taken.
            const float fg[3] = {c[0] * a + bg[0] * (1 - a), c[1] * a + bg[1] * (1 - a), c[2] * a + bg[2] * (1 - a)};
            const float ratio = ContrastRatio(fg, bg);
            if (ratio < kMinContrast) {
                report->Fault(TEXT_CONTRAST,
                              Fmt("%s '%s': %.2f:1, colour (%.2f %.2f %.2f a %.2f) on (%.2f %.2f %.2f) at %s",
                                  where.c_str(), Short(t.label).c_str(), ratio, c[0], c[1], c[2], a, bg[0], bg[1],
                                  bg[2], t.box.Str().c_str()));
                // Only the first failing colour is reported, so a text adds at most one contrast
                // fault.
                break;
            }
        }
    }
}

std::vector<UIComp *> Moved(const std::vector<Drawn> &before, const std::vector<Drawn> &after)
{
    std::vector<UIComp *> out;
    // Pairs components by pointer and reports those whose top-left corner shifted by more than
    // half a pixel; a component found only in `after` is not reported.
    for (const Drawn &a : after)
        for (const Drawn &b : before)
            if (a.comp == b.comp && (fabsf(a.box.x0 - b.box.x0) > 0.5f || fabsf(a.box.y0 - b.box.y0) > 0.5f))
                out.push_back(a.comp);
    return out;
}

namespace {

// Whether the exception's screen is this screen (or one of its moments: "<screen> ...").
bool ScreenIs(const char *pattern, const std::string &screen)
{
    const std::string p(pattern);
    // "*" matches every screen; "Pause" matches "Pause" and "Pause wide" but not "Paused", since
    // the compared prefix includes the space.
    return p == "*" || screen == p || screen.compare(0, p.size() + 1, p + " ") == 0;
}

// Whether the list "a,b,c" holds the name; each item may hold shell wildcards, and a
// pair "a|b" holds "x|y" and "y|x".
bool ListHolds(const char *list, const std::string &name)
{
    const std::string all(list);
    const size_t name_bar = name.find('|');
    size_t at = 0;
    // Running to at == all.size() tries the empty item after a trailing comma as well; an empty
    // list is one empty item, which fnmatch matches only against an empty name.
    while (at <= all.size()) {
        size_t comma = all.find(',', at);
        if (comma == std::string::npos)
            comma = all.size();
        const std::string item = all.substr(at, comma - at);
        at = comma + 1;
        const size_t bar = item.find('|');
        // A pair pattern is only tried on a pair name and a single pattern only on a single name.
        if ((bar == std::string::npos) != (name_bar == std::string::npos))
            continue;
        if (bar == std::string::npos) {
            if (fnmatch(item.c_str(), name.c_str(), 0) == 0)
                return true;
            continue;
        }
        // Both the item and the name are split at their first bar; either order of the two halves
        // matches.
        const std::string a = item.substr(0, bar), b = item.substr(bar + 1);
        const std::string x = name.substr(0, name_bar), y = name.substr(name_bar + 1);
        auto is = [](const std::string &pattern, const std::string &s) {
            return fnmatch(pattern.c_str(), s.c_str(), 0) == 0;
        };
        if ((is(a, x) && is(b, y)) || (is(a, y) && is(b, x)))
            return true;
    }
    return false;
}

// Whether the component or one it hangs on is named in the list.
bool Under(UIComp *c, const std::vector<std::string> &names)
{
    // Checks the component itself first, then each parent up to the root.
    for (; c; c = c->parent)
        if (c->name && std::find(names.begin(), names.end(), std::string(c->name)) != names.end())
            return true;
    return false;
}

// The text a component shows, "" for none.
const char *ShownText(UIComp *c)
{
    const char *text = nullptr;
    // Only text boxes, buttons and check boxes carry shown text here; every other type gives "".
    if (c->type == UICOMP_TEXTBOX)
        text = static_cast<UICompTextbox *>(c)->display_text;
    else if (c->type == UICOMP_BUTTON)
        text = static_cast<UICompButton *>(c)->display_text;
    else if (c->type == UICOMP_CHECKBOX)
        text = static_cast<UICompCheckbox *>(c)->display_text;
    return text ? text : "";
}

bool SaysSomething(const char *text)
{
    // Spaces, tabs and line breaks alone do not count as saying something.
    for (; *text; text++)
        if (*text != ' ' && *text != '\n' && *text != '\r' && *text != '\t')
            return true;
    return false;
}

// What a player needs drawn: a control (even one that is locked for now shows that),
// a text that says something and what the screen names; not what is faded out.
bool Needed(const Drawn &d, const ScreenLook &look)
{
    UIComp *c = d.comp;
    // This test comes first, so an emitter or a component at under 0.05 static alpha is never
    // needed, even when look.needed names it.
    if (c->type == UICOMP_EMITTER || c->GetStaticAlpha() < 0.05f)
        return false;
    if (std::find(look.needed.begin(), look.needed.end(), d.name) != look.needed.end())
        return true;
    return TakesInput(c) || SaysSomething(ShownText(c));
}

// The gap between two boxes that do not overlap (0 when they touch or overlap).
float Gap(const Box &a, const Box &b)
{
    // Not a straight-line distance but the larger of the horizontal and vertical gaps: 10 px apart
    // across and 4 px apart down gives 10.
    const float dx = std::max({0.0f, b.x0 - a.x1, a.x0 - b.x1});
    const float dy = std::max({0.0f, b.y0 - a.y1, a.y0 - b.y1});
    return std::max(dx, dy);
}

// Texts of one component: inside its text box or on its control; a caption beside a
// control keeps clear of it; a label on a bar of its control sits in the middle.
void CheckComponentTexts(const ScreenLook &look, const Drawn &d, const std::string &who, Report *report)
{
    Box body;
    // The control's body is the union of everything it drew except text.
    for (const DrawnPiece &p : d.pieces)
        if (p.kind != DrawnPiece::TEXT)
            body.Add(p.box);
    for (const DrawnPiece &t : d.pieces) {
        if (t.kind != DrawnPiece::TEXT || t.max_alpha < 0.1f)
            continue;
        Box box;
        // A text box's text is held to its layout rectangle; on a control, a text that does not
        // overlap the body horizontally is a caption beside it and is only checked for its gap.
        if (d.comp->type == UICOMP_TEXTBOX) {
            box = CompRect(d.comp);
        } else if (TakesInput(d.comp) && !body.empty && t.box.Overlap(body)[0] <= 0.0f) {
            // A caption beside its control: a gap of a third of its height at least.
            report->checked[TEXT_IN_BOX]++;
            // A caption 18 px high needs 6 px clear of its control.
            const float gap = Gap(t.box, body), need = t.glyph_height / 3.0f;
            if (gap < need && !Excused(look, TEXT_IN_BOX, d.name, report))
                report->Fault(TEXT_IN_BOX, Fmt("%s '%s': %.0f px from its control, under %.0f (text %s, control %s)",
                                               who.c_str(), Short(t.label).c_str(), gap, need, t.box.Str().c_str(),
                                               body.Str().c_str()));
            continue;
        } else if (TakesInput(d.comp) && !body.empty) {
            box = body;  // a label on the control
        }
        if (box.empty)
            continue;
        report->checked[TEXT_IN_BOX]++;
        // How far the text reaches past its box; up to kSlack is taken as rounding.
        const float out = t.box.Outside(box);
        if (out > kSlack && !Excused(look, TEXT_IN_BOX, d.name, report))
            report->Fault(TEXT_IN_BOX, Fmt("%s '%s': %.0f px past its box (text %s, box %s)", who.c_str(),
                                           Short(t.label).c_str(), out, t.box.Str().c_str(), box.Str().c_str()));
        // A label on a bar of its control (a button's face, a list's highlight) sits
        // in the middle of the bar's height.
        if (!TakesInput(d.comp))
            continue;
        const float cx = (t.box.x0 + t.box.x1) / 2.0f, cy = (t.box.y0 + t.box.y1) / 2.0f;
        const DrawnPiece *bar = nullptr;
        // The bar is the smallest non-text piece that holds the text's centre and is at least as
        // tall as the text.
        for (const DrawnPiece &p : d.pieces)
            if (p.kind != DrawnPiece::TEXT && p.box.x0 <= cx && cx <= p.box.x1 && p.box.y0 <= cy && cy <= p.box.y1 &&
                p.box.H() >= t.box.H() && (!bar || p.box.H() < bar->box.H()))
                bar = &p;
        if (!bar)
            continue;
        const float off = cy - (bar->box.y0 + bar->box.y1) / 2.0f;
        // The text's centre may sit off the bar's middle by the larger of 3 px and 15% of the
        // bar's height: 6 px on a 40 px bar, 3 px on a 16 px one.
        if (fabsf(off) > std::max(3.0f, 0.15f * bar->box.H()))
            report->Fault(TEXT_IN_BOX, Fmt("%s '%s': %.0f px %s the middle of its bar (text %s, bar %s)", who.c_str(),
                                           Short(t.label).c_str(), fabsf(off), off < 0 ? "above" : "below",
                                           t.box.Str().c_str(), bar->box.Str().c_str()));
    }
}

}  // namespace

bool Excused(const ScreenLook &look, Check check, const std::string &component, Report *report)
{
    // A look without an exception list excuses nothing.
    if (!look.exceptions)
        return false;
    for (const Exception &e : *look.exceptions) {
        if (e.check != check || !ScreenIs(e.screen, look.name) || !ListHolds(e.component, component))
            continue;
        // The first matching exception excuses the fault; it is recorded once, by its address, for
        // Unused.
        if (std::find(report->excused.begin(), report->excused.end(), &e) == report->excused.end())
            report->excused.push_back(&e);
        return true;
    }
    return false;
}

std::vector<const Exception *> Unused(const std::vector<Exception> &list, const Report &report)
{
    std::vector<const Exception *> out;
    // Matches by address, so `list` has to be the same vector the looks' exceptions pointed to
    // during the checks, not a copy.
    for (const Exception &e : list)
        if (std::find(report.excused.begin(), report.excused.end(), &e) == report.excused.end())
            out.push_back(&e);
    return out;
}

void CheckScreen(const ScreenLook &look, const std::vector<Drawn> &drawn, const widgettest::Frame &frame,
                 const Display &display, Report *report)
{
    const std::string &screen_name = look.name;
    Box screen;
    screen.Add(0, 0);
    screen.Add((float)display.w, (float)display.h);
    // A box that holds the whole display, or misses it by at most 1 px anywhere, counts as a
    // backdrop and is left out of the placement and overlap checks.
    auto covers = [&](const Box &b) { return b.Contains(screen) || screen.Outside(b) <= 1.0f; };
    auto is_moving = [&](const Drawn &d) {
        return std::find(look.moving.begin(), look.moving.end(), d.comp) != look.moving.end();
    };

    // What the player needs is drawn, unless the screen keeps it away for now.
    for (const Drawn &d : drawn) {
        // Components listed as kept away are not required to be drawn.
        if (!Needed(d, look) || Under(d.comp, look.away))
            continue;
        report->checked[DRAWN]++;
        if (d.box.empty && !Excused(look, DRAWN, d.name, report))
            report->Fault(DRAWN, Fmt("%s/%s: drawn nowhere (its place %s)", screen_name.c_str(), d.name.c_str(),
                                     CompRect(d.comp).Str().c_str()));
    }

    std::vector<const Drawn *> shown;  // drawn, not a particle emitter, not kept away off the display
    for (const Drawn &d : drawn) {
        if (d.box.empty || d.comp->type == UICOMP_EMITTER)
            continue;
        // A kept-away component is dropped only when it lies wholly off the display; one partly on
        // it is still checked.
        if (Under(d.comp, look.away) && d.box.Overlap(screen)[0] <= 0.0f)
            continue;
        shown.push_back(&d);
    }

    // A screen over another first lays a veil over it.
    if (look.over_another) {
        report->checked[COVERS_BELOW]++;
        bool veiled = false;
        // The veil is the first shown component: it must cover the display, and its first piece
        // must too, at 0.5 alpha or more; with nothing shown the check fails.
        if (!shown.empty()) {
            const Drawn &first = *shown.front();
            veiled = covers(first.box) && !first.pieces.empty() && first.pieces.front().max_alpha >= 0.5f &&
                     covers(first.pieces.front().box);
        }
        if (!veiled)
            report->Fault(COVERS_BELOW, Fmt("%s: drawn over the screen below without a veil over it (first: '%s' %s)",
                                            screen_name.c_str(), shown.empty() ? "" : shown.front()->name.c_str(),
                                            shown.empty() ? "" : shown.front()->box.Str().c_str()));
    }

    bool has_panels = false;  // a panel that does not cover the display
    // Only panels smaller than the display count; a full-screen panel is a backdrop.
    for (const Drawn *o : shown)
        has_panels = has_panels || (IsPanel(o->comp) && !covers(o->box));

    for (size_t i = 0; i < shown.size(); i++) {
        const Drawn &d = *shown[i];
        const std::string who = screen_name + "/" + d.name;
        const bool backdrop = covers(d.box);
        const bool moving = is_moving(d);
        // On the display.
        report->checked[INSIDE_SCREEN]++;
        // Backdrops and components listed as moving may reach past the display.
        if (!backdrop && !moving && d.box.Outside(screen) > kSlack && !Excused(look, INSIDE_SCREEN, d.name, report))
            report->Fault(INSIDE_SCREEN, Fmt("%s: %.0f px outside the display%s, drawn at %s", who.c_str(),
                                             d.box.Outside(screen),
                                             d.box.Overlap(screen)[0] <= 0.0f ? " (wholly off it)" : "",
                                             d.box.Str().c_str()));
        // On its panel: its nearest panel ancestor, else the smallest panel drawn before
        // it that it is drawn over; on a screen with panels, on one of them.
        if (!backdrop && !moving) {
            const Drawn *panel = nullptr;
            // The nearest ancestor that is a panel and was itself shown; a panel ancestor that
            // drew nothing is passed over.
            for (UIComp *p = d.comp->parent; p && !panel; p = p->parent) {
                if (!IsPanel(p))
                    continue;
                for (const Drawn *o : shown)
                    if (o->comp == p)
                        panel = o;
            }
            if (!panel) {
                float best = 0.0f;
                // Otherwise the smallest earlier panel that overlaps the component, is not a
                // backdrop and is not inside the component itself.
                for (size_t j = 0; j < i; j++) {
                    const Drawn *o = shown[j];
                    if (!IsPanel(o->comp) || covers(o->box) || d.box.Contains(o->box))
                        continue;
                    if (d.box.Overlap(o->box)[0] <= 0.0f)
                        continue;
                    const float area = o->box.W() * o->box.H();
                    if (!panel || area < best) {
                        panel = o;
                        best = area;
                    }
                }
            }
            if (panel) {
                report->checked[INSIDE_PANEL]++;
                // Drawn content has to keep inside the panel's frame line, not just inside its
                // outer edge.
                const Box inner = Inset(panel->box, PanelBorder(panel->comp));
                const float out = d.box.Outside(inner);
                if (out > kSlack && !Excused(look, INSIDE_PANEL, d.name, report))
                    report->Fault(INSIDE_PANEL, Fmt("%s: %.0f px over the edge of its panel '%s' (drawn %s, panel inside %s)",
                                                    who.c_str(), out, panel->name.c_str(), d.box.Str().c_str(),
                                                    inner.Str().c_str()));
            } else if (has_panels && !IsPanel(d.comp)) {
                report->checked[INSIDE_PANEL]++;
                if (!Excused(look, INSIDE_PANEL, d.name, report))
                    report->Fault(INSIDE_PANEL, Fmt("%s: on no panel, drawn at %s", who.c_str(), d.box.Str().c_str()));
            }
        }
        CheckComponentTexts(look, d, who, report);
        CheckTexts(who, d.pieces, frame, display, report);
    }

    // Groups the screen centres.
    for (const std::string &group : look.centred) {
        Box box;
        size_t at = 0;
        // A group such as "title+subtitle" is the union of every shown component with one of those
        // names; a name drawn nowhere adds nothing.
        while (at <= group.size()) {
            size_t plus = group.find('+', at);
            if (plus == std::string::npos)
                plus = group.size();
            const std::string name = group.substr(at, plus - at);
            for (const Drawn *d : shown)
                if (d->name == name)
                    box.Add(d->box);
            at = plus + 1;
        }
        report->checked[CENTRED]++;
        // On a 1024 px display a group drawn from 400 to 630 has its centre at 515, 3 px right of
        // 512, past the 2 px allowed.
        const float off = (box.x0 + box.x1) / 2.0f - (float)display.w / 2.0f;
        if (box.empty)
            report->Fault(CENTRED, Fmt("%s: nothing of %s is drawn", screen_name.c_str(), group.c_str()));
        else if (fabsf(off) > 2.0f)
            report->Fault(CENTRED, Fmt("%s: %s stands %.0f px %s of the display's centre (drawn %s)", screen_name.c_str(),
                                       group.c_str(), fabsf(off), off < 0 ? "left" : "right", box.Str().c_str()));
    }

    // Nothing drawn over anything else: a panel holds what is drawn on it after it (the
    // panel check looks at those), nested panels and a component's own parts belong
    // together; a panel drawn over what came before it hides it. Touch areas apart (a
    // control inside another, such as the rows of a list area, belongs to it).
    for (size_t i = 0; i < shown.size(); i++) {
        const Drawn &a = *shown[i];
        // Backdrops and moving components are neither checked nor compared against here.
        if (covers(a.box) || is_moving(a))
            continue;
        report->checked[APART]++;
        for (size_t j = i + 1; j < shown.size(); j++) {
            const Drawn &b = *shown[j];
            // A component and its ancestors or descendants belong together and are not compared.
            if (covers(b.box) || is_moving(b) || IsAncestor(a.comp, b.comp) || IsAncestor(b.comp, a.comp))
                continue;
            const std::array<float, 2> ov = a.box.Overlap(b.box);
            // Boxes meeting in at most 1 px along either axis do not overlap; for them only a text
            // box beside a control is checked for its gap.
            if (ov[0] <= 1.0f || ov[1] <= 1.0f) {
                // A text beside a control keeps a third of its height clear of it.
                const Drawn *text = a.comp->type == UICOMP_TEXTBOX ? &a : b.comp->type == UICOMP_TEXTBOX ? &b : nullptr;
                const Drawn *control = TakesInput(a.comp) ? &a : TakesInput(b.comp) ? &b : nullptr;
                if (!text || !control)
                    continue;
                float glyph = 0.0f;
                for (const DrawnPiece &p : text->pieces)
                    glyph = std::max(glyph, p.kind == DrawnPiece::TEXT ? p.glyph_height : 0.0f);
                const float gap = Gap(text->box, control->box);
                if (gap < glyph / 3.0f && !Excused(look, APART, a.name + "|" + b.name, report))
                    report->Fault(APART, Fmt("%s: '%s' stands %.0f px from '%s', under %.0f (%s, %s)",
                                             screen_name.c_str(), text->name.c_str(), gap, control->name.c_str(),
                                             glyph / 3.0f, text->box.Str().c_str(), control->box.Str().c_str()));
                continue;
            }
            const bool pa = IsPanel(a.comp), pb = IsPanel(b.comp);
            // Panels nested one inside the other, within kSlack, are allowed.
            if (pa && pb && (a.box.Contains(b.box, kSlack) || b.box.Contains(a.box, kSlack)))
                continue;
            // A non-panel drawn after a panel stands on it; the panel check already covered that.
            // Only a panel drawn after something it overlaps is reported, as hiding it.
            if (pa && !pb)
                continue;
            if (Excused(look, APART, a.name + "|" + b.name, report))
                continue;
            report->Fault(APART, Fmt("%s: '%s' %s '%s' by %.0f x %.0f px (%s, %s)", screen_name.c_str(),
                                     b.name.c_str(), pb && !pa ? "hides" : "is drawn over", a.name.c_str(), ov[0],
                                     ov[1], b.box.Str().c_str(), a.box.Str().c_str()));
        }
        UIComp *c = a.comp;
        // Touch areas are compared only between controls that take input and are interactive,
        // using their layout rectangles clipped to the display rather than what they drew.
        if (!TakesInput(c) || !c->IsInteractive())
            continue;
        for (size_t j = i + 1; j < shown.size(); j++) {
            UIComp *o = shown[j]->comp;
            if (!TakesInput(o) || !o->IsInteractive() || IsAncestor(c, o) || IsAncestor(o, c))
                continue;
            const std::array<float, 2> ov = CompRect(c).Clipped(screen).Overlap(CompRect(o).Clipped(screen));
            if (ov[0] > 1.0f && ov[1] > 1.0f && !Excused(look, APART, a.name + "|" + shown[j]->name, report))
                report->Fault(APART, Fmt("%s: the touch areas of '%s' and '%s' overlap by %.0f x %.0f px",
                                         screen_name.c_str(), a.name.c_str(), shown[j]->name.c_str(), ov[0], ov[1]));
        }
    }
}

void CheckSamePlace(const std::string &control, const std::vector<std::pair<std::string, Box>> &places,
                    Report *report)
{
    // Every place is compared with the first; the largest difference along any of the four edges
    // may be at most 1 px.
    for (size_t i = 1; i < places.size(); i++) {
        report->checked[SAME_PLACE]++;
        const Box &a = places[0].second, &b = places[i].second;
        const float off = std::max({fabsf(a.x0 - b.x0), fabsf(a.y0 - b.y0), fabsf(a.x1 - b.x1), fabsf(a.y1 - b.y1)});
        if (off > 1.0f)
            report->Fault(SAME_PLACE, Fmt("%s/%s: %.0f px from where %s has it (drawn %s, there %s)",
                                          places[i].first.c_str(), control.c_str(), off, places[0].first.c_str(),
                                          b.Str().c_str(), a.Str().c_str()));
    }
}

void CheckHud(const std::string &where, const std::vector<DrawnPiece> &hud, const std::vector<Drawn> &comps,
              const widgettest::Frame &frame, const Display &display, Report *report)
{
    Box screen;
    screen.Add(0, 0);
    screen.Add((float)display.w, (float)display.h);
    std::vector<const DrawnPiece *> shown;
    // HUD pieces under 0.2 alpha are ignored by all the HUD checks below.
    for (const DrawnPiece &p : hud)
        if (p.max_alpha >= 0.2f)
            shown.push_back(&p);
    auto label = [](const DrawnPiece &p) {
        return p.kind == DrawnPiece::TEXT ? "'" + Short(p.label) + "'" : p.label.empty() ? std::string("a box") : p.label;
    };
    const DrawnPiece *panel = nullptr;
    // The wave panel is found by its bitmap's name; when it is drawn more than once, the last
    // piece is used.
    for (const DrawnPiece *p : shown)
        if (p->label == "game-ui/waves-progress-panel.png")
            panel = p;
    for (size_t i = 0; i < shown.size(); i++) {
        const DrawnPiece &p = *shown[i];
        report->checked[HUD_APART]++;
        if (p.box.Outside(screen) > kSlack)
            report->Fault(HUD_APART, Fmt("%s: %s %.0f px outside the display (drawn %s)", where.c_str(),
                                         label(p).c_str(), p.box.Outside(screen), p.box.Str().c_str()));
        // Texts on the wave panel stay inside its frame.
        if (panel && p.kind == DrawnPiece::TEXT && p.box.Overlap(panel->box)[0] > 0.0f) {
            // The frame line is scaled with the display's height against 768: 6 px at 768 high, 12
            // px at 1536.
            const Box inner = Inset(panel->box, kPanelBorder * display.h / 768.0f);
            if (p.box.Outside(inner) > kSlack)
                report->Fault(HUD_APART, Fmt("%s: %s runs %.0f px over the end of the wave panel (text %s, panel inside %s)",
                                             where.c_str(), label(p).c_str(), p.box.Outside(inner),
                                             p.box.Str().c_str(), inner.Str().c_str()));
        }
        // Nothing over the battle's buttons.
        for (const Drawn &d : comps) {
            // Only interactive input controls among the screen's components count as buttons here.
            if (!TakesInput(d.comp) || !d.comp->IsInteractive())
                continue;
            const std::array<float, 2> ov = p.box.Overlap(d.box);
            if (ov[0] > 1.0f && ov[1] > 1.0f)
                report->Fault(HUD_APART, Fmt("%s: %s over the button '%s' by %.0f x %.0f px", where.c_str(),
                                             label(p).c_str(), d.name.c_str(), ov[0], ov[1]));
        }
        // A picture over another only where it stands wholly on it (a star on its bar, a
        // notch on the wave panel), never half over it.
        if (p.kind == DrawnPiece::BITMAP || p.kind == DrawnPiece::RECT) {
            for (size_t j = i + 1; j < shown.size(); j++) {
                const DrawnPiece &o = *shown[j];
                // Pieces of the same bitmap are not compared with each other.
                if ((o.kind != DrawnPiece::BITMAP && o.kind != DrawnPiece::RECT) || o.label == p.label)
                    continue;  // a row of one picture (the stars) may close up
                const std::array<float, 2> ov = p.box.Overlap(o.box);
                // Overlaps of at most 1 px along either axis, and a picture wholly inside another
                // within kSlack, are allowed.
                if (ov[0] <= 1.0f || ov[1] <= 1.0f || p.box.Contains(o.box, kSlack) || o.box.Contains(p.box, kSlack))
                    continue;
                report->Fault(HUD_APART, Fmt("%s: %s and %s drawn half over each other by %.0f x %.0f px (%s, %s)",
                                             where.c_str(), label(p).c_str(), label(o).c_str(), ov[0], ov[1],
                                             p.box.Str().c_str(), o.box.Str().c_str()));
            }
        }
        // A text clear of other texts and of the boxes it does not stand in.
        if (p.kind != DrawnPiece::TEXT)
            continue;
        for (size_t j = 0; j < shown.size(); j++) {
            const DrawnPiece &o = *shown[j];
            // A text is compared only with other texts and with plain boxes, never with bitmaps.
            if (j == i || (o.kind != DrawnPiece::TEXT && o.kind != DrawnPiece::RECT))
                continue;
            if (o.kind == DrawnPiece::TEXT && (j < i || o.label == p.label))
                continue;  // each pair once; a text and its shadow
            if (o.kind == DrawnPiece::RECT && o.box.Contains(p.box, kSlack))
                continue;  // a text on its own box
            const std::array<float, 2> ov = p.box.Overlap(o.box);
            if (ov[0] > 1.0f && ov[1] > 1.0f)
                report->Fault(HUD_APART, Fmt("%s: %s and %s overlap by %.0f x %.0f px", where.c_str(), label(p).c_str(),
                                             label(o).c_str(), ov[0], ov[1]));
        }
    }
    // Size and contrast checks then run over every HUD piece, including those under 0.2 alpha that
    // were left out above (CheckTexts itself skips texts under 0.1).
    CheckTexts(where, hud, frame, display, report);
}

}  // namespace layouttest
