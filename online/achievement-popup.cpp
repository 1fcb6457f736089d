// An achievement notice: a half-black band across the screen at nine tenths of its
// height with the achievement's icon and localised name centred on it. It fades and
// slides in from the left for 0.35 s, the icon pulses once, and from 2.15 s it fades
// and slides out to the right.
#include "online/achievementman.h"

#include "app/services/dataman.h"
#include "app/services/localization.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-textbox.h"

#include "ovrecords.h"

#include <math.h>

namespace {

// With a name, loads that icon through the bitmap pool; with none, takes the pool's "!NONE"
// bitmap. Either way the result is a reference that Unload later gives back through
// OV_ReleaseBitmap.
ov_bitmap_t *LoadIcon(const char *icon)
{
    return icon ? ov->OV_LoadBitmap(icon, 4) : ov->OV_GetBitmap("!NONE");
}

// The font of the text box template, null without one.
ov_font_t *NoticeFont()
{
    UIComp *tmpl = sman.GetCompTemplate("DefaultTextbox");
    if (!tmpl || tmpl->type != UICOMP_TEXTBOX)
        return nullptr;
    return static_cast<UICompTextbox *>(tmpl)->font;
}

}  // namespace

// Alpha is the opacity, and slide is the offset as a fraction of the screen width (negative is
// left). For example, t = 0.175 gives a = 0.5, and t = 2.5 gives b = (0.35 / -0.7) + 1 = 0.5. From
// t = 2.85 on, b clamps to 0, so the notice is fully transparent. Between 0.35 s and 2.15 s it
// rests centred and opaque.
void AchievementPopupMotion(float t, float *alpha, float *slide)
{
    if (t < 0.35f) {
        float a = Clamp01(t / 0.35f);
        *alpha = a;
        *slide = EaseInOut(a) - 1.0f;
    } else if (t > 2.15f) {
        float b = Clamp01((t - 2.15f) / -0.7f + 1.0f);
        *alpha = b;
        *slide = 1.0f - EaseInOut(b);
    } else {
        *alpha = 1.0f;
        *slide = 0.0f;
    }
}

AchievementPopup::AchievementPopup(const char *name_text, const char *icon_name)
{
    icon = LoadIcon(icon_name);
    // A null name stays null, and Draw shows "" in its place.
    name = name_text ? nStringDuplicate(name_text) : nullptr;
}

AchievementPopup::~AchievementPopup()
{
    Unload();
    nStringFree(name);
}

// A missing table, a null id or an unknown id returns before anything changes, so the notice
// showing stays as it was.
void AchievementPopup::LoadAndShow(const char *id)
{
    DMArray *table = dman().GetArray(ACHIEVEMENTS_FILE, "ACHIEVEMENTS");
    DMNode *node = table && id ? table->GetNode(id) : nullptr;
    if (!node)
        return;
    // The old icon is released before the new one is loaded, so each icon reference is given back
    // exactly once.
    Unload();
    icon = LoadIcon(node->GetValue("icon"));
    const char *key = node->GetValue("name");
    nStringFree(name);
    name = key ? nStringDuplicate(loc_man().Localize(key)) : nullptr;
    // Resetting the timer restarts the slide-in and the pulse from the beginning.
    timer = 0.0f;
}

void AchievementPopup::Unload()
{
    if (icon)
        ov->OV_ReleaseBitmap(icon);
    // Clearing the pointer lets the destructor call Unload again without releasing the same bitmap
    // twice.
    icon = nullptr;
}

void AchievementPopup::Draw()
{
    ov_font_t *font = NoticeFont();
    if (!icon || !font)
        return;
    const char *text = name ? name : "";
    float alpha, slide;
    AchievementPopupMotion(timer, &alpha, &slide);
    float s = sman.reference_scale;
    float w = (float)prog.parms.width, h_screen = (float)prog.parms.height;
    float icon_w = (float)icon->width;

    float h = (float)icon->height * s;
    // An icon of zero height still gets a band: twice the height of the text "TEST", scaled.
    if (h == 0.0f)
        h = 2.0f * s * ov->OV_GetTextHeightf(font, "TEST");
    ov->OV_SetBlend(0);
    ov->OV_SetColor(0.0f, 0.0f, 0.0f);
    ov->OV_SetAlpha(alpha * 0.5f);
    // The band covers the full width and is centred vertically on nine tenths of the screen
    // height.
    ov->OV_DrawRect(0.0f, 0.9f * h_screen - h / 2.0f, w, h);

    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetAlpha(alpha);
    float tw = ov->OV_GetTextWidthf(font, "%s", text);
    // The scaled group of icon, 10-unit gap and text is centred on the screen, then shifted by
    // slide times the width. For example, w = 1000, tw = 200, icon_w = 64, s = 1 and slide 0 give
    // x = 500 - 137 + 32 = 395.
    float x = w / 2.0f + w * slide - (tw + 10.0f + icon_w) * s / 2.0f + icon_w / 2.0f;
    float y = 0.9f * h_screen;
    // The pulse is 0 until 0.35 s. It peaks at 1 near 0.68 s and falls back to about 0 from
    // roughly 1.02 s, because the clamp holds the sine's argument at pi. This raises the icon's
    // scale by up to 0.2.
    float pulse = sinf(Clamp01((timer - 0.35f) * 1.5f) * kPi);
    ov->OV_DrawBitmapRS(icon, x, y, 0.0f, s + 0.2f * pulse);

    ov->OV_SetTextAlign(4);
    ov->OV_SetTextTransform(s, s, 0.0f);
    ov->OV_DrawTextf(font, x + (icon_w / 2.0f + 16.0f) * s, y + (float)font->top_offset * s * 0.25f, "%s", text);
    // Putting the transform back to unscaled keeps later text drawing unaffected.
    ov->OV_SetTextTransform(1.0f, 1.0f, 0.0f);
}
