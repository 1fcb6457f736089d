// The level editor screen (see level-editor.h): asset choice, placing, drawing.
#include "tools/level-editor.h"

#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/key-state.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "ovkeynames.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "game/base-kinds.h"
#include "game/entities/stock.h"
#include "game/level-base.h"
#include "game/level-view.h"
#include "game/scape.h"
#include "ovrecords.h"
#include "tools/dev-edits.h"
#include "tools/tool-help.h"

#include <math.h>
#include <string.h>
#include <strings.h>

#include <vector>

namespace {

const char kAssetsFile[] = "terrain/assets.xml";

// The index clamped into the array; -1 for an empty or missing one.
int ClampIndex(const DMArray *array, int i)
{
    int count = array ? array->GetSize() : 0;
    if (count <= 0)
        return -1;
    return Clamp(i, 0, count - 1);
}

ov_font_t *EditorFont()
{
    Scape *world = GetScape();
    if (world && world->stock && world->stock->font_medium)
        return world->stock->font_medium;
    return sman.default_font;
}

}  // namespace

const char ScreenLevelEditor::kExportName[] = "terrain-export.xml";
const char ScreenLevelEditor::kDefaultBaseKind[] = "bunker";
const char ScreenLevelEditor::kDefaultBasePad[] = "terrain/bunker-pad.png";
const char ScreenLevelEditor::kShowPanelNote[] = "Escape: show the panel";

ScreenLevelEditor::ScreenLevelEditor() : Screen("LevelEditor") { SetTitle("Level editor"); }

ScreenLevelEditor::~ScreenLevelEditor()
{
    ClearPlaced();
    preview.Free();
}

bool ScreenLevelEditor::PreLoad()
{
    LoadUI("ui/level-editor.lua");
    return true;
}

void ScreenLevelEditor::Enter()
{
    Scape *world = GetScape();
    if (world && !world->stock)
        world->Init(8, 6, 128.0f);
    offset = {0, 0};
    mouse = {0, 0};
    base_pad_sought = false;  // looked up again: the engine may have restarted since
    pointer_seen = false;
    mode = MODE_DECALS;
    if (UIComp *root = PanelRoot())
        root->fading = false;  // each visit starts with its panel, and its Back, on show
    // The middle of the display, in the level's units.
    bunker = DisplayToLevel({prog.parms.width * 0.5f, prog.parms.height * 0.5f});

    DMDatabase *assets = dman().GetDatabase(kAssetsFile);
    backgrounds = assets->GetArray("backgrounds");
    decal_assets = assets->GetArray("decals");
    obstacle_assets = assets->GetArray("obstacles");
    // The pictures are loaded for the visit and given back when the editor is left.
    ReleaseLoaded();
    for (DMArray *array : {backgrounds, decal_assets}) {
        for (int i = 0; array && i < array->GetSize(); i++) {
            const char *name = array->GetNodeValue(i, "bitmap");
            if (ov_bitmap_t *bitmap = name ? ov->OV_LoadBitmap(name, 4) : nullptr)
                loaded.InsertLast(bitmap);
        }
    }
    SetDecal(0);
    SetBackground(0);
    SetObstacle(0);
}

void ScreenLevelEditor::Leave()
{
    ReleaseLoaded();
}

void ScreenLevelEditor::ReleaseLoaded()
{
    for (int i = 0; i < loaded.Count(); i++)
        ov->OV_ReleaseBitmap(loaded[i]);
    loaded.Clear();
}

void ScreenLevelEditor::SetBackground(int i)
{
    int index = ClampIndex(backgrounds, i);
    if (index < 0)
        return;
    background_index = index;
    const char *name = backgrounds->GetNodeValue(index, "bitmap");
    background = name ? ov->OV_GetBitmap(name) : nullptr;
}

