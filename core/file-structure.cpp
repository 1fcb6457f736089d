// Extension slot OV_EXT_FILE_STRUCTURE: a file's bytes judged by the walker its decoder
// runs (the images' in gfx/, the WAV reader's in audio/), so that the application's
// check of the program's files and the decoders refuse the same files.
#include "core/services.h"

int OVE_FileStructure(const char *name, const void *data, size_t size, char *why, size_t why_size)
{
    if (why && why_size)
        why[0] = 0;
    if (!name)
        return -1;
    const int image = OVI_ImageStructureDamage(name, data, size, why, why_size);
    return image >= 0 ? image : OVI_SoundStructureDamage(name, data, size, why, why_size);
}
