// The table between the engine and the application.
//
// The engine fills one `orvex_t` and hands its address to the application in the
// pre-initialisation event (type 18) and in `ov_prog_t::interface`; the application
// reaches every engine service through it (the global `ov`). The application hands
// the engine one `ov_prog_t` from `OV_GetInterface`, and the engine drives it only
// through the five hooks of that record. Slot order is fixed: 125 pointer-sized slots,
// 0..123 functions, 124 the extension table.
#ifndef ORVEX_H
#define ORVEX_H

#include <stdint.h>
#include <stddef.h>

#define OV_INTERFACE_VERSION 1201

struct orvex_t;
struct ov_mutex_t;
struct ov_font_t;
struct ov_file_t;
struct ov_sound_t;
struct ov_bitmap_t;
struct ov_shader_t;

// A 4x4 matrix stored row by row (row r, column c at 4r + c), acting on column
// vectors (x, y, z, 1); the translation sits in elements 3, 7 and 11.
class nTransform {
public:
    float m[16];
};

typedef struct vec2_t {
    float x, y;
} vec2_t;

// Maps (x, y) to (m00 x + m01 y, m10 x + m11 y).
typedef struct mat2_t {
    float m00, m01, m10, m11;
} mat2_t;

typedef struct color_t {
    float r, g, b, a;
} color_t;

// One vertex as the renderer batches it: position, four colour bytes, texture coordinates.
typedef struct ov_vertex_t {
    float x, y, z;
    uint8_t color[4];
    float u, v;
} ov_vertex_t;
typedef ov_vertex_t ov_vertex3d_t;

// A list of heap strings, filled by OV_FindFiles and released by OV_FreeList.
typedef struct ov_list_t {
    char **items;
    int count;
} ov_list_t;

// A block of bytes handed between engine and application (network replies, file data).
typedef struct ov_buffer_t {
    uint8_t *data;
    int reserved;
    int used;
    int size;
} ov_buffer_t;

typedef struct ov_date_t {
    int32_t year, month, day, hour, minute, second;
} ov_date_t;

typedef enum ov_render_state_e {
    OV_RS_NONE = 0,
    OV_RS_DEPTH_TEST = 10,    // bool
    OV_RS_DEPTH_WRITE = 11,   // bool
    OV_RS_CULL_MODE = 12,     // int: 0 none, 1 front faces, 2 back faces
} ov_render_state_e;

// Engine event types.
enum {
    OV_EVENT_CHAR = 1,
    OV_EVENT_POINTER_MOVE = 2,
    OV_EVENT_WHEEL = 4,          // a wheel turn: the amount in word 4's wheel, 120 a notch
    OV_EVENT_BUTTON_UP = 5,
    OV_EVENT_BUTTON_DOWN = 6,
    OV_EVENT_CONSOLE_COMMAND = 7,
    OV_EVENT_KEY_DOWN = 8,
    OV_EVENT_KEY_UP = 9,
    OV_EVENT_ACTIVATION = 10,
    OV_EVENT_RENDERER_REINIT = 11,
    OV_EVENT_REDRAW_TARGETS = 12,
    OV_EVENT_WINDOW_CLOSED = 13,
    OV_EVENT_REDRAW_TARGET = 17,
    OV_EVENT_PREINIT = 18,
    OV_EVENT_SERVICE_19 = 19,
    OV_EVENT_SERVICE_20 = 20,
    OV_EVENT_SERVICE_21 = 21,
    OV_EVENT_SERVICE_22 = 22,
    OV_EVENT_STRING = 63,        // the application's own text message: word 1 the text
};

// Key-state indices beyond the keyboard: the pointer buttons and position, the game pad,
// and the size of the key-state tables.
enum {
    OV_KEY_POINTER_X = 504,
    OV_KEY_POINTER_Y = 505,
    OV_KEY_POINTER_BUTTON = 510,
    OV_KEY_POINTER_BUTTON_RIGHT = 511,
    OV_KEY_PAD_PRESENT = 800,    // non-zero while a game pad is connected
    OV_KEY_STATES = 2048,
};