void ScreenLevelEditor::SetDecal(int i)
{
    int index = ClampIndex(decal_assets, i);
    if (index < 0)
        return;
    decal_index = index;
    const DMNode *node = decal_assets->GetNode(index);
    const char *name = node->GetValue("bitmap");
    decal_bitmap = name ? ov->OV_GetBitmap(name) : nullptr;
    brush.bitmap = decal_bitmap;
    brush.r = DataFloat(kTerrainAssetsRanges, "terrain/assets.xml", "decals", node, "r");
    brush.g = DataFloat(kTerrainAssetsRanges, "terrain/assets.xml", "decals", node, "g");
    brush.b = DataFloat(kTerrainAssetsRanges, "terrain/assets.xml", "decals", node, "b");
    brush.a = DataFloat(kTerrainAssetsRanges, "terrain/assets.xml", "decals", node, "a");
    brush.scale = DataFloat(kTerrainAssetsRanges, "terrain/assets.xml", "decals", node, "scale");
    brush.angle = TerrainDegreesToRadians(DataFloat(kTerrainAssetsRanges, "terrain/assets.xml", "decals", node, "angle"));
    const char *blend = node->GetValue("blend_mode");
    brush.blend = blend && strcmp(blend, "ADDITIVE") == 0 ? 1 : 0;
}

void ScreenLevelEditor::SetObstacle(int i)
{
    int index = ClampIndex(obstacle_assets, i);
    if (index < 0)
        return;
    obstacle_index = index;
    ObstacleType *type = ObstacleType::GetObstacleType(obstacle_assets->GetNodeValue(index, "obstacle"));
    if (!type) {
        // Nothing to place: the preview is emptied rather than kept from another type.
        preview.Free();
        preview.type = nullptr;
        return;
    }
    preview.Init(type, mouse, 0.0f, 1.0f);
}

void ScreenLevelEditor::ClearPlaced()
{
    for (int i = 0; i < obstacles.Count(); i++) {
        obstacles[i]->Free();
        delete obstacles[i];
    }
    obstacles.Clear();
    decals.Clear();
    kept.decals.clear();  // the other attributes went with their items
    kept.obstacles.clear();
}

bool ScreenLevelEditor::ImportTerrain(const char *name)
{
    if (!name)
        return false;
    // A private database: the registry's copy of a level may be the one the running
    // battle holds, and a name that does not load must not look like an empty level.
    DMDatabase db;
    db.Load(name);
    TerrainImport terrain;
    if (!ReadTerrain(db, &terrain))
        return false;

    ClearPlaced();
    if (terrain.has_background)
        background = ov->OV_GetBitmap(terrain.background.c_str());
    bunker = terrain.bunker;
    // A level names its base's kind and pad; one that names neither has the bunker on its pad.
    base_kind = terrain.base_kind.empty() ? kDefaultBaseKind : terrain.base_kind;
    base_pad = terrain.base_pad.empty() ? kDefaultBasePad : terrain.base_pad;
    base_pad_sought = false;  // looked up on the next drawing
    kept = terrain.kept;      // written back by the next save
    kept.obstacles.clear();   // refilled below for the obstacles placed
    for (const TerrainImport::Decal &d : terrain.decals) {
        TerrainDecal decal = {d.x, d.y, ov->OV_GetBitmap(d.bitmap.c_str()), d.r, d.g, d.b, d.a,
                              d.angle, d.scale, d.blend};
        decals.InsertLast(decal);
    }
    for (size_t i = 0; i < terrain.obstacles.size(); i++) {
        const TerrainImport::Placed &p = terrain.obstacles[i];
        ObstacleType *type = ObstacleType::GetObstacleType(p.obstacle.c_str());
        if (!type)
            continue;
        Obstacle *o = new Obstacle;
        o->Init(type, {p.x, p.y}, p.angle, p.scale);
        obstacles.InsertLast(o);
        kept.obstacles.push_back(terrain.kept.obstacles[i]);
    }
    return true;
}

std::string ScreenLevelEditor::FormatCurrentTerrain() const
{
    nArray<Obstacle> placed;
    for (int i = 0; i < obstacles.Count(); i++)
        placed.InsertLast(*obstacles[i]);  // shallow copies: only read for their fields
    std::string text = FormatTerrain(background ? background->name : "", bunker,
                                     decals.Count() ? &decals[0] : nullptr, decals.Count(),
                                     placed.Count() ? &placed[0] : nullptr, placed.Count(), &kept);
    return text;
}

bool ScreenLevelEditor::ExportTerrain(const char *relative_name)
{
    ov->OV_Printf("Exporting terrain...\n");
    return WriteDevEdit(relative_name, FormatCurrentTerrain(), "Unable to save to file '%s'.\n");
}

