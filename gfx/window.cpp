// Creating the renderer's window: format, usage, buffer size chosen from the display
// mode and the "ORIENTATION" angle, rotation and buffers.
#include "gfx/window.h"
#include "core/file-numbers.h"
#include "core/ov_state.h"
#include "gfx/screen-transform.h"

#include <stdlib.h>
#include <string.h>

using namespace ovdev;

screen_context_t ov_qnx_screen_context = nullptr;
screen_window_t ov_qnx_screen_window = nullptr;
screen_display_t ov_qnx_screen_display = nullptr;
int ov_qnx_screen_width = 1024;
int ov_qnx_screen_height = 600;
int ov_qnx_nbuffers = 2;

static bool s_window_created = false;
// The window was last put on a desktop (its size as shown can then differ from its
// buffer's); without one the surface is the buffer and nobody needs to be asked.
static bool s_on_desktop = false;

// Logs the name of the screen call that failed and returns 0, so each step of
// OV_QNX_InitWindowAndContexts can return its result directly as the failure.
static int Fail(const char *call)
{
    OV_PrintDebugf(OV_ERROR, "%s", call);
    return 0;
}

int OV_QNX_InitWindowAndContexts()
{
    // Only the first call builds the window; OV_QNX_WindowDestroyed clears the flag so that the
    // next call builds it again.
    if (s_window_created)
        return 1;
    s_window_created = true;

    if (screen_create_window(&ov_qnx_screen_window, ov_qnx_screen_context) != 0)
        return Fail("screen_create_window");
    // Each window property is set in turn and the first failing call ends the setup with 0; the
    // format and usage are fixed before the display is read, and buffers are only created once
    // size and rotation are set.
    int format = SCREEN_FORMAT_RGBX8888;
    if (screen_set_window_property_iv(ov_qnx_screen_window, SCREEN_PROPERTY_FORMAT, &format) != 0)
        return Fail("screen_set_window_property_iv(SCREEN_PROPERTY_FORMAT)");
    int usage = SCREEN_USAGE_OPENGL_ES1 | SCREEN_USAGE_ROTATION;
    if (screen_set_window_property_iv(ov_qnx_screen_window, SCREEN_PROPERTY_USAGE, &usage) != 0)
        return Fail("screen_set_window_property_iv(SCREEN_PROPERTY_USAGE)");
    if (screen_get_window_property_pv(ov_qnx_screen_window, SCREEN_PROPERTY_DISPLAY, (void **)&ov_qnx_screen_display) != 0)
        return Fail("screen_get_window_property_pv");
    int display_size[2];
    if (screen_get_display_property_iv(ov_qnx_screen_display, SCREEN_PROPERTY_SIZE, display_size) != 0)
        return Fail("screen_get_display_property_iv");

    // The angle in degrees is applied as the window rotation below; only 0, 90, 180 and 270 are
    // accepted, and any other angle ends the setup with 0.
    const char *env = getenv("ORIENTATION");
    // Unset reads as 0; a value that is no number reads 0 and is said.
    int angle = env ? OVI_ReadFileInt("environment", "ORIENTATION", env) : 0;

    int mode[2];
    if (screen_get_display_property_iv(ov_qnx_screen_display, SCREEN_PROPERTY_MODE, mode) != 0)
        return Fail("screen_get_display_property_iv");
    int size[2];
    if (screen_get_window_property_iv(ov_qnx_screen_window, SCREEN_PROPERTY_BUFFER_SIZE, size) != 0)
        return Fail("screen_get_display_property_iv");

    // Only which side of the mode and of the buffer is longer matters here, to decide whether the
    // buffer's sides are exchanged.
    unsigned mw = (unsigned)mode[0], mh = (unsigned)mode[1];
    int w = size[0], h = size[1];
    bool swap;
    // Upright angles keep the buffer's long side along the mode's; quarter turns put it across.
    // For example, a 1024x600 mode with a 600x1024 buffer at angle 0 becomes 1024x600, while a
    // 1024x600 buffer at angle 90 becomes 600x1024, which fills the mode once rotated.
    if (angle == 0 || angle == 180)
        swap = (mw > mh && w < h) || (mw < mh && w > h);
    else if (angle == 90 || angle == 270)
        swap = (mw > mh && w > h) || (mw < mh && w < h);
    else {
        OV_PrintDebugf(OV_ERROR, "rttt");
        return 0;
    }
    if (swap) {
        int t = w;
        w = h;
        h = t;
    }
    // The chosen buffer size replaces the 1024 x 600 default and is what OV_QNX_GetSurfaceSize
    // reports without a desktop.
    ov_qnx_screen_width = w;
    ov_qnx_screen_height = h;
    int buffer[2] = {w, h};
    if (screen_set_window_property_iv(ov_qnx_screen_window, SCREEN_PROPERTY_BUFFER_SIZE, buffer) != 0)
        return Fail("screen_set_window_property_iv");
    if (screen_set_window_property_iv(ov_qnx_screen_window, SCREEN_PROPERTY_ROTATION, &angle) != 0)
        return Fail("screen_set_window_property_iv");
    // Buffers are made only after size and rotation are set, with ov_qnx_nbuffers of them (2
    // unless changed before this call).
    if (screen_create_window_buffers(ov_qnx_screen_window, ov_qnx_nbuffers) != 0)
        return Fail("screen_create_window_buffers");
    return 1;
}