// Key codes, as key events carry them. A key that types a character has that character's
// code: the letters ('A' to 'Z' and 'a' to 'z', a keyboard gives the letter's own case),
// the digits, the space bar, backspace (8) and return (13). Every other key is a named
// key: the flag OV_KEY_NAMED, above every character code (Unicode ends at 0x10FFFF),
// over the key's own slot in the key-state tables (OV_KEY_NAMED_FIRST to
// OV_KEY_NAMED_LAST), so that no named key ever reads as a character, a letter or a
// digit. The integer and float key states of a named key are read and written under its
// code (or its slot); the modifier keys are named keys too, below with the chord bits.
#define OV_KEY_NAMED 0x40000000
#define OV_KEY_NAMED_FIRST 1024
#define OV_KEY_NAMED_LAST 1279
#define OV_NAMED_KEY(n) (OV_KEY_NAMED | (OV_KEY_NAMED_FIRST + (n)))
enum {
    OV_KEY_BACKSPACE = 8,
    OV_KEY_RETURN = 13,
    OV_KEY_SPACE = 32,
    OV_KEY_TAB = OV_NAMED_KEY(0),
    OV_KEY_ESCAPE = OV_NAMED_KEY(1),
    OV_KEY_PAGE_UP = OV_NAMED_KEY(2),
    OV_KEY_PAGE_DOWN = OV_NAMED_KEY(3),
    OV_KEY_END = OV_NAMED_KEY(4),
    OV_KEY_HOME = OV_NAMED_KEY(5),
    OV_KEY_LEFT = OV_NAMED_KEY(6),
    OV_KEY_UP = OV_NAMED_KEY(7),
    OV_KEY_RIGHT = OV_NAMED_KEY(8),
    OV_KEY_DOWN = OV_NAMED_KEY(9),
    OV_KEY_INSERT = OV_NAMED_KEY(10),
    OV_KEY_DELETE = OV_NAMED_KEY(11),
    OV_KEY_PAUSE = OV_NAMED_KEY(12),
    OV_KEY_CAPS_LOCK = OV_NAMED_KEY(13),
    OV_KEY_NUM_LOCK = OV_NAMED_KEY(14),
    OV_KEY_SCROLL_LOCK = OV_NAMED_KEY(15),
    OV_KEY_PRINT = OV_NAMED_KEY(16),
    OV_KEY_APPS = OV_NAMED_KEY(17),       // the context-menu key
    OV_KEY_SWIPE_DOWN = OV_NAMED_KEY(18),  // the navigator's swipe-down gesture
    OV_KEY_F1 = OV_NAMED_KEY(32),          // F1 to F24 follow each other
    OV_KEY_F12 = OV_KEY_F1 + 11,
    OV_KEY_F24 = OV_KEY_F1 + 23,
    OV_KEY_PAD_0 = OV_NAMED_KEY(64),       // the keypad's 0 to 9 follow each other
    OV_KEY_PAD_9 = OV_KEY_PAD_0 + 9,
    OV_KEY_PAD_POINT = OV_NAMED_KEY(74),
    OV_KEY_PAD_DIVIDE = OV_NAMED_KEY(75),
    OV_KEY_PAD_MULTIPLY = OV_NAMED_KEY(76),
    OV_KEY_PAD_MINUS = OV_NAMED_KEY(77),
    OV_KEY_PAD_PLUS = OV_NAMED_KEY(78),
};

// The modifier keys, and the bits of a chord's modifiers: the modifiers held down when
// a key went down. A key-down event carries them in word 7 (modifiers), and the engine's
// own key record keeps them for a keyboard key's (a character's 1 to 255, or a named
// key's) latest press, with the modifiers pressed later while it is held, for as long as
// it is down (the extension slot OV_EXT_KEY_CHORD reads them). The key states, integer
// and float, hold no chord.
enum {
    OV_KEY_SHIFT = OV_NAMED_KEY(24),
    OV_KEY_CONTROL = OV_NAMED_KEY(25),
    OV_KEY_MENU = OV_NAMED_KEY(26),  // Alt
    OV_MOD_SHIFT = 1,
    OV_MOD_CONTROL = 2,
    OV_MOD_MENU = 4,
};