namespace {

// The levels filter of the file choosers: NUL-terminated strings ended by an empty one.
const char kLevelsFilter[] = "All\0*.*\0Korvald Levels\0*.xml\0";

const char kOutsideData[] = "The file needs to be located under 'data/' directory.\nThis isn't: '%s'\n";
const char kNothingLoaded[] =
    "No level loaded: '%s' %s.\nTo edit a level, copy its file there (the shipped levels are the program "
    "directory's missions/*.xml), or save one first.\n";

// The chooser's reply with backslashes made '/', or the empty text for no reply.
std::string AskChooser(const char *command)
{
    const char *reply = ov->OV_CallExtension(command, kLevelsFilter);
    ov->OV_Printf("Selected '%s'\n", reply ? reply : "(null)");
    std::string path = reply ? reply : "";
    for (char &c : path)
        if (c == '\\')
            c = '/';
    return path;
}

}  // namespace

void ScreenLevelEditor::BrowseExportTerrain()
{
    ov->OV_Printf("Save level as..\n");
    std::string path = AskChooser("SaveFileDialog");
    if (path.empty()) {
        ExportTerrain(kExportName);
        return;
    }
    size_t data = path.find("data/");
    if (data == std::string::npos) {
        ov->OV_Popupf(1, kOutsideData, path.c_str());
        return;
    }
    ExportTerrain(path.c_str() + data + 5);
}

bool ScreenLevelEditor::LoadLevel(const char *name)
{
    if (ImportTerrain(name)) {
        ov->OV_Printf("Loaded level '%s': %d decals, %d obstacles.\n", name, decals.Count(), obstacles.Count());
        return true;
    }
    // Not silent: the developer is told what was read, why nothing came of it and how to
    // bring a level in (the editor keeps what it had). Said once a time, on every Load: a
    // popup would print it twice and then never again.
    ov->OV_PrintDebugf(1, kNothingLoaded, name,
                  FileOpens(name) ? "holds none of the terrain arrays (environment, environment_decals, obstacles)"
                                  : "is not there");
    return false;
}

void ScreenLevelEditor::BrowseForLevel()
{
    ov->OV_Printf("Browsing for level..\n");
    std::string path = AskChooser("OpenFileDialog");
    if (path.empty()) {
        LoadLevel(DevEditPath(kExportName).c_str());
        return;
    }
    size_t data = path.find("data/");
    if (data == std::string::npos) {
        ov->OV_Popupf(1, kOutsideData, path.c_str());
        return;
    }
    LoadLevel(path.c_str() + data + 5);
}

// The panel is everything the layout holds (its frame, buttons, mode, hint and Back):
// hidden and shown together, so nothing of it is drawn or answers while it is hidden. A
// layout without the "layout" marker has its "panel" alone.
UIComp *ScreenLevelEditor::PanelRoot()
{
    UIComp *layout = GetComp("layout");
    return layout ? layout : GetComp("panel");
}

bool ScreenLevelEditor::PanelHidden()
{
    UIComp *root = PanelRoot();
    return !root || root->fading;
}

bool ScreenLevelEditor::AbovePanel(float y)
{
    UIComp *panel = GetComp("panel");
    return panel && y < sman.GetStaticPos(panel).y;
}

void ScreenLevelEditor::PlaceAtPointer()
{
    if (mode == MODE_DECALS) {
        decals.InsertLast(brush);
    } else if (preview.type) {
        Obstacle *o = new Obstacle;
        o->Init(preview.type, preview.pos, preview.angle, preview.scale);
        obstacles.InsertLast(o);
    }
}

void ScreenLevelEditor::TurnAndScale(float turn, float grow)
{
    if (mode == MODE_DECALS) {
        brush.angle += turn;
        brush.scale += grow;
    } else if (preview.type) {
        preview.Init(preview.type, preview.pos, preview.angle + turn, preview.scale + grow);
    }
}

void ScreenLevelEditor::TogglePanel()
{
    if (UIComp *root = PanelRoot())
        root->fading = !root->fading;
}

void ScreenLevelEditor::StepAsset(int step)
{
    if (mode == MODE_DECALS)
        SetDecal(decal_index + step);
    else if (mode == MODE_OBSTACLES)
        SetObstacle(obstacle_index + step);
}

