// The engine's sound record and the calls between the audio sources: the cache of 256
// named, reference-counted sounds, loading through the current implementation, and
// the seams the engine's lifecycle uses (release at exit, re-initialisation).
#ifndef OV_AUDIO_SOUND_H
#define OV_AUDIO_SOUND_H

#include "orvex.h"
#include "ovrecords.h"

#include <stdint.h>

enum {
    OV_MAX_SOUNDS = 256,
    OV_SOUND_MAX_REFS = 4096,
    // Cache modes.
    OV_SOUND_NOT_LOADED = 0,
    OV_SOUND_LOAD = 4,     // any mode with this bit loads the data now
    OV_SOUND_LOOKUP = 16,  // OV_GetSoundEx only: look up, never create or count
    // Flags.
    OV_SOUND_GOT = 1,      // OV_GetSoundEx has counted its one reference
    OV_SOUND_LOADED = 2,   // the implementation took the record's data: it can be played
};

// Loads the record's data through the current implementation, trying ".wav", ".ogg"
// and ".mp3" after a name without extension; true when one was accepted, and the record
// is marked OV_SOUND_LOADED (cleared on failure). *failure_said, when asked, tells
// whether a failure was said already by the loader (a sample file not found, refused
// with its reason or unreadable), so that the caller does not say it again.
bool OVI_LoadSound(ov_sound_t *sound, bool *failure_said = nullptr);
// The record at a cache index below the high-water mark (null past it); for the
// engine's own passes over the cache and for tests.
ov_sound_t *OVI_GetSoundRecord(int index);
// Records in use or free below the high-water mark.
int OVI_GetSoundCount(void);
// Releases the sounds still held at exit, after one log line that sums up the sounds
// started and skipped in the run (OVI_LogSoundCounts).
void OVI_ReleaseSoundsAtExit(void);
// What became of one start of a sound.
enum ovSoundStart {
    OV_SOUND_STARTED,      // passed on to the implementation
    OV_SOUND_SKIPPED,      // refused by the 50 ms restart rule
    OV_SOUND_NOT_PLAYED,   // the record holds no data (its file refused or not found, as said
                           // when it was loaded, or the record hibernated): nothing to start
};
// Counts one start of a sound. Any thread.
void OVI_CountSoundStart(ovSoundStart what);
// Logs the run's sound starts in one line: how many were started, skipped and not
// played, and the sounds in the cache started most ("Sounds: 9213 started, 41 skipped
// (started again within 50 ms), 25 not played (no sound loaded); the most started:
// 'sfx/shot' 3120, ..."; the part not played only when there was one). Nothing when none
// was asked for.
void OVI_LogSoundCounts(void);
// Forgets the run's counts (a new start).
void OVI_ResetSoundCounts(void);

#endif
