// Where a level's points are drawn. A level is written in the units of the screen
// manager's reference layout (1024 x 768 for the game); the battle shows a level point
// through the world's camera and zoom, then scales each axis by the screen manager's
// reference scale of that axis, so on a display of another shape the ground stretches
// with it. The battle's terrain, its obstacles and its pointer, and the level editor,
// all map through these, so that what is placed under a pointer is drawn there in a
// battle at any display size. Main thread only.
#ifndef GAME_LEVEL_VIEW_H
#define GAME_LEVEL_VIEW_H

#include "orvex.h"

// A level point's place on the display (program pixels); without a world, no camera.
vec2_t LevelToDisplay(vec2_t level_point);
// The level point drawn at a display point (the inverse).
vec2_t DisplayToLevel(vec2_t display_point);

// Draws a bitmap of the ground (a decal, an obstacle) placed at a level point: centred
// on its display point, turned by `angle` radians and scaled by `scale`, and each axis
// scaled with the display as the point is.
void DrawAtLevelPoint(ov_bitmap_t *bitmap, vec2_t level_point, float angle, float scale);

// Draws a level's background: its top left at the display's, scaled alike on both axes
// so that it covers the display (its right or bottom edge cut off on a display of
// another shape than the reference layout's).
void DrawLevelBackground(ov_bitmap_t *background);

#endif