void ScreenLevelEditor::RemoveLastPlaced()
{
    if (mode == MODE_DECALS && decals.Count() > 0) {
        decals.Remove(decals.Count() - 1);
        if (kept.decals.size() > (size_t)decals.Count())
            kept.decals.resize((size_t)decals.Count());
    } else if (mode == MODE_OBSTACLES && obstacles.Count() > 0) {
        Obstacle *last = obstacles[obstacles.Count() - 1];
        obstacles.Remove(obstacles.Count() - 1);
        if (kept.obstacles.size() > (size_t)obstacles.Count())
            kept.obstacles.resize((size_t)obstacles.Count());
        last->Free();
        delete last;
    }
}

vec2_t ScreenLevelEditor::Pointer() const
{
    return {ov->OV_GetKeyStatef(OV_KEY_POINTER_X), ov->OV_GetKeyStatef(OV_KEY_POINTER_Y)};
}

void ScreenLevelEditor::MoveBrushTo(vec2_t display_point)
{
    const vec2_t level = DisplayToLevel(display_point);
    const vec2_t at = {level.x + offset.x, level.y + offset.y};
    if (mode == MODE_DECALS) {
        brush.x = at.x;
        brush.y = at.y;
    } else if (preview.type) {
        preview.Init(preview.type, at, preview.angle, preview.scale);
    }
}

namespace {

// Whether a key of the table is held: a letter under either of its codes.
bool CodeHeld(int code)
{
    return OV_KeyLetter(code) ? LetterHeld(OV_KeyLetter(code)) : KeyHeld(code);
}

}  // namespace

void ScreenLevelEditor::Update(float dt)
{
    Screen::Update(dt);
    for (int i = 0; i < kLevelEditorKeyCount; i++) {
        const LevelEditorKey &k = kLevelEditorKeys[i];
        if (!k.held || !k.act)
            continue;
        for (int j = 0; j < 4 && k.codes[j]; j++)
            if (CodeHeld(k.codes[j]))
                k.act(*this, k.codes[j], dt);
    }
}

int ScreenLevelEditor::ProcessEvent(ov_event_t *event)
{
    if (event->type == OV_EVENT_KEY_DOWN) {
        const LevelEditorKey *k = FindLevelEditorKey(event->key);
        if (k && !k->held && k->act)
            k->act(*this, OV_KeyCapital(event->key), 0.0f);
    } else if (event->type == 4) {  // mouse wheel
        float turn = (float)event->wheel / 120.0f * kPi * 0.0625f;
        if (mode == MODE_DECALS)
            brush.angle -= turn;
        else if (preview.type)
            preview.Init(preview.type, preview.pos, preview.angle - turn, preview.scale);
    } else if (event->type == OV_EVENT_BUTTON_DOWN) {
        pointer_seen = true;
        if (PanelHidden() || AbovePanel((float)event->y))
            PlaceAtPointer();  // the brush as the last frame drew it under the pointer
    } else if (event->type == OV_EVENT_POINTER_MOVE) {
        pointer_seen = true;
        mouse = DisplayToLevel({(float)event->x, (float)event->y});
    }
    return 1;
}

bool ScreenLevelEditor::ProcessUICompClick(UIComp *comp, int)
{
    const char *name = comp && comp->name ? comp->name : "";
    if (strcasecmp(name, "Save") == 0)
        BrowseExportTerrain();
    else if (strcasecmp(name, "Load") == 0)
        BrowseForLevel();
    else if (strcasecmp(name, "Switch") == 0)
        mode = mode == MODE_DECALS ? MODE_OBSTACLES : MODE_DECALS;
    else if (strcasecmp(name, "New") == 0)
        ClearPlaced();
    return true;
}

