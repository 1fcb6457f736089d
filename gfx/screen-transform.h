// Resolution choice from the program's "resolutions" list, autoscaling from the
// reference size, and the per-frame screen transform (centring, scaling, rotation).
#ifndef OV_SCREEN_TRANSFORM_H
#define OV_SCREEN_TRANSFORM_H

#include <stdint.h>

// Chooses the program's width and height from the resolution list; true when one was set.
bool OVI_SelectOptimalResolution(bool windowed);
bool OVI_IsResolutionSupportedByDevice(int w, int h, bool windowed);
// Whether a program of w x h in the given mode is shown over the whole screen: when it
// asks for full screen, and on a desktop also when its window would not fit there (the
// frame included). The program keeps its mode; the picture is scaled as in full screen.
bool OVI_ShowsFullScreen(int w, int h, bool windowed);
// Computes scales, inverse scales and offsets (and the touch mapping) from the reference size.
void OVI_SetupAutoscaling();
// Refreshes the allowed-orientation mask and the current angle.
void OVI_UpdateScreenTransforms(float seconds);
// Turns a rectangle with the picture when a wide program runs on a portrait device. In
// 64 bits: the rectangle may be anything an int holds, and turning it adds its sides.
void OV_TranslateRectByOrientation(int64_t *x, int64_t *y, int64_t *w, int64_t *h);

// The engine's lifecycle and frame (through the graphics table of core/service-calls.h).
void OVI_SetupAutoscale(void);
void OVI_SelectResolution(int windowed);
bool OVI_ResolutionSupported(int w, int h, int windowed);
void OVI_SetDefaultRenderStates(void);
void OVI_PushScreenTransforms(float seconds);
void OVI_PopScreenTransforms(void);
void OVI_DrawScreenBorders(void);

#endif
