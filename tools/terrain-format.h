// The terrain file: the ground of a level as the level editor writes it and reads it
// back (the world reads the same arrays when it builds a level's ground).
//
// Written text: an XML declaration, "<root>", the arrays "environment" (background
// and bunker), "environment_decals" (one node per decal, in placing order) and
// "obstacles" (one node per obstacle, in placing order), each followed by an empty
// line, then "</root>". Positions are truncated to integers, angles written in
// degrees. Text values are escaped as the database writer does (\\ \" \n \r \t and
// "&amp;"), so every name reads back exactly.
//
// Read back, missing attributes take defaults: bunker (200, 200); decal (100, 100),
// angle 0, scale 1, colour and alpha 1, blend normal unless "blend_mode" is exactly
// "ADDITIVE"; obstacle (100, 100), angle 0, scale 1. The background is taken only
// when the node "background" has a "value". Numbers follow the data-number rule
// (app/services/data-numbers.h: a value without a leading decimal number, "inf" and
// "nan" included, or out of the float range reads 0), and positions are held within
// +-kTerrainMaxCoordinate (read and written). Everything else the file holds is kept
// (TerrainKept) and written back after the terrain.
#ifndef TOOLS_TERRAIN_FORMAT_H
#define TOOLS_TERRAIN_FORMAT_H

#include "orvex.h"

#include <string>
#include <utility>
#include <vector>

class DMDatabase;
class Obstacle;

// The farthest a position of the file may lie from the origin, in reference units.
const float kTerrainMaxCoordinate = 1000000.0f;

// One placed ground decal (reference units, radians; blend 1 additive, 0 normal).
struct TerrainDecal {
    float x, y;
    ov_bitmap_t *bitmap;
    float r, g, b, a;
    float angle;
    float scale;
    int blend;
};

// What a level file holds beyond what the editor edits, kept as it was read so that a
// level loaded and saved again keeps it: the bunker node's other attributes (the base's
// kind), the environment's other nodes (the base's pad) and their order, whether it has
// a base at all, the decals' and obstacles' other attributes, and every other array
// (emitters, gameplay, troopers, waves), in the file's order, each node's attributes in
// theirs. The decals' and obstacles' entries follow their placing order: the editor cuts
// them where it removes placed items.
struct TerrainKept {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Array {
        std::string id;
        std::vector<Pairs> nodes;
    };
    // The environment's nodes in the file's order: the editor's own two ("background"
    // and "bunker") by their places, the others whole.
    struct EnvironmentNode {
        enum Kind { KEPT, BACKGROUND, BUNKER } kind;
        Pairs pairs;  // a kept node's
    };
    Pairs bunker;                                // beside x and y
    bool no_bunker = false;                      // a level without a base: none is written
    std::vector<EnvironmentNode> environment;    // empty: background, then bunker
    std::vector<Pairs> decals;     // each placed decal's other attributes ("flags"), by index
    std::vector<Pairs> obstacles;  // each placed obstacle's, by index
    std::vector<Array> arrays;                   // beside the three terrain arrays
};

// The terrain text. A null background or decal bitmap is written as an empty name;
// an obstacle without a type is left out. With `kept`, what it holds is written back
// where it was read: the bunker's other attributes after x and y, the environment's
// other nodes after the bunker, the other arrays after the obstacles.
std::string FormatTerrain(const char *background, vec2_t bunker, const TerrainDecal *decals, int num_decals,
                          const Obstacle *obstacles, int num_obstacles, const TerrainKept *kept = nullptr);

// What a terrain file holds, by name (nothing loaded).
struct TerrainImport {
    bool has_background = false;
    std::string background;
    vec2_t bunker = {200.0f, 200.0f};
    // The base's kind (the bunker node's "type") and its pad ("bunker_background"'s
    // value), as the battle reads them; empty where the file gives none.
    std::string base_kind;
    std::string base_pad;
    struct Decal {
        std::string bitmap;
        float x, y, r, g, b, a, angle, scale;  // angle in radians
        int blend;
    };
    struct Placed {
        std::string obstacle;
        float x, y, angle, scale;  // angle in radians
    };
    std::vector<Decal> decals;
    std::vector<Placed> obstacles;
    TerrainKept kept;
};

// Reads the three arrays with the defaults above. False, leaving *out alone, when the
// database has none of them.
bool ReadTerrain(const DMDatabase &db, TerrainImport *out);

// Degrees to radians and back, as the file converts them.
float TerrainDegreesToRadians(float degrees);
double TerrainRadiansToDegrees(float radians);

// The XML writer's escape of a value.
void AppendTerrainEscaped(std::string &out, const char *text);

#endif
