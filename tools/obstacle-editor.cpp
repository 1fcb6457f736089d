// The obstacle editor screen (see obstacle-editor.h).
#include "tools/obstacle-editor.h"

#include "app/services/dataman.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "ovkeynames.h"
#include "ovrecords.h"
#include "tools/dev-edits.h"
#include "tools/level-editor-screens.h"
#include "tools/obstacle-editor-outline.h"
#include "tools/tool-help.h"
#include "app/services/key-state.h"
#include "game/entities/stock.h"
#include "game/scape.h"
#include "nmaths.h"
#include "nnumber.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

enum { KEY_BACK = OV_KEY_BACKSPACE, KEY_LEFT = OV_KEY_LEFT, KEY_UP = OV_KEY_UP, KEY_RIGHT = OV_KEY_RIGHT, KEY_DOWN = OV_KEY_DOWN };

// The feedback for both ways a save can fail.
const char kUnableToSave[] = "Unable to open file for saving";
// The most the edited bitmap is magnified by to fill the grid's area.
const int kMaxZoom = 1024;

}  // namespace

// What the editor's keys and buttons do, as F1 shows them.
const ObstacleEditorHelp kObstacleEditorHelp[] = {
    {"F1", "Shows this help while held."},
    {"ESCAPE", "Leaves the editor, as Back does."},
    {"click", "Adds a vertex on the grid."},
    {"right click", "Selects the vertex under the pointer."},
    {"LEFT/RIGHT/UP/DOWN", "Moves the selected vertex."},
    {"BACKSPACE", "Removes the last vertex."},
    {"a/z", "Sets next/previous obstacle."},
    {"Reset", "Removes every vertex."},
    {"Reload", "Reads the obstacle's outline again."},
    {"Save", "Writes the outline to the developer edits."},
};
// Derived from the array, so a help line added above is counted without further change.
const int kObstacleEditorHelpCount = (int)(sizeof kObstacleEditorHelp / sizeof kObstacleEditorHelp[0]);

ScreenObstacleEditor::ScreenObstacleEditor() : Screen("ObstacleEditor") { SetTitle("Obstacle editor"); }

// Only the edges were allocated here (calloc in TempToObstacle), so they alone are freed.
ScreenObstacleEditor::~ScreenObstacleEditor()
{
    free(working.edges);
    // The name and bitmap belong to the shared type.
    working.edges = nullptr;
    working.name = nullptr;
    working.bitmap = nullptr;
}

bool ScreenObstacleEditor::PreLoad()
{
    LoadUI("ui/obstacle-editor.lua");
    return true;
}

void ScreenObstacleEditor::Enter()
{
    // The list is fetched again on each visit. An empty or missing list clears the feedback and
    // leaves the vertices as they were.
    obstacle_list = dman().GetDatabase("terrain/assets.xml")->GetArray("obstacles");
    if (!obstacle_list || obstacle_list->GetSize() == 0) {
        SetFeedback("");
        return;
    }
    SetObstacle(0);
}

void ScreenObstacleEditor::SetFeedback(const char *text)
{
    sman.SetText(GetComp("Feedback"), "%s", text ? text : "");
}

// Rebuilds working.edges, which Draw reads, so it must follow every change to the vertices. Edge i
// joins vertex i to the next, and the last wraps to vertex 0. With zero vertices the count is 0
// and edges stays null.
void ScreenObstacleEditor::TempToObstacle()
{
    free(working.edges);
    working.edges = nullptr;
    working.num_edges = num_vertices;
    if (num_vertices == 0)
        return;
    working.edges = (ObstacleEdge *)calloc((size_t)num_vertices, sizeof(ObstacleEdge));
    for (int i = 0; i < num_vertices; i++) {
        working.edges[i].p0 = vertices[i];
        working.edges[i].p1 = vertices[(i + 1) % num_vertices];
    }
}

void ScreenObstacleEditor::SetObstacle(int i)
{
    if (!obstacle_list || obstacle_list->GetSize() == 0)
        return;
    int count = obstacle_list->GetSize();
    // With 5 obstacles, asking for 5 gives 4 and asking for -1 gives 0.
    index = Clamp(i, 0, count - 1);
    ObstacleType *type = ObstacleType::GetObstacleType(obstacle_list->GetNodeValue(index, "obstacle"));

    // Empty first: a type that cannot be edited leaves nothing of the one before.
    num_vertices = 0;
    selected = -1;
    editable = false;
    working.name = nullptr;
    working.bitmap = nullptr;
    working.hit_points = 100.0f;
    working.radius = 0.0f;
    // This runs before the type is looked at, so a failed choice shows no edges from the obstacle
    // before.
    TempToObstacle();
    if (!type) {
        sman.SetText(GetComp("ObstacleInfo"), "%d/%d: '%s'\n", index + 1, count, "");
        return;
    }
    if (type->num_edges > MAX_VERTICES) {
        char text[96];
        snprintf(text, sizeof text, "Obstacle has %d edges; only %d can be edited", (int)type->num_edges,
                 (int)MAX_VERTICES);
        SetFeedback(text);
        sman.SetText(GetComp("ObstacleInfo"), "%d/%d: '%s'\n", index + 1, count, type->name ? type->name : "");
        return;
    }
    working.name = type->name;
    working.bitmap = type->bitmap;
    working.hit_points = type->hit_points;
    working.radius = type->radius;
    // Only each edge's start is taken as a vertex; the ends are rebuilt by TempToObstacle as the
    // next vertex.
    for (int e = 0; e < type->num_edges; e++)
        vertices[e] = type->edges[e].p0;
    num_vertices = type->num_edges;
    editable = true;
    TempToObstacle();
    sman.SetText(GetComp("ObstacleInfo"), "%d/%d: '%s'\n", index + 1, count, type->name ? type->name : "");
}

