// The news screen (see news-screen.h). The easing E(x) = cos(sin(x pi/2) pi/2) runs
// from 1 to 0: the image comes in from offset (1, -0.7), turned by 0.37 pi and at twice
// its size, reaches (0, 0.1) unturned at its base scale at 1 s, then sinks to (0, 0)
// at 0.9 times the base scale by 1.9 s.
#include "online/news-screen.h"

#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "app/ui/widgets/ui-image.h"

#include "ovrecords.h"

#include <math.h>
#include <string.h>

ScreenTalvikNews screen_talvik_news;

namespace {

}  // namespace

Screen *GetNewsScreen()
{
    return &screen_talvik_news;
}

ScreenTalvikNews::ScreenTalvikNews()
{
    SetName(NEWS_SCREEN_NAME);
    SetTitle("News");
}

bool ScreenTalvikNews::PreLoad()
{
    LoadUI("ui/fw/talvik-news.lua");
    return true;
}

void ScreenTalvikNews::Draw(float)
{
    DrawUI();
    ov->OV_SetAlpha(1.0f);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    ov->OV_SetBlend(0);
}

void ScreenTalvikNews::Update(float dt)
{
    Screen::Update(dt);
    anim_time += dt;
    Animate();
}

void ScreenTalvikNews::Enter()
{
    // Takes a copy of the manager's current item, so the screen holds a bitmap reference of its
    // own for as long as it is shown; Leave gives that reference back with Clear.
    news = news_man.CopyNews();
    UIComp *image = GetCompOfType("NewsImage", UICOMP_IMAGE);
    if (news.valid && image) {
        UICompImage *kind = static_cast<UICompImage *>(image);
        kind->SetBitmap(news.bitmap);
        // Scale is set to 1 before UpdateDimensions so that width and height are the image's
        // unscaled size, which base_scale is then measured against.
        kind->scale = 1.0f;
        kind->UpdateDimensions();
        // A component without a size cannot be fitted: it keeps scale 1.
        if (kind->width > 0.0f && kind->height > 0.0f) {
            float sx = (float)news_man.GetNewsAreaWidth() / kind->width;
            float sy = (float)news_man.GetNewsAreaHeight() / kind->height;
            // The smaller ratio fits the whole image inside the news area: an 800x400 image in a
            // 400x300 area gives sx 0.5 and sy 0.75, so base_scale is 0.5.
            base_scale = sx < sy ? sx : sy;
        } else {
            base_scale = 1.0f;
        }
    }
    if (news.valid)
        sman.SetText(GetComp("Close"), "%s", news.skip_text ? news.skip_text : "");
    // Resetting the time and the answer here and calling Animate at once means each showing starts
    // with the entry pose and can send one analytics answer.
    anim_time = 0.0f;
    answered = false;
    Animate();
}

void ScreenTalvikNews::Leave()
{
    news.Clear();
}

void ScreenTalvikNews::Animate()
{
    float t = anim_time;
    if (UIComp *image = GetComp("NewsImage")) {
        float a = Clamp01(t);
        // Until 1.25 s the image is driven by the entry curves; after that the settle phase takes
        // over.
        if (t < 1.25f) {
            image->position_offset_x = 1.0f - EaseInOut(a);
            image->position_offset_y = 0.1f - 0.8f * (1.0f - EaseInOut(a));
            image->angle = EaseInOut(1.0f - a) * kPi * 0.37f;
            image->scale = base_scale * (1.0f + EaseInOut(1.0f - t));
        } else {
            // b stays 0 from 1.25 s to 1.4 s, so the pose holds, then rises to 1 by 1.9 s; at t =
            // 1.65 it is 0.5.
            float b = Clamp01(2.0f * (t - 1.4f));
            image->position_offset_x = 0.0f;
            image->angle = 0.0f;
            image->position_offset_y = 0.1f * EaseInOut(1.0f - b);
            image->scale = base_scale * (1.0f - 0.1f * EaseInOut(b));
        }
        image->alpha = trans_phase;
    }
    if (UIComp *close = GetComp("Close")) {
        // Close fades until 1.95 s, and its fade key is pinned at 0 during the first second.
        close->fading = t < 1.95f;
        if (t < 1.0f)
            close->fading_akey = 0.0f;
    }
}

bool ScreenTalvikNews::ProcessUICompClick(UIComp *comp, int)
{
    if (!comp || !comp->name)
        return false;
    if (strcmp(comp->name, "NewsImage") == 0) {
        // A link of two characters or fewer counts as no link: the tap is swallowed and the screen
        // stays open.
        if (!news.valid || !news.link || strlen(news.link) <= 2)
            return true;
        ov->OV_CallExtension("OpenURL", news.link);
        // The answered flag lets only the first of TapYes or TapNo reach analytics during one
        // showing.
        if (!answered) {
            news_man.SendEventToAnalyst("TapYes");
            answered = true;
        }
        sman.PopScreen(this, true);
        return true;
    }
    if (strcmp(comp->name, "Close") == 0) {
        if (!answered) {
            news_man.SendEventToAnalyst("TapNo");
            answered = true;
        }
        sman.PopScreen(this, true);
        return true;
    }
    return false;
}

int ScreenTalvikNews::ProcessEvent(ov_event_t *)
{
    return 1;
}