// One engine event, passed by value: eight words in a fixed order. Words that can
// carry a pointer (1, 2 and 5) are wide enough for one on a 64-bit build.
typedef struct ov_event_t {
    int32_t type;                                                         // word 0
    union { int32_t key; uint8_t index; uint8_t character; uint8_t inactive; void *ptr; };  // word 1
    union { int32_t x; void *ptr2; };                                     // word 2
    int32_t y;                                                            // word 3
    union { struct { uint16_t button; int16_t wheel; }; int32_t count; };  // word 4
    union { int32_t prev_x; void *list; };                                // word 5
    int32_t prev_y;                                                       // word 6
    union { int32_t extra; int32_t modifiers; };                          // word 7 (key-down: OV_MOD_*)
} ov_event_t;

// The program parameter block, embedded in the application record.
typedef struct ov_parms_t {
    int32_t width, height;          // program resolution in pixels
    uint8_t windowed;               // 1 windowed, 0 full screen
    uint8_t no_sound;               // 1 = run with the null sound implementation
    uint8_t app_flag;               // set by the application; the engine does not read it
    uint8_t multitouch;             // set by the application; may be rewritten by the settings
    int32_t min_frame_ms;           // minimum frame time of the main loop
    uint8_t console_visible;        // mirrors whether the log console is shown
    uint8_t renderer_ready;         // set by the renderer initialisation
    uint8_t developer_mode;         // written when the settings are read (before event 18) and at initialisation
    const char *command_line;       // the program's arguments as one text, blank-separated, quoted when needed; null without one
    const char *locale;             // locale text of the program settings (engine-owned)
    uint8_t quit;                   // set when shutdown is signalled (release store: other threads load it with acquire)
    uint8_t reference_counting;     // 1 = a release gives up one reference
    int32_t reference_width;        // written by the program settings
    int32_t reference_height;
    int32_t reserved[8];
} ov_parms_t;

// The application record returned by the application's OV_GetInterface.
typedef struct ov_prog_t {
    int32_t interface_version;      // must equal OV_INTERFACE_VERSION
    char id[32];
    char title[128];
    char version[16];
    char developer_name[32];
    char reserved[32];              // never read nor written by the engine
    struct orvex_t *interface;      // written by the engine when the record is loaded
    ov_parms_t parms;
    int (*Init)(void);              // non-zero = success
    void (*Shutdown)(void);         // only called after a successful Init
    void (*Update)(float seconds);  // once per frame, before drawing
    void (*Draw)(float seconds);    // once per eye pass
    int (*EventProc)(ov_event_t ev);
} ov_prog_t;

typedef void (*ov_thread_fn)(void *arg);
typedef void (*ov_vertex_proc_fn)(ov_vertex_t *vertices, int count, void *user);

