// The advert slot (see ui-advert.h).
#include "app/ui/widgets/ui-advert.h"

#include "ntextnumber.h"
#include "app/services/luaman.h"
#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "app/ui/widgets/ui-widget-frame.h"
#include "nstring.h"

#include <lua.hpp>
#include <math.h>
#include <stdlib.h>
#include <string.h>

using namespace uiwidget;

UICompAd::UICompAd()
{
    rect_width = kEmptyWidth;
    rect_height = kEmptyHeight;
}

void UICompAd::Update(float) {}

// Tries the kinds from largest down and takes the first that the slot's current size allows:
// fullscreen when both sides reach 90% of the virtual screen, then a 300x250 large ad, then a
// 320x50 banner, else none. Example: a 400x300 slot on a 1280x720 virtual screen misses fullscreen
// (400 < 1152) and gets UIAD_LARGE.
int UICompAd::GetPreferredAdType()
{
    const float vw = (float)sman.virtual_width, vh = (float)sman.virtual_height;
    if (width >= 0.9f * vw && height >= 0.9f * vh)
        return UIAD_FULLSCREEN;
    if (width >= 300.0f && height >= 250.0f)
        return UIAD_LARGE;
    if (width >= 320.0f && height >= 50.0f)
        return UIAD_LANDSCAPE_BANNER;
    return UIAD_NONE;
}

void UICompAd::PreloadAd()
{
    // Cleared first, so a slot too small for any kind, or a request with no reply, is left with no
    // ad, and PositionAd and IsAdReady then do nothing.
    ad_kind = UIAD_NONE;
    const int kind = GetPreferredAdType();
    const char *arg = kind == UIAD_LARGE             ? "300x250"
                      : kind == UIAD_LANDSCAPE_BANNER ? "LANDSCAPE"
                      : kind == UIAD_FULLSCREEN       ? "FULLSCREEN"
                                                      : nullptr;
    if (!arg)
        return;
    const char *reply = ov->OV_CallExtension("ADS_REQUEST_AD", arg);
    if (!reply)
        return;
    // A reply means an ad was granted, and the integer the reply starts with becomes the id sent
    // in every later extension call.
    ad_kind = kind;
    ad_id = nTextLeadingInt(reply);
}

void UICompAd::PositionAd()
{
    if (ad_kind == UIAD_NONE)
        return;
    const vec2_t pos = GetAlignedPos();
    // Clamped to about ±2e9 so the casts to int below stay inside int's range.
    const float x = Clamp(pos.x, -2e9f, 2e9f), y = Clamp(pos.y, -2e9f, 2e9f);
    char arg[64];
    nStringFormat(arg, sizeof arg, "%d,%d,%d", ad_id, (int)x, (int)y);
    ov->OV_CallExtension("ADS_SET_AD_POSITION", arg);
}

bool UICompAd::IsAdReady()
{
    if (ad_kind == UIAD_NONE)
        return false;
    char arg[16];
    nStringFormat(arg, sizeof arg, "%i", ad_id);
    const char *reply = ov->OV_CallExtension("ADS_IS_AD_READY", arg);
    // Ready only on the exact reply "OK"; a null or any other reply counts as not ready.
    return reply && strcmp(reply, "OK") == 0;
}

void UICompAd::ShowAd()
{
    // The position is sent before the readiness check, so an ad that does show appears at the
    // slot's current place.
    PositionAd();
    if (!IsAdReady())
        return;
    char arg[16];
    nStringFormat(arg, sizeof arg, "%i", ad_id);
    ov->OV_CallExtension("ADS_SHOW_AD", arg);
}

void UICompAd::HideAd()
{
    char arg[16];
    nStringFormat(arg, sizeof arg, "%i", ad_id);
    ov->OV_CallExtension("ADS_DISMISS_AD", arg);
    // After dismissing, a fresh ad is requested at once, so one can be ready when the screen is
    // entered again.
    ad_kind = UIAD_NONE;
    PreloadAd();
}

void UICompAd::OnScreenEnter(Screen *)
{
    ShowAd();
}

void UICompAd::OnScreenLeave(Screen *)
{
    HideAd();
}

void UICompAd::DrawPlaceholder()
{
    ov_font_t *font = sman.default_font;   // the screen manager's, no reference of ours
    const vec2_t pos = GetAlignedPos();
    const float cx = pos.x + width / 2.0f, cy = pos.y + height / 2.0f;
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetAlpha(GetStaticAlpha());
    ov->OV_SetTextAlign(UIALIGN_CENTER);
    const char *label = "Ad: WARNING - no ad type fits here!";
    // The outline takes the preferred kind's size centred on the slot, and fullscreen covers the
    // whole virtual screen; text alignment goes back to 0 afterwards.
    switch (GetPreferredAdType()) {
    case UIAD_LARGE:
        ov->OV_DrawRect(cx - 150.0f, cy - 125.0f, 300.0f, 250.0f);
        label = "Ad: Large 300x250";
        break;
    case UIAD_LANDSCAPE_BANNER:
        ov->OV_DrawRect(cx - 160.0f, cy - 25.0f, 320.0f, 50.0f);
        label = "Ad: Landscape Banner";
        break;
    case UIAD_FULLSCREEN:
        ov->OV_DrawRect(sman.virtual_x, sman.virtual_y, (float)sman.virtual_width, (float)sman.virtual_height);
        label = "Ad: Fullscreen";
        break;
    default:
        break;
    }
    if (font)
        ov->OV_DrawTextf(font, cx, cy, "%s", label);
    ov->OV_SetTextAlign(0);
}

void UICompAd::Draw()
{
    BeginDraw(this);
}