void ScreenLevelEditor::Draw(float)
{
    const vec2_t m = Pointer();
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(1);
    ov->OV_SetBlend(0);
    // The ground as the battle draws a level: every place in the level's units, mapped
    // onto the display as the battle maps it.
    if (background)
        DrawLevelBackground(background);
    for (int i = 0; i < decals.Count(); i++) {
        const TerrainDecal &d = decals[i];
        ov->OV_SetAlpha(d.a);
        ov->OV_SetBlend(d.blend);
        ov->OV_SetColor(d.r, d.g, d.b);
        DrawAtLevelPoint(d.bitmap, {d.x, d.y}, d.angle, d.scale);
        ov->OV_SetBlend(0);
    }
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(1);
    for (int i = 0; i < obstacles.Count(); i++)
        obstacles[i]->Draw();
    // The brush follows the pointer, and is drawn once the pointer has acted in the
    // editor: where the tap that opened it was, nothing is drawn that looks placed.
    if (PanelHidden() || AbovePanel(m.y)) {
        MoveBrushTo(m);
        if (pointer_seen && mode == MODE_DECALS) {
            ov->OV_SetAlpha(brush.a);
            ov->OV_SetBlend(brush.blend);
            ov->OV_SetColor(brush.r, brush.g, brush.b);
            DrawAtLevelPoint(brush.bitmap, {brush.x, brush.y}, brush.angle, brush.scale);
            ov->OV_SetBlend(0);
            ov->OV_SetColor(1, 1, 1);
            ov->OV_SetAlpha(1);
        } else if (pointer_seen && mode == MODE_OBSTACLES && preview.type) {
            preview.Draw();
        }
    }
    // The level's base on its pad, drawn by the battle's own rules.
    if (!base_pad_sought) {
        // Sought once: a pad that is not there is said once, not at every frame.
        base_pad_sought = true;
        base_pad_bitmap = base_pad.empty() ? nullptr : ov->OV_GetBitmap(base_pad.c_str());  // kept for the run
    }
    if (!kept.no_bunker)  // a level without a base draws none, as the battle does
        DrawLevelBase(BaseKindOfWord(base_kind.c_str()), base_pad_bitmap, bunker);
    DrawUI();
    DrawReadouts();
}

void ScreenLevelEditor::DrawReadouts()
{
    ov_font_t *font = EditorFont();
    if (!font)
        return;
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(1);
    if (KeyHeld(OV_KEY_F1)) {
        DrawHelp(font);
    } else if (PanelHidden()) {
        // The way back to the panel stays named while it is hidden.
        ov->OV_SetTextTransform(0.65f, 0.65f, 0.0f);
        ov->OV_DrawTextf(font, 8, (float)prog.parms.height - 8 - 0.65f * ov->OV_GetTextHeightf(font, "X"), "%s",
                         kShowPanelNote);
        ov->OV_SetTextTransform(1.0f, 1.0f, 0.0f);
    } else {
        vec2_t at = sman.GetStaticPos(GetComp("mode"));
        const char *mode_name = mode == MODE_DECALS ? "Decals" : (mode == MODE_OBSTACLES ? "Obstacles" : "UNKNOWN");
        ov->OV_SetTextAlign(12);
        ov->OV_SetTextTransform(0.65f, 0.65f, 0.0f);
        ov->OV_DrawTextf(font, at.x, at.y, "MODE: %s", mode_name);
        ov->OV_SetTextTransform(1.0f, 1.0f, 0.0f);
        ov->OV_SetTextAlign(0);
    }
    // Each read-out on its own lines: x over y.
    const float line = ov->OV_GetTextHeightf(font, "X");
    ov->OV_DrawTextf(font, 0, 10, "x %.2f", mouse.x / 1024.0f);
    ov->OV_DrawTextf(font, 0, 10 + line, "y %.2f", mouse.y / 768.0f);
    ov->OV_DrawTextf(font, 75, 10, "x %.0f", mouse.x);
    ov->OV_DrawTextf(font, 75, 10 + line, "y %.0f", mouse.y);
}

// The help: one line per entry of the key table, its keys and what they do.
void ScreenLevelEditor::DrawHelp(ov_font_t *font)
{
    std::vector<ToolHelpLine> lines;
    for (int i = 0; i < kLevelEditorKeyCount; i++)
        lines.push_back({LevelEditorKeyLabel(kLevelEditorKeys[i]), kLevelEditorKeys[i].help});
    DrawToolHelp(font, lines);
}

namespace {

void ActBackground(ScreenLevelEditor &e, int code, float)
{
    e.SetBackground(code - '1');
}
void ActOffset(ScreenLevelEditor &e, int code, float)
{
    e.offset.x += code == OV_KEY_LEFT ? -1.0f : code == OV_KEY_RIGHT ? 1.0f : 0.0f;
    e.offset.y += code == OV_KEY_UP ? -1.0f : code == OV_KEY_DOWN ? 1.0f : 0.0f;
}
void ActBunker(ScreenLevelEditor &e, int, float)
{
    e.bunker = DisplayToLevel(e.Pointer());  // the pointer itself: the brush's offset is the brush's
    e.kept.no_bunker = false;                 // a level without a base has one now
}

}  // namespace