// Returns the smaller of the height and width fits so the bitmap fits both ways. Example: a
// 300-high, 400-wide box and a 100 by 50 bitmap give 3 and 8, so 3. It returns 1 without limits or
// a bitmap.
int ScreenObstacleEditor::ComputeZoom()
{
    UIComp *limits = GetComp("GridLimits");
    const ov_bitmap_t *b = working.bitmap;
    if (!limits || !b || b->width <= 0 || b->height <= 0)
        return 1;
    // Whole zooms of 1 to kMaxZoom, whatever the layout's size: the zoomed bitmap's
    // sides and corners stay ints.
    int zh = SaturatedInt(limits->height / (float)b->height, 1, kMaxZoom);
    int zw = SaturatedInt(limits->width / (float)b->width, 1, kMaxZoom);
    return zh < zw ? zh : zw;
}

void ScreenObstacleEditor::Update(float dt)
{
    Screen::Update(dt);
    // The centre is read from the layout every frame, so both drawing and the click mapping use
    // where it stands now.
    grid_centre = sman.GetStaticPos(GetComp("GridCenter"));
}

void ScreenObstacleEditor::Draw(float)
{
    DrawUI();
    // Everything is faded with the screen's transition.
    float fade = trans_phase;
    ov->OV_SetAlpha(fade);
    // The zoom is stored here, and ProcessEvent maps clicks with the zoom last drawn.
    zoom = ComputeZoom();
    vec2_t c = grid_centre;
    if (working.bitmap) {
        ov->OV_DrawBitmapRS(working.bitmap, c.x, c.y, 0.0f, (float)zoom);
        int w = working.bitmap->width * zoom;
        int h = working.bitmap->height * zoom;
        int x0 = SaturatedInt(c.x - (float)w / 2.0f);
        int y0 = SaturatedInt(c.y - (float)h / 2.0f);
        // A faint one-pixel frame is drawn around the zoomed bitmap's bounds.
        ov->OV_SetAlpha(0.35f * fade);
        ov->OV_DrawRect((float)(x0 + 1), (float)y0, (float)(w - 1), 1);
        ov->OV_DrawRect((float)x0, (float)y0, 1, (float)h);
        ov->OV_DrawRect((float)(x0 + w - 1), (float)y0, 1, (float)h);
        ov->OV_DrawRect((float)(x0 + 1), (float)(y0 + h - 1), (float)(w - 1), 1);
    }
    ov->OV_SetAlpha(fade);
    for (int i = 0; i < working.num_edges; i++) {
        const ObstacleEdge &e = working.edges[i];
        // Vertices are bitmap pixels relative to the grid centre. At zoom 4 and centre (320,240),
        // vertex (-5,2) is drawn at (300,248).
        vec2_t p = {c.x + zoom * e.p0.x, c.y + zoom * e.p0.y};
        vec2_t q = {c.x + zoom * e.p1.x, c.y + zoom * e.p1.y};
        ov->OV_DrawLine(p.x, p.y, q.x, q.y);
        // A small square marks each edge's start vertex. The selected one also gets a larger green
        // square, and the colour is set back to white afterwards.
        ov->OV_DrawRect(p.x - 2, p.y - 3, 4, 1);
        ov->OV_DrawRect(p.x - 3, p.y - 3, 1, 5);
        ov->OV_DrawRect(p.x + 1, p.y - 3, 1, 5);
        ov->OV_DrawRect(p.x - 2, p.y + 1, 4, 1);
        if (i == selected) {
            ov->OV_SetColor(0, 1, 0);
            ov->OV_DrawRect(p.x - 3, p.y - 4, 6, 1);
            ov->OV_DrawRect(p.x - 4, p.y - 4, 1, 7);
            ov->OV_DrawRect(p.x + 2, p.y - 4, 1, 7);
            ov->OV_DrawRect(p.x - 3, p.y + 2, 6, 1);
            ov->OV_SetColor(1, 1, 1);
        }
    }
    if (KeyHeld(OV_KEY_F1)) {
        Scape *world = GetScape();
        std::vector<ToolHelpLine> lines;
        for (const ObstacleEditorHelp &h : kObstacleEditorHelp)
            lines.push_back({h.keys, h.what});
        // Uses the stock's medium font when the world has one, else the screen manager's default
        // font.
        DrawToolHelp(world && world->stock && world->stock->font_medium ? world->stock->font_medium : sman.default_font,
                     lines);
    }
}