typedef struct orvex_t {
    // 0-4 printing and time
    int (*OV_Printf)(const char *fmt, ...);                         // 0: log at level 0
    int (*OV_PrintDebugf)(int level, const char *fmt, ...);         // 1: log at a level 0..3
    int (*OV_Popupf)(int level, const char *fmt, ...);              // 2: developer popup, once per text
    void (*OVT_Sleep)(int ms);                                      // 3: sleep the calling thread
    uint32_t (*OV_GetTime)(void);                                   // 4: milliseconds since start-up
    // 5-13 mutexes and threads
    struct ov_mutex_t *(*OV_GetMutex)(const char *name);            // 5: mutex shared by name
    void (*OV_ReleaseMutex)(struct ov_mutex_t *m);                  // 6: destroy a mutex
    void (*OV_LockMutex)(struct ov_mutex_t *m);                     // 7: lock (null ignored)
    void (*OV_UnlockMutex)(struct ov_mutex_t *m);                   // 8: unlock (null ignored)
    int64_t (*OV_CreateThread)(const char *name, ov_thread_fn fn, void *arg, int flags);  // 9: detached thread id, -1 on bad flags
    int64_t (*OV_GetCurrentThreadId)(void);                         // 10: calling thread's id
    int (*OV_IsMainThread)(void);                                   // 11: called on the main thread?
    void (*OV_SynchronizeWithMainThreadBegin)(void);                // 12: worker waits for the frame gap
    void (*OV_SynchronizeWithMainThreadEnd)(void);                  // 13: worker ends its synchronised work
    // 14-18 fonts
    struct ov_font_t *(*OV_GetFont)(const char *name);              // 14: font by name, one reference
    struct ov_font_t *(*OV_LoadFont)(const char *name);             // 15: load a font
    int (*OV_RefreshFont)(struct ov_font_t *f);                     // 16: reload a font
    void (*OV_ReleaseFont)(struct ov_font_t *f);                    // 17: give up one reference
    int (*OV_SaveFont)(struct ov_font_t *f, const char *file);      // 18: write a font file
    // 19-22 control
    void (*OVD_SetCursor)(const char *name);                        // 19: no cursor on this platform
    int (*OV_SignalShutdown)(void);                                 // 20: ask the main loop to end
    int (*OV_ReInit)(void);                                         // 21: re-initialise the renderer at frame end
    const char *(*OV_CallExtension)(const char *cmd, const char *arg);  // 22: string command, null = unavailable
    // 23-30 paths
    const char *(*OV_GetPath)(int kind, const char *fmt, ...);      // 23: static path (main thread)
    char *(*OV_GetPathEx)(char *buf, int size, int kind, const char *fmt, ...);  // 24: static path into a buffer
    int (*OV_CreateDirectory)(const char *path);                    // 25: create a directory
    int (*OV_AddSearchPath)(const char *path, bool at_front);       // 26: add a search path
    int (*OV_RemoveSearchPath)(const char *path);                   // 27: remove a search path
    const char *(*OV_GetSearchPath)(int index);                     // 28: search path by index
    int (*OV_GetNumberOfSearchPaths)(void);                         // 29: number of search paths
    int (*OV_DeleteFile)(const char *path);                         // 30: delete a file
    // 31-44 files
    struct ov_file_t *(*OV_OpenFile)(const char *name, const char *mode);  // 31: open by static or relative name
    int (*OV_CloseFile)(struct ov_file_t *f);                       // 32: 0, or -1 when a write or the close failed
    unsigned (*OV_ReadFile)(void *buf, unsigned size, struct ov_file_t *f);   // 33: bytes read
    unsigned (*OV_WriteFile)(const void *buf, unsigned size, struct ov_file_t *f);  // 34: bytes written
    int (*OV_FlushFile)(struct ov_file_t *f);                       // 35
    long (*OV_GetFilePosition)(struct ov_file_t *f);                // 36
    int (*OV_SetFilePosition)(struct ov_file_t *f, long offset, int origin);  // 37
    int (*OV_fgetc)(struct ov_file_t *f);                           // 38
    int (*OV_fseek)(struct ov_file_t *f, long offset, int origin);  // 39
    long (*OV_ftell)(struct ov_file_t *f);                          // 40
    unsigned (*OV_fread)(void *buf, unsigned size, unsigned count, struct ov_file_t *f);  // 41
    unsigned (*OV_fwrite)(const void *buf, unsigned size, unsigned count, struct ov_file_t *f);  // 42
    int (*OV_FindFiles)(ov_list_t *list, const char *dir, const char *pattern, bool recursive);  // 43: list packaged files
    void (*OV_FreeList)(ov_list_t *list);                           // 44
    // 45-47 network buffers
    int (*OV_SendHttpRequest)(int method, const char *url, const char *headers, const char *body, int timeout, ov_buffer_t *reply, int *status);  // 45: 0 = no network
    ov_buffer_t (*OV_AllocBuffer)(int size);                        // 46
    void (*OV_FreeBuffer)(ov_buffer_t *buf);                        // 47
    // 48-51 key states
    int (*OV_GetKeyStatei)(int key);                                // 48: read (clears the pressed bit below 1280)
    void (*OV_SetKeyStatei)(int key, int value);                    // 49
    float (*OV_GetKeyStatef)(int key);                              // 50
    void (*OV_SetKeyStatef)(int key, float value);                  // 51
    // 52-74 sound
    struct ov_sound_t *(*OV_GetSound)(const char *name);            // 52
    struct ov_sound_t *(*OV_LoadSound)(const char *name);           // 53
    struct ov_sound_t *(*OV_GetSoundEx)(const char *name, int cache_mode);  // 54
    void (*OV_ReleaseSound)(struct ov_sound_t *s);                  // 55
    void (*OV_SetSoundCacheMode)(struct ov_sound_t *s, int mode);   // 56
    void (*OV_SetMasterVolume)(float volume);                       // 57
    long (*OV_PlaySound)(struct ov_sound_t *s, float volume, float pan, float frequency);  // 58: channel id
    void (*OV_StopChannel)(long channel);                           // 59
    void (*OV_SetChannelPan)(long channel, float pan);              // 60
    void (*OV_SetChannelVolume)(long channel, float volume);        // 61
    void (*OV_SetChannelPaused)(long channel, bool paused);         // 62
    void (*OV_SetChannelLooping)(long channel, bool looping);       // 63
    void (*OV_SetChannelFrequency)(long channel, float frequency);  // 64
    bool (*OV_IsChannelAlive)(long channel);                        // 65
    struct ov_sound_t *(*OV_GetChannelSound)(long channel);         // 66
    void (*OV_SlideChannelVolume)(long channel, float volume, float seconds);  // 67
    void (*OV_StopChannelWithFade)(long channel, float seconds);    // 68
    void (*OV_PlayMusic)(struct ov_sound_t *s, float volume, float fade);  // 69
    void (*OV_StopMusic)(float fade);                               // 70
    void (*OV_SetMusicPaused)(bool paused);                         // 71
    void (*OV_SetMusicLooping)(bool looping);                       // 72
    struct ov_sound_t *(*OV_GetMusicPlaying)(void);                 // 73: the sound set as music, or null
    void (*OV_SlideMusicVolume)(float volume, float seconds);       // 74
    // 75-81 transforms and vertex processors
    void (*OV_PushTransform)(nTransform *t);                        // 75: null pushes identity
    void (*OV_PopTransform)(void);                                  // 76
    nTransform (*OV_PeekTransform)(void);                           // 77: the top, identity when empty
    void (*OV_PushVertexProcessor)(ov_vertex_proc_fn fn, void *user);   // 78
    void (*OV_PopVertexProcessor)(void);                            // 79
    int (*OV_RemoveVertexProcessor)(ov_vertex_proc_fn fn, void *user);  // 80: 1 removed, 0 not found
    void (*OV_ProcessVertex)(ov_vertex_t *v);                       // 81
    // 82-90 bitmaps
    struct ov_bitmap_t *(*OV_GetBitmap)(const char *name);          // 82
    struct ov_bitmap_t *(*OV_GetBitmapEx)(const char *name, int cache_mode);  // 83
    struct ov_bitmap_t *(*OV_LoadBitmap)(const char *name, int mode);  // 84
    void (*OV_ReleaseBitmap)(struct ov_bitmap_t *b);                // 85
    int (*OV_SaveBitmap)(struct ov_bitmap_t *b, const char *file, int quality);  // 86
    int (*OV_RefreshBitmap)(struct ov_bitmap_t *b);                 // 87
    void (*OV_SetBitmapCacheMode)(struct ov_bitmap_t *b, int mode); // 88
    struct ov_bitmap_t *(*OV_CreateBitmap)(const char *name, int w, int h, int type);  // 89
    void (*OV_SetBitmapFrame)(struct ov_bitmap_t *b, int frame);    // 90
    // 91-101 render and text state
    void (*OV_ClearScreen)(float r, float g, float b);              // 91
    int (*OV_SetScissorRect)(int x, int y, int w, int h);           // 92: 0 when no renderer is ready
    void (*OV_DisableScissorRect)(void);                            // 93
    int (*OV_SetRenderTarget)(struct ov_bitmap_t *b);               // 94: null = the screen
    void (*OV_SetBlend)(int mode);                                  // 95
    void (*OV_SetPixelFilter)(int filter);                          // 96
    void (*OV_SetColor)(float r, float g, float b);                 // 97
    void (*OV_SetAlpha)(float a);                                   // 98
    void (*OV_SetTextAlign)(int align);                             // 99
    void (*OV_SetTextboxWidth)(int width);                          // 100
    void (*OV_SetTextTransform)(float scale_x, float scale_y, float angle);  // 101: angle in radians
    // 102-113 drawing
    void (*OV_DrawBitmap)(struct ov_bitmap_t *b, float x, float y); // 102
    void (*OV_DrawBitmapRS)(struct ov_bitmap_t *b, float x, float y, float rotation, float scale);  // 103
    void (*OV_DrawBitmapLine)(struct ov_bitmap_t *b, vec2_t *a, vec2_t *z, float w0, float w1, color_t *c0, color_t *c1);  // 104
    void (*OV_DrawSubBitmap)(struct ov_bitmap_t *b, float x, float y, float sx, float sy, float sw, float sh);  // 105
    float (*OV_DrawTextf)(struct ov_font_t *f, float x, float y, const char *fmt, ...);  // 106: the widest line
    void (*OV_DrawRect)(float x, float y, float w, float h);        // 107
    void (*OV_DrawLine)(float x0, float y0, float x1, float y1);    // 108
    void (*OV_DrawBitmap4V)(struct ov_bitmap_t *b, ov_vertex_t *v); // 109
    void (*OV_BeginBatch)(struct ov_bitmap_t *b);                   // 110
    void (*OV_BatchDrawQuad)(struct ov_bitmap_t *b, ov_vertex_t *v);  // 111
    void (*OV_EndBatch)(void);                                      // 112
    void (*OV_DrawTriangles)(struct ov_bitmap_t *b, ov_vertex3d_t *v, int nverts, const uint16_t *indices, int nindices);  // 113
    // 114-116 text measuring
    void (*OV_GetTextSizef)(struct ov_font_t *f, float *w, float *h, const char *fmt, ...);  // 114
    float (*OV_GetTextWidthf)(struct ov_font_t *f, const char *fmt, ...);   // 115
    float (*OV_GetTextHeightf)(struct ov_font_t *f, const char *fmt, ...);  // 116
    // 117-123 depth and render states
    void (*OV_SetDepthRange)(float near_z, float plane_z, float far_z);  // 117
    void (*OV_SetDepthDefault)(float z);                            // 118
    float (*OV_GetDepthDefault)(void);                              // 119
    void (*OV_ClearDepth)(float z);                                 // 120
    void (*OV_SetRenderStateb)(ov_render_state_e s, bool v);        // 121
    void (*OV_SetRenderStatef)(ov_render_state_e s, float v);       // 122
    void (*OV_SetRenderStatei)(ov_render_state_e s, int v);         // 123
    // 124 the extension table (35 slots: 0-4 and 6-10 filled, see OV_EXT_* below)
    void **ext;
} orvex_t;