const LevelEditorKey kLevelEditorKeys[] = {
    {{OV_KEY_F1}, false, true, "Shows this help while held.", nullptr},
    {{OV_KEY_ESCAPE}, false, false, "Hides or shows the panel (and its Back).", [](ScreenLevelEditor &e, int, float) { e.TogglePanel(); }},
    {{'1', '7'}, true, false, "Changes background bitmap.", ActBackground},
    {{'A', 'Z'}, false, false, "Sets previous/next asset.",
     [](ScreenLevelEditor &e, int code, float) { e.StepAsset(code == 'A' ? -1 : 1); }},
    {{'D', 'C'}, false, true, "Rotates asset left/right.",
     [](ScreenLevelEditor &e, int code, float dt) { e.TurnAndScale((code == 'D' ? -0.1f : 0.1f) * dt, 0.0f); }},
    {{'F', 'V'}, false, true, "Scales asset smaller/bigger.",
     [](ScreenLevelEditor &e, int code, float dt) { e.TurnAndScale(0.0f, (code == 'F' ? -0.25f : 0.25f) * dt); }},
    {{OV_KEY_LEFT, OV_KEY_RIGHT, OV_KEY_UP, OV_KEY_DOWN}, false, false, "Moves the brush off the pointer.", ActOffset},
    {{OV_KEY_BACKSPACE}, false, false, "Removes the last placed decal or obstacle.",
     [](ScreenLevelEditor &e, int, float) { e.RemoveLastPlaced(); }},
    {{'I'}, false, false, "Switches the brush between additive and normal blend.",
     [](ScreenLevelEditor &e, int, float) { e.brush.blend = e.brush.blend == 1 ? 0 : 1; }},
    {{'M'}, false, false, "Switches mode between decals and obstacles.",
     [](ScreenLevelEditor &e, int, float) {
         e.mode = e.mode == ScreenLevelEditor::MODE_DECALS ? ScreenLevelEditor::MODE_OBSTACLES
                                                           : ScreenLevelEditor::MODE_DECALS;
     }},
    {{'B'}, false, false, "Sets bunker position to mouse position.", ActBunker},
    {{'S'}, false, false, "Exports terrain to terrain-export.xml.",
     [](ScreenLevelEditor &e, int, float) { e.ExportTerrain(ScreenLevelEditor::kExportName); }},
    {{'L'}, false, false, "Loads a level.", [](ScreenLevelEditor &e, int, float) { e.BrowseForLevel(); }},
};
const int kLevelEditorKeyCount = (int)(sizeof kLevelEditorKeys / sizeof kLevelEditorKeys[0]);

const LevelEditorKey *FindLevelEditorKey(int code)
{
    const int c = OV_KeyCapital(code);
    for (const LevelEditorKey &k : kLevelEditorKeys) {
        if (k.run ? c >= k.codes[0] && c <= k.codes[1] : c != 0 && (c == k.codes[0] || c == k.codes[1] ||
                                                                   c == k.codes[2] || c == k.codes[3]))
            return &k;
    }
    return nullptr;
}

std::string LevelEditorKeyLabel(const LevelEditorKey &key)
{
    auto name = [](int code) -> std::string {
        if (char letter = OV_KeyLetter(code))
            return std::string(1, (char)(letter - 'A' + 'a'));
        if (code > ' ' && code < 127)
            return std::string(1, (char)code);
        const char *n = OV_GetNameOfKey(code);
        return n ? n : "?";
    };
    if (key.run)
        return name(key.codes[0]) + ".." + name(key.codes[1]);
    std::string label;
    for (int j = 0; j < 4 && key.codes[j]; j++)
        label += (j ? "/" : "") + name(key.codes[j]);
    return label;
}

ScreenLevelEditor *GetLevelEditorScreen()
{
    // Made on first use, so only a run that asks for the developer screens has it.
    static ScreenLevelEditor editor;
    return &editor;
}