int ScreenObstacleEditor::ProcessEvent(ov_event_t *event)
{
    if (LeaveToolOnEscape(*this, *event))
        return 1;
    // Without an editable type there are no vertices: only A and Z do something.
    if (event->type == OV_EVENT_BUTTON_DOWN && editable) {
        UIComp *limits = GetComp("GridLimits");
        vec2_t at = {(float)event->x, (float)event->y};
        // Presses outside the grid box are ignored.
        if (!limits || !limits->IsPointOver(at))
            return 1;
        float z = (float)(zoom < 1 ? 1 : zoom);
        // This reverses the drawing map: a click at (300,248) with zoom 4 about (320,240) gives
        // vertex (-5,2). The zoom is held at 1 or more.
        vec2_t p = {(at.x - grid_centre.x) / z, (at.y - grid_centre.y) / z};
        if (event->button == OV_KEY_POINTER_BUTTON) {
            // Once MAX_VERTICES are placed, further clicks add nothing and say nothing.
            if (num_vertices < MAX_VERTICES) {
                vertices[num_vertices] = p;
                selected = num_vertices++;
                TempToObstacle();
                SetFeedback("Added vertex (press backspace to undo)");
            }
        } else if (event->button == OV_KEY_POINTER_BUTTON + 1 && num_vertices > 0) {
            for (int i = 0; i < num_vertices; i++) {
                // The loop does not stop, so when several vertices lie within 3 bitmap pixels, the
                // last of them is selected.
                if (hypotf(vertices[i].x - p.x, vertices[i].y - p.y) < 3.0f) {
                    selected = i;
                    SetFeedback("Selected vertex");
                }
            }
        }
    } else if (event->type == OV_EVENT_KEY_DOWN) {
        int key = event->key;
        if (key == KEY_BACK && num_vertices > 0) {
            num_vertices--;
            // The new last vertex becomes selected, or -1 once none remain.
            selected = num_vertices - 1;
            TempToObstacle();
            SetFeedback("Removed last vertex");
        }
        // Arrows move the selected vertex by one bitmap pixel. "Moved vertex" is shown only when a
        // position changed. The edges are rebuilt on any key while a vertex is selected.
        if (selected >= 0 && selected < num_vertices) {
            vec2_t before = vertices[selected];
            if (key == KEY_UP)
                vertices[selected].y -= 1.0f;
            else if (key == KEY_DOWN)
                vertices[selected].y += 1.0f;
            else if (key == KEY_LEFT)
                vertices[selected].x -= 1.0f;
            else if (key == KEY_RIGHT)
                vertices[selected].x += 1.0f;
            if (fabsf(vertices[selected].x - before.x) >= 1e-6f || fabsf(vertices[selected].y - before.y) >= 1e-6f)
                SetFeedback("Moved vertex");
            TempToObstacle();
        }
        // A type that cannot be edited keeps its own feedback.
        if (OV_KeyLetter(key) == 'A') {
            // At either end, the clamp in SetObstacle keeps the index and the same type is read
            // again.
            SetObstacle(index + 1);
            if (editable)
                SetFeedback("Set next obstacle");
        } else if (OV_KeyLetter(key) == 'Z') {
            SetObstacle(index - 1);
            if (editable)
                SetFeedback("Set previous obstacle");
        }
    }
    return 1;
}

bool ScreenObstacleEditor::ProcessUICompClick(UIComp *comp, int)
{
    const char *name = comp && comp->name ? comp->name : "";
    // Button names are compared without regard to case. Reset needs an editable type.
    if (strcasecmp(name, "Reset") == 0 && editable) {
        num_vertices = 0;
        selected = -1;
        TempToObstacle();
        SetFeedback("Obstacle edges reset");
    }
    if (strcasecmp(name, "Reload") == 0 && obstacle_list) {
        // Reads the type again, replacing the vertices with its own.
        SetObstacle(index);
        if (editable)
            SetFeedback("Reloaded obstacle");
    }
    if (strcasecmp(name, "Save") == 0)
        SaveObstacle();
    return true;
}

bool ScreenObstacleEditor::SaveObstacle()
{
    // A save needs an editable type with a name; the name is the file written under the developer
    // edits folder.
    if (!editable || !working.name) {
        SetFeedback(kUnableToSave);
        return false;
    }
    // The vertices, not working.edges, are passed in, because the formatter closes the polygon
    // itself. A missing bitmap name is written as empty.
    std::string text = FormatObstacleOutline(working.bitmap && working.bitmap->name ? working.bitmap->name : "",
                                             working.hit_points, vertices, num_vertices);
    if (!WriteDevEdit(working.name, text, "Unable to save to file '%s'.\n")) {
        SetFeedback(kUnableToSave);
        return false;
    }
    SetFeedback("Saved obstacle");
    return true;
}

ScreenObstacleEditor *GetObstacleEditorScreen()
{
    // Made on the first call and kept for the run.
    static ScreenObstacleEditor editor;
    return &editor;
}