#define OV_EXT_SLOTS 35

// Extension slots past the first five (the sixth, ext[5], stays null).
// 6: float (*)(struct ov_sound_t *s): the length in seconds of the sound's own data
//    (no padding or silent tail), read only; 0 when unknown (null or unloaded sound,
//    a file whose length is not known before playing, the null sound implementation).
#define OV_EXT_GET_SOUND_LENGTH 6
typedef float (*ov_get_sound_length_fn)(struct ov_sound_t *s);
// 7: int (*)(const char *name, const void *data, size_t size): writes the bytes as the
//    whole new content of the file behind a static name ("user://profiles/1.xml"),
//    crash-safely: into a sibling named with ".tmp" appended, made afresh (whatever a
//    crashed write left there is removed first, and a link there is never followed:
//    the bytes land in the sibling itself), every write checked, flushed and synced to
//    the disk, renamed over the file (which need not exist yet) and the folder synced.
//    After a crash or kill at any moment the file is the old one or the new one, whole.
//    Replies OV_WRITE_DONE; OV_WRITE_NOT_OPENED when the sibling could not be made,
//    OV_WRITE_FAILED when a later step failed: the file untouched, no sibling left, a
//    log line and the reason in "LastFileError". One writer per file at a time; any
//    thread.
#define OV_EXT_WRITE_FILE_REPLACING 7
typedef int (*ov_write_file_replacing_fn)(const char *name, const void *data, size_t size);
enum { OV_WRITE_FAILED = 0, OV_WRITE_DONE = 1, OV_WRITE_NOT_OPENED = 2 };
// 8: void (*)(int (*check)(const char *name)): installs the application's registry of
//    the paths it keeps in the player's folder (null removes it). From then on every
//    "user://" name the engine opens by its static name, writes through
//    OV_EXT_WRITE_FILE_REPLACING or "ReplaceFile", deletes, clears ("ClearLeftover"),
//    lists ("ListPlayerFolder") or makes as a folder is passed to check first (a folder
//    with its final '/': "user://profiles/", answered 1 when a registered name lies in
//    it). A name check answers 0 for is logged at error level as "'%s' is not a
//    registered player file (%s).\n" (the name and what was done) when it is read, and
//    refused, logged as "'%s' is not a registered player file (%s): refused.\n", for
//    every other operation. Before the check, whatever the check, a name with a ".",
//    ".." or empty part, an absolute one, or one that does not convert is refused and
//    logged at error level as "Refused the name '%s' in the player's folder (%s): %s.\n"
//    (player-names.h). Lookups of relative names along the search paths are not checked:
//    they read, and are the program's data wherever it stands. A new run (the engine's
//    file openers made again) starts without a check.
#define OV_EXT_SET_PLAYER_PATH_CHECK 8
typedef int (*ov_player_path_check_fn)(const char *name);
typedef void (*ov_set_player_path_check_fn)(ov_player_path_check_fn check);
// 9: int (*)(int key): the chord of a key that is down now: the modifiers (OV_MOD_*) held
//    when it went down, with those pressed while it is held; -1 when the key is not down.
//    A keyboard key (a character 1 to 255, or a named key) is down while it is held, and
//    a tap that went down and up between two frames stays down until the next frame's
//    update has run; it is up from
//    its release once a frame has seen it held. Any other key has the chord 0 while its
//    key state's held bit is set. Main thread.
#define OV_EXT_KEY_CHORD 9
typedef int (*ov_key_chord_fn)(int key);
// 10: int (*)(const char *name, const void *data, size_t size, char *why, size_t why_size):
//    judges a whole file's bytes by its own structure, with the walker the engine's decoder
//    of its kind runs before decoding (the kind by the name's ending, in any case: ".png";
//    ".jpg" and ".jpeg"; ".wav"), so that a file it answers 1 for is one the decoder takes
//    that far, and one it answers 0 for, the decoder refuses: 0 with the reason in why,
//    in words without a period ("its PNG data ends before its end chunk"); -1 for a name
//    of no such kind. Pure: any thread.
#define OV_EXT_FILE_STRUCTURE 10
typedef int (*ov_file_structure_fn)(const char *name, const void *data, size_t size, char *why, size_t why_size);