void OV_QNX_SetWindowTitle(const char *title)
{
    if (!ov_qnx_screen_window || !title || !title[0])
        return;
    if (screen_set_window_property_cv(ov_qnx_screen_window, SCREEN_PROPERTY_TITLE, (int)strlen(title), title) != 0)
        OV_PrintDebugf(OV_WARNING, "Unable to set the window title.\n");
}

bool OV_QNX_SetWindowFullScreen(bool full_screen)
{
    if (!ov_qnx_screen_window)
        return false;
    int desktop_w = 0, desktop_h = 0;
    OV_QNX_GetDesktopSize(&desktop_w, &desktop_h);
    // Refreshed on each mode change: a desktop of zero width or height means there is none, and
    // the surface is then the buffer.
    s_on_desktop = desktop_w > 0 && desktop_h > 0;
    int value = full_screen ? 1 : 0;
    if (screen_set_window_property_iv(ov_qnx_screen_window, SCREEN_PROPERTY_FULLSCREEN, &value) != 0) {
        OV_PrintDebugf(OV_WARNING, "Unable to show the window %s.\n", full_screen ? "full screen" : "as a window");
        return false;
    }
    return true;
}

bool OV_QNX_ShowWindowInMode(int width, int height, bool windowed)
{
    bool full_screen = OVI_ShowsFullScreen(width, height, windowed);
    if (windowed && full_screen)
        OV_Printf("A %dx%d window does not fit the %dx%d desktop: shown full screen.\n", width, height,
                  ov_device_info.desktop_width, ov_device_info.desktop_height);
    return OV_QNX_SetWindowFullScreen(full_screen);
}

void OV_QNX_GetSurfaceSize(int *width, int *height)
{
    // Starts from the stored buffer size, so without a desktop or a window nothing is queried, and
    // a failed query falls back to the same values.
    int size[2] = {ov_qnx_screen_width, ov_qnx_screen_height};
    if (s_on_desktop && ov_qnx_screen_window && screen_get_window_property_iv(ov_qnx_screen_window, SCREEN_PROPERTY_SURFACE_SIZE, size) != 0) {
        size[0] = ov_qnx_screen_width;
        size[1] = ov_qnx_screen_height;
    }
    *width = size[0];
    *height = size[1];
}

void OV_QNX_GetDesktopSize(int *width, int *height)
{
    int size[2] = {0, 0};
    // Both a missing display and a failed query give 0, 0, which OV_QNX_SetWindowFullScreen reads
    // as having no desktop.
    if (!ov_qnx_screen_display ||
        screen_get_display_property_iv(ov_qnx_screen_display, SCREEN_PROPERTY_DESKTOP_SIZE, size) != 0)
        size[0] = size[1] = 0;
    *width = size[0];
    *height = size[1];
}

void OV_QNX_WindowDestroyed()
{
    // The handle is only forgotten here, not destroyed, and the desktop flag is cleared so that
    // sizes come from the stored buffer until a mode is set again.
    ov_qnx_screen_window = nullptr;
    s_window_created = false;
    s_on_desktop = false;
}
