// The level editor: a developer screen ("LevelEditor", UI "ui/level-editor.lua") that
// lays out the ground of a battle (background, decals, obstacles, bunker position) and
// writes it as a terrain file (tools/terrain-format.h), or reads one back. Its assets
// are the arrays "backgrounds", "decals" and "obstacles" of "terrain/assets.xml".
//
// Files: a chosen path must lie under "data/"; the export lands in the developer
// edits folder under the text after "data/" (the running game never writes into the
// program directory). Without a chooser reply "Save", "Load" and L use
// "user://dev-edits/terrain-export.xml", which is also what S writes; a shipped level
// copied there is loaded whole (its ground, decals, obstacles and base), and a load
// that finds nothing says so.
//
// Places: every position it reads, keeps, draws and writes is in the level's units
// (the reference layout the levels are written in), and the ground is drawn as the
// battle draws a level (game/level-view.h), so what is placed under the pointer lies
// there in a battle at any display size. The base is drawn as the battle draws it (its
// kind's structure on its pad, game/level-base.h), of the kind and pad the last level
// loaded names (the bunker on its pad before one is loaded). A save keeps whatever the
// level loaded holds that the editor does not edit (TerrainKept): a shipped level
// loaded and saved reads as it did, in the level's units.
//
// Main thread only. The editor lives for the run; its placed items survive leaving.
#ifndef TOOLS_LEVEL_EDITOR_H
#define TOOLS_LEVEL_EDITOR_H

#include "app/ui/screen.h"
#include "game/obstacles.h"
#include "narray.h"
#include "tools/terrain-format.h"

#include <string>

class DMArray;

class ScreenLevelEditor : public Screen {
public:
    enum { MODE_DECALS = 1, MODE_OBSTACLES = 2 };

    ScreenLevelEditor();
    ~ScreenLevelEditor() override;

    bool PreLoad() override;
    void Draw(float dt) override;
    void Update(float dt) override;
    // Loads the asset pictures for the visit (given back by Leave).
    void Enter() override;
    void Leave() override;
    bool ProcessUICompClick(UIComp *comp, int flags) override;
    int ProcessEvent(ov_event_t *event) override;

    // Select an asset by index, clamped to the array; an empty or missing array
    // selects nothing.
    void SetBackground(int i);
    void SetDecal(int i);
    void SetObstacle(int i);
    // Reads a terrain file by its data-registry name into a private database. False,
    // keeping the placed items, when the file has none of the terrain arrays.
    bool ImportTerrain(const char *name);
    // Imports the terrain file of that name and logs what it read; one that gives nothing
    // (not there, or no terrain arrays) is told in a developer popup with how to bring a
    // level in, and the placed items stay. Whether it was read.
    bool LoadLevel(const char *name);
    // The file-chooser steps (a null reply uses the fixed export file).
    void BrowseForLevel();
    void BrowseExportTerrain();
    // Writes the terrain text to that name under the developer edits folder; false
    // (and the message) when the write failed or the name is refused.
    bool ExportTerrain(const char *relative_name);
    // The terrain text of what is placed now.
    std::string FormatCurrentTerrain() const;
    // Empties the placed decals and obstacles.
    void ClearPlaced();

    // The fixed export file, relative to the developer edits folder.
    static const char kExportName[];
    static const char kDefaultBaseKind[];
    static const char kDefaultBasePad[];
    // Said at the bottom while the panel is hidden.
    static const char kShowPanelNote[];

    DMArray *backgrounds = nullptr;
    DMArray *decal_assets = nullptr;
    DMArray *obstacle_assets = nullptr;
    int mode = MODE_DECALS;
    nArray<TerrainDecal> decals;
    int background_index = 0;
    ov_bitmap_t *background = nullptr;
    int decal_index = 0;
    ov_bitmap_t *decal_bitmap = nullptr;
    int obstacle_index = 0;
    Obstacle preview;
    nArray<Obstacle *> obstacles;
    TerrainDecal brush = {0, 0, nullptr, 1, 1, 1, 1, 0, 1, 0};
    vec2_t offset = {0, 0};
    vec2_t bunker = {0, 0};
    vec2_t mouse = {0, 0};  // the pointer in level units, for the read-out
    nArray<ov_bitmap_t *> loaded;  // the pictures Enter loaded, given back on leaving
    // The base's kind (the level's word for it) and its pad, as the last level loaded
    // gives them; the bunker on its pad until one is loaded.
    std::string base_kind = kDefaultBaseKind;
    std::string base_pad = kDefaultBasePad;
    // What the last level loaded holds that the editor does not edit (the base's kind and
    // pad, emitters, gameplay, waves...), written back by every save.
    TerrainKept kept;
    ov_bitmap_t *base_pad_bitmap = nullptr;  // the pad's picture, looked up on the first drawing after Enter or a load
    bool base_pad_sought = false;
    // Whether the pointer has moved or pressed in the editor since it was entered; the
    // brush is drawn under it only then.
    bool pointer_seen = false;

    // What the keys do (the actions of kLevelEditorKeys).
    void TogglePanel();
    void StepAsset(int step);
    void RemoveLastPlaced();
    void TurnAndScale(float turn, float grow);
    // The pointer in program coordinates (display pixels).
    vec2_t Pointer() const;
    // Puts the brush (or the preview obstacle) at the level point under a display point,
    // moved by the placement offset.
    void MoveBrushTo(vec2_t display_point);

private:
    UIComp *PanelRoot();
    bool PanelHidden();
    bool AbovePanel(float y);
    void PlaceAtPointer();
    void DrawReadouts();
    void DrawHelp(ov_font_t *font);
    void ReleaseLoaded();

};

// The editor's keys: each key (or run of keys) with what it does and its line in the
// help that F1 shows. The key handling and the help both read this one table. A key
// acts on its press, or (held) in every frame while it is held; letters are read in
// either case (OV_KeyLetter) by their capitals here.
struct LevelEditorKey {
    int codes[4];      // the key codes, 0 after the last; with `run`, the first and last of a run
    bool run;          // codes[0] to codes[1], each its own key
    bool held;         // acts every frame while held, rather than on its press
    const char *help;  // the help line's description
    void (*act)(ScreenLevelEditor &editor, int code, float dt);
};
extern const LevelEditorKey kLevelEditorKeys[];
extern const int kLevelEditorKeyCount;

// The entry of the table that a key code belongs to; null for a key the editor does not read.
const LevelEditorKey *FindLevelEditorKey(int code);
// The help line's key column of an entry: letters small, a run as "1..7", named keys by
// their key names, several keys joined by '/'.
std::string LevelEditorKeyLabel(const LevelEditorKey &key);

// The level editor screen, made and registered on first use.
ScreenLevelEditor *GetLevelEditorScreen();

#endif