// Extension commands (slot 22, OV_CallExtension): replies are borrowed texts, null
// means "not available here" or "failed"; a caller copies what it keeps.
//
// "ReplaceFile", arg = a file name in any form the engine's files accept for writing
//   ("user://profiles.xml", "res://data/x.bms"): replaces that file crash-safely by its
//   sibling named with ".tmp" appended ("user://profiles.xml.tmp"), which the caller
//   has already written whole and closed (checking every write and OV_CloseFile).
//   The sibling is flushed to the disk, renamed over the file (which need not exist
//   yet) and the directory synced; after a crash or kill at any moment the file is
//   either the old one or the new one, whole. Reply "OK"; or null, with a log line
//   naming the file and the reason, the file untouched and the sibling removed (a
//   missing sibling, a relative or "http://" name, a failed flush or rename). One
//   writer per file at a time; any thread.
// "LastFileError", no arg: why the calling thread's last failed file operation failed
//   (an open, write, flush, close, "ReplaceFile" or delete), as the system words it
//   ("No space left on device", "Read-only file system"); null when none failed since
//   the thread's last OV_OpenFile (or write of OV_EXT_WRITE_FILE_REPLACING). Any
//   thread; each thread has its own. A read that stops short on an error of the disk
//   is such a failure too.
//   With arg "Said": "1" when the engine said the failure in the log itself (a program
//   file refused for its size, said once for that file at that size), null otherwise:
//   a reader that fails for it does not say it again.
//   With arg "Kind": the same failure as a word to test instead of a text to show:
//   "Missing" when nothing is at the name (nor at a folder of its path), "NotAFile"
//   when something other than a regular file stands in the way (a folder, a named
//   pipe, a device, a socket, or a link in the player's folder, where links are never
//   followed), "Other" for any other reason (no permission, a full disk...).
//   For a "NotAFile" failure the text names the path and the kind ("'user://x.tmp' is
//   a folder, not a file"), and with arg "InTheWay" the reply is the static name of
//   what stands in the way ("user://profiles/index.xml.tmp" when a write's sibling is
//   blocked: it need not be the file asked for) and with arg "InTheWayKind" its kind in
//   words ("a named pipe"), with arg "InTheWayWords" the same but a link told with what
//   it leads to ("a link to a folder", "a link that leads nowhere"); all null for any
//   other failure.
//   A failure that stopped at a folder of the path keeps its "Kind" ("Other"), and its
//   text names that part: "'user://afile' is a file, not a folder" for
//   a file where a folder should be, "'user://user' cannot be searched (Permission
//   denied)" for a folder that refuses to be searched. "InTheWay" and "InTheWayKind"
//   name such a file too ("a file"); with arg "Unsearchable" the reply is the static
//   name of such a folder (null for any other failure).
//   With arg "Errno": the same failure as the system's error number, in decimal.
// "FileKind", arg = a static name: what stands there, asked of the file system without
//   opening it (in the player's folder a link is not followed): "nothing", "a file",
//   "a folder", "a named pipe", "a device", "a socket", "a link", or null when the
//   name is no static one or the path cannot be asked (the reason in "LastFileError";
//   an answer leaves the thread's "LastFileError" as it was). Any thread.
// "WhatStands", arg = a static name: the same as "FileKind", but a link told with what
//   it leads to ("a link to a folder", "a link to a file", "a link that leads
//   nowhere"), for the words said to the player. Any thread.
//   The way to ask whether a file exists: no code opens a file to learn that.
// "LinkLeadsTo", arg = a static name: when a link stands there, what it leads to now, in
//   the words of "FileKind" ("nothing" for a link that leads nowhere); null when no link
//   stands there or it cannot be asked. Nothing is opened; the thread's "LastFileError"
//   is left as it was. Any thread.
// "FileIdentity", arg = a name in any form the engine's files accept for reading: which
//   file a read of it finds and what stands there now, as one text that changes when
//   the file is replaced, written or cut: its static name, a tab and its size, then
//   (when the file system can be asked, not for a file in a package) a tab, its device
//   and inode, a tab, its modification time and a tab, its change time. "nothing" when
//   no file is found at the name; null when what is there cannot be asked. Any thread;
//   the thread's "LastFileError" is left as it was.
// "ClearLeftover", arg = a static "user://" name of a write's leftover (a sibling a
//   cut write left, player-names.h): removes a regular file there, never opening it.
//   Anything else (a folder, a link, a named pipe, ...) is not a write's and stays.
//   Reply "OK" when nothing is there now, or null with the reason in "LastFileError"
//   ("NotAFile" naming what stands there).
// "ListPlayerFolder", arg = a static "user://" folder name ("user://logs"): the names
//   of the entries in it, each followed by a line feed, in no order ("" for an empty
//   folder); null when it cannot be listed (the reason in "LastFileError").
// "PlayerFolderProblem", no arg: why the player's folder (user://) could not be opened
//   at the start, naming what stands there ("'./data' is a link to '/x', which cannot
//   be opened (No such file or directory)"); "" when it was opened. Nothing of the
//   player's is read or saved in a run whose folder did not open. Any thread.
// "ShutdownSignal", no arg: the signal that asked the run to end from outside ("SIGTERM",
//   "SIGINT" or "SIGHUP"); null when none came. Any thread.
// "SetExitStatus", arg = a whole number from -128 to 255 in decimal ("1"): the status
//   the program ends with when its main loop is over (a shutdown signalled after it);
//   0 unless set. Reply "OK"; null, nothing set, for any other arg.

// The global interface pointer, set at the first step of pre-initialisation.
extern orvex_t *ov;

// Provided by the application: its one record, or null when there is none.
extern "C" ov_prog_t *OV_GetInterface(void);

#endif
