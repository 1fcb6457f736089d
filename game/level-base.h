// A level's base drawn where the level places it, as the battle draws it: its pad (the
// level's "bunker_background") laid as the terrain lays it, and its structure (the
// kind's entity type) intact on it, as the entity pass draws a living base. For a
// screen that shows a level without a battle running (the level editor). Main thread
// only.
#ifndef GAME_LEVEL_BASE_H
#define GAME_LEVEL_BASE_H

#include "orvex.h"

struct BaseKind;

// Draws the pad bitmap `pad` (none when null) and the structure of `kind` (none without
// a kind) at a level point (the level's units, mapped as game/level-view.h maps them).
void DrawLevelBase(const BaseKind *kind, ov_bitmap_t *pad, vec2_t level_point);

#endif
