// The tool screens' key help (see tool-help.h).
#include "tools/tool-help.h"

#include "ovrecords.h"

void DrawToolHelp(ov_font_t *font, const std::vector<ToolHelpLine> &lines)
{
    // Without a font nothing is drawn, not even the box.
    if (!font)
        return;
    // The height of "X" is used as the line height, which spaces the rows and sizes the box.
    const float line = ov->OV_GetTextHeightf(font, "X");
    float keys_width = 0.0f;
    for (const ToolHelpLine &l : lines) {
        const float w = ov->OV_GetTextWidthf(font, "%s", l.keys.c_str());
        keys_width = w > keys_width ? w : keys_width;
    }
    // The second column starts 20 units past the widest key text, but never less than 100 units
    // past the key column; keys 50 wide put it at 230.
    const float what_x = 130.0f + (keys_width + 20.0f > 100.0f ? keys_width + 20.0f : 100.0f);
    ov->OV_SetColor(0, 0, 0);
    ov->OV_SetAlpha(0.8f);
    // As tall as its lines, with the heading's room and a margin.
    ov->OV_DrawRect(100, 100, 800, 60 + (float)(lines.size() + 2) * line);
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(1);
    ov->OV_DrawTextf(font, 130, 130, "INSTRUCTIONS");
    // The rows begin two lines below the heading, which leaves one blank line.
    float y = 130 + 2 * line;
    for (const ToolHelpLine &l : lines) {
        ov->OV_DrawTextf(font, 130, y, "%s", l.keys.c_str());
        ov->OV_DrawTextf(font, what_x, y, "%s", l.what.c_str());
        y += line;
    }
}
