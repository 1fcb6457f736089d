// WAV reading, silence generation and volume rescaling of ovSample.
#include "audio/sample.h"

#include "core/ov_state.h"
#include "core/services.h"
#include "nbytes.h"
#include "nnumber.h"
#include "nstring.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

bool Refuse(char *why, size_t why_size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));

bool Refuse(char *why, size_t why_size, const char *fmt, ...)
{
    if (why && why_size) {
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(why, why_size, fmt, ap);
        va_end(ap);
    }
    return false;
}

// A chunk's four-letter id as text ('?' for bytes that are not printable).
void ChunkId(const uint8_t *p, char out[5])
{
    for (int i = 0; i < 4; i++)
        out[i] = p[i] >= 0x20 && p[i] < 0x7f ? (char)p[i] : '?';
    out[4] = 0;
}

}  // namespace

// The canonical layout and nothing else: RIFF, WAVE, a 16-byte "fmt " chunk at byte 12 and
// the "data" chunk at byte 36, so that the samples begin at byte 44; a RIFF size that is the
// rest of the file, and chunks after the data (a LIST, a pad byte after odd data) that fill
// it. A file written another way (a chunk between "fmt " and "data", an extensible format)
// is refused for that, never read from byte 44 as if its first chunk were the sound.
bool ovSample::ReadWavLayout(ovWaveHeader *h, const uint8_t *data, size_t size, char *why, size_t why_size)
{
    if (!data || size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
        return Refuse(why, why_size, "it is not a WAV sound");
    if (size < 44)
        return Refuse(why, why_size, "it ends inside its 44-byte header (%zu bytes)", size);
    h->riff_id = Le32(data);
    h->riff_size = Le32(data + 4);
    h->wave_id = Le32(data + 8);
    h->fmt_id = Le32(data + 12);
    h->fmt_size = Le32(data + 16);
    h->format_tag = Le16(data + 20);
    h->channels = Le16(data + 22);
    h->sample_rate = Le32(data + 24);
    h->byte_rate = Le32(data + 28);
    h->block_align = Le16(data + 32);
    h->bits_per_sample = Le16(data + 34);
    h->data_id = Le32(data + 36);
    h->data_size = Le32(data + 40);

    char id[5];
    if (memcmp(data + 12, "fmt ", 4) != 0) {
        ChunkId(data + 12, id);
        return Refuse(why, why_size, "its chunk at byte 12 is '%s', not 'fmt ': only the canonical layout is read", id);
    }
    if (h->fmt_size != 16)
        return Refuse(why, why_size, "Unsupported or BAD sample format: its 'fmt ' chunk is %u bytes, not the canonical 16",
                      (unsigned)h->fmt_size);
    if (h->channels != 1 && h->channels != 2)
        return Refuse(why, why_size, "Unsupported or BAD sample format (%d channels)", (int)h->channels);
    if (memcmp(data + 36, "data", 4) != 0) {
        ChunkId(data + 36, id);
        return Refuse(why, why_size,
                      "its chunk at byte 36 is '%s', not 'data': only the canonical layout, its samples from byte 44, "
                      "is read",
                      id);
    }
    const uint64_t available = (uint64_t)size - 44;
    if ((uint64_t)h->data_size > available)
        return Refuse(why, why_size, "Sample file size doesn't match header (%llu bytes vs %u bytes)",
                      (unsigned long long)available, (unsigned)h->data_size);
    if ((uint64_t)h->riff_size != (uint64_t)size - 8)
        return Refuse(why, why_size, "its RIFF size is %u bytes, not the %zu it holds", (unsigned)h->riff_size,
                      size - 8);
    // Each chunk after the data: its id, its length, its bytes and a pad byte after an odd
    // length (which the last chunk may leave out).
    for (uint64_t at = 36; at < size;) {
        if (size - at < 8)
            return Refuse(why, why_size, "it ends inside a WAV chunk's header at byte %llu", (unsigned long long)at);
        const uint32_t length = Le32(data + at + 4);
        if (length > size - at - 8)
            return Refuse(why, why_size, "its WAV chunk at byte %llu runs past its end", (unsigned long long)at);
        at += 8 + (uint64_t)length;
        if ((length & 1) && at < size)
            at++;
    }
    if (h->data_size < 32)
        return Refuse(why, why_size, "Sample file size too small. Must be at least 16 samples");
    // Only 16-bit samples can be written to a channel, and the rate and tail are
    // computed from the bytes per sample, so other sizes are refused here.
    if (h->bits_per_sample != 16)
        return Refuse(why, why_size, "Unsupported sample format (%d bits per sample): only 16-bit samples play",
                      (int)h->bits_per_sample);
    const uint64_t rate = (uint64_t)h->byte_rate / 2 / h->channels;
    if (rate < OV_SAMPLE_MIN_RATE || rate > OV_SAMPLE_MAX_RATE)
        return Refuse(why, why_size, "Unsupported sample rate (%llu Hz): must be %d to %d Hz", (unsigned long long)rate,
                      OV_SAMPLE_MIN_RATE, OV_SAMPLE_MAX_RATE);
    if (h->data_size > OV_SAMPLE_MAX_DATA)
        return Refuse(why, why_size, "Sample data too large (%u bytes): at most %d bytes", (unsigned)h->data_size,
                      OV_SAMPLE_MAX_DATA);
    return true;
}

bool ovSample::LoadWavHeader(ovWaveHeader *h, const uint8_t *data, size_t size, const char *name)
{
    // A missing or short buffer is no file at all: the file reader says so for a file.
    if (!data || size < 44)
        return false;
    char why[256];
    if (ReadWavLayout(h, data, size, why, sizeof why))
        return true;
    OV_PrintDebugf(OV_WARNING, "Sample file '%s' refused: %s.\n", name ? name : "(in memory)", why);
    return false;
}

int OVI_SoundStructureDamage(const char *name, const void *data, size_t size, char *why, size_t why_size)
{
    if (!name || !nStringEndsWithIncaseSensitive(name, ".wav"))
        return -1;
    ovWaveHeader header;
    return ovSample::ReadWavLayout(&header, (const uint8_t *)data, size, why, why_size) ? 1 : 0;
}

bool ovSample::LoadWavFromMemory(const uint8_t *data, size_t length)
{
    return LoadWav(data, length, file_name);
}

bool ovSample::LoadWav(const uint8_t *data, size_t length, const char *name)
{
    ovWaveHeader h;
    if (!LoadWavHeader(&h, data, length, name))
        return false;
    const uint64_t bytes_per_sample = h.bits_per_sample / 8;
    const uint64_t new_rate = (uint64_t)h.byte_rate / bytes_per_sample / h.channels;
    const uint64_t tail = (uint64_t)((float)(bytes_per_sample * new_rate) * 0.15f);
    const uint64_t total = (uint64_t)h.data_size + 8 + tail;
    uint8_t *block = (uint8_t *)malloc((size_t)total);
    if (!block) {
        OV_PrintDebugf(OV_WARNING, "Unable to allocate %llu bytes for a sample.", (unsigned long long)total);
        return false;
    }
    memset(block, 0, 8);
    memcpy(block + 8, data + 44, h.data_size);
    memset(block + 8 + h.data_size, 0, (size_t)tail);

    free(buffer);
    buffer = block;
    bits = h.bits_per_sample;
    channels = h.channels;
    rate = (int)new_rate;
    size = (int)total;
    sample_count = (int)(total / bytes_per_sample);
    seconds = (float)((double)h.data_size / (double)(new_rate * bytes_per_sample * h.channels));
    return true;
}

bool ovSample::LoadWavFromFile(const char *name)
{
    ov_file_t *f = ov->OV_OpenFile(name, "rb");
    if (!f) {
        OV_PrintDebugf(OV_WARNING, "Sample file '%s' not found.\n", name);
        return false;
    }
    bool ok = false;
    ov->OV_fseek(f, 0, SEEK_END);  // the file's size, then back to its start
    const long length = ov->OV_ftell(f);
    ov->OV_fseek(f, 0, SEEK_SET);
    if (length < 44 || length > (long)OV_SAMPLE_MAX_DATA + 44) {
        OV_PrintDebugf(OV_WARNING, "Sample file '%s' has an unusable size (%ld bytes).\n", name, length);
    } else {
        uint8_t *data = (uint8_t *)malloc((size_t)length);
        if (data && ov->OV_ReadFile(data, (unsigned)length, f) == (unsigned)length)
            ok = LoadWav(data, (size_t)length, name);
        else
            OV_PrintDebugf(OV_WARNING, "Unable to read sample file '%s'.\n", name);
        free(data);
    }
    ov->OV_CloseFile(f);
    return ok;
}

bool ovSample::Load(const char *name)
{
    Free();
    type = OV_SAMPLE_NONE;
    // The kind goes by the name's last three characters, in any case; a name of no more
    // than those three is no file of either kind.
    if (nStringLength(name) <= 3)
        return false;
    if (nStringEndsWithIncaseSensitive(name, "mp3")) {
        type = OV_SAMPLE_MP3;
        file_name = nStringDuplicate(name);
        return true;
    }
    if (nStringEndsWithIncaseSensitive(name, "wav")) {
        type = OV_SAMPLE_WAV;
        file_name = nStringDuplicate(name);
        return LoadWavFromFile(name);
    }
    return false;
}

void ovSample::GenerateSilence(int new_size, int new_rate)
{
    free(buffer);
    buffer = nullptr;
    channels = 1;
    bits = 16;
    rate = new_rate;
    size = new_size < 0 ? 0 : new_size;
    const int tail = (int)((float)(new_rate * 2) * 0.15f);
    buffer = (uint8_t *)calloc((size_t)size + (size_t)tail, 1);
    if (tail > size)
        size += tail;
    sample_count = size / 2;
}

// Scales every 16-bit value by factor, each held in the 16-bit range: a factor above 1
// clips a loud sample instead of wrapping it round to the other sign (a factor that is no
// number gives silence, by the one conversion rule).
void ovSample::RescaleVolume(float factor)
{
    if (!buffer)
        return;
    int16_t *values = (int16_t *)buffer;
    for (int i = 0; i < sample_count; i++)
        values[i] = (int16_t)SaturatedInt((double)values[i] * factor, INT16_MIN, INT16_MAX);
}

void ovSample::Free()
{
    free(buffer);
    buffer = nullptr;
    seconds = 0.0f;
    nStringFree(file_name);
    file_name = nullptr;
}
