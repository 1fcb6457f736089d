// The aligner (see ui-aligner.h).
#include "app/ui/widgets/ui-aligner.h"

#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/uiset.h"
#include "nmaths.h"
#include "nnumber.h"

#include <lua.hpp>
#include <math.h>
#include <string.h>

#include <algorithm>

// Children sit at fractions of the aligner's size about its centre (for children
// positioned relative to their parent); an odd last child is centred horizontally.
void UICompAligner::Update(float)
{
    UISet *set = owner ? owner->ui : nullptr;
    if (!set)
        return;
    int n = 0;
    // w and h start at 1, so the divisions below never divide by zero, however small the children
    // are.
    float w = 1.0f, h = 1.0f;
    for (int i = 0; i < set->GetNumberOfComps(); i++) {
        UIComp *c = set->GetCompByIndex(i);
        if (c && c->parent == this && c->IsVisible()) {
            n++;
            w = fmaxf(w, c->width);
            h = fmaxf(h, c->height);
        }
    }
    if (n == 0)
        return;
    align = UIALIGN_CENTER;
    // fit is how many rows of the tallest child, with 20% spacing, fit the height. Example: height
    // 300 and tallest 50 give fit 5; 4 children take 1 column, 8 take 2 (8/2 = 4 < 5), and 12 take
    // as many as the width holds at 1.2 times the widest.
    const int fit = SaturatedInt(height / (h * 1.2f));
    int columns;
    if (n < fit)
        columns = 1;
    else if (n / 2 < fit)
        columns = 2;
    else
        columns = std::max(1, SaturatedInt(width / (w * 1.2f)));
    columns = std::min(columns, n);
    // Example: 5 children in 2 columns give rows (5+1)/2 = 3. Positions then run from -0.5 to 0.5,
    // so 2 columns put children at x -0.25 and 0.25.
    const int rows = Clamp((n + 1) / columns, 1, n);
    int index = 0;
    for (int i = 0; i < set->GetNumberOfComps(); i++) {
        UIComp *c = set->GetCompByIndex(i);
        if (!c || c->parent != this || !c->IsVisible())
            continue;
        c->align = UIALIGN_CENTER;
        const int column = index % columns, row = index / columns;
        c->position_x = ((float)column + 0.5f) / (float)columns - 0.5f;
        c->position_y = ((float)row + 0.5f) / (float)rows - 0.5f;
        if (n % 2 == 1 && index == n - 1)
            c->position_x = 0.0f;
        index++;
    }
}

void UICompAligner::Draw()
{
    // The layout is redone each frame, so children that are shown or hidden take their places at
    // once.
    Update(0.0f);
    if (sman.virtual_resize_mode)
        UpdateDimensions();
}
