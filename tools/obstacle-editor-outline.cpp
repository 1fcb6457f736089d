// The obstacle outline writer (see obstacle-editor-outline.h).
#include "tools/obstacle-editor-outline.h"

#include "game/obstacles.h"
#include "nnumber.h"
#include "tools/terrain-format.h"

#include <stdio.h>

namespace {

// A coordinate as the file writes it: truncated, within the range the world reads.
int OutlineInt(float v)
{
    // The value is saturated into plus or minus MAX_COORDINATE as an int, so for example 12.9 is
    // written as 12 and a value past the limit is written as the limit.
    const int limit = (int)ObstacleType::MAX_COORDINATE;
    return SaturatedInt(v, -limit, limit);
}

}  // namespace

// Builds the whole file as text. The bitmap name is XML-escaped into "info", then one edge node
// per vertex follows.
std::string FormatObstacleOutline(const char *bitmap_name, float hit_points, const vec2_t *vertices,
                                  int num_vertices)
{
    std::string out;
    char line[160];
    out += "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\n";
    out += "<root>\n\n";
    out += " <array id=\"info\">\n";
    out += "  <node id=\"bitmap\" value=\"";
    AppendTerrainEscaped(out, bitmap_name);
    out += "\" />\n";
    // Exactly 100 is left out, so only other hit points appear in "info".
    if (hit_points != 100.0f) {
        snprintf(line, sizeof line, "  <node id=\"hit_points\" value=\"%g\" />\n", (double)hit_points);
        out += line;
    }
    out += " </array>\n\n";
    out += " <array id=\"edges\">\n";
    for (int i = 0; i < num_vertices; i++) {
        const vec2_t &p0 = vertices[i];
        // The modulo closes the polygon: with 3 vertices the edges are 0-1, 1-2 and 2-0. With no
        // vertices the loop never runs, so there is no modulo by zero.
        const vec2_t &p1 = vertices[(i + 1) % num_vertices];
        int x0 = OutlineInt(p0.x), y0 = OutlineInt(p0.y), x1 = OutlineInt(p1.x), y1 = OutlineInt(p1.y);
        // A single vertex gives one edge from itself to itself, which is skipped, so its "edges"
        // array is empty.
        if (x0 == x1 && y0 == y1)
            continue;
        snprintf(line, sizeof line, "  <node p0x=\"%d\" p0y=\"%d\"  p1x=\"%d\" p1y=\"%d\" />\n", x0, y0, x1, y1);
        out += line;
    }
    out += " </array>\n\n";
    out += "</root>\n";
    return out;
}
