// Extension slot OV_EXT_FILE_STRUCTURE: a file's bytes judged by the walker its loader
// runs (the pictures' and fonts' in gfx/, the WAV reader's and the music decoder's
// judgement of an MP3 in audio/, reached through
// their services' tables), so that the application's check of the program's files and
// the loaders refuse the same files.
#include "core/service-calls.h"
#include "core/services.h"

int OVE_FileStructure(const char *name, const void *data, size_t size, char *why, size_t why_size)
{
    if (why && why_size)
        why[0] = 0;
    if (!name)
        return -1;
    const int graphics = ov_gfx_calls.StructureDamage(name, data, size, why, why_size);
    if (graphics >= 0)
        return graphics;
    const int sound = ov_sound_calls.StructureDamage(name, data, size, why, why_size);
    return sound >= 0 ? sound : ov_sound_calls.MusicStructureDamage(name, data, size, why, why_size);
}
