// WAV reading, silence generation and volume rescaling of ovSample.
#include "audio/sample.h"

#include "core/ov_state.h"
#include "core/refused-files.h"
#include "core/services.h"
#include "nbytes.h"
#include "nnumber.h"
#include "nstring.h"
#include "platform/mmrenderer.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

thread_local int t_failures_said = 0;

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

namespace {

// The sub-format of an extensible "fmt " chunk that holds PCM samples.
const uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
const uint16_t kFormatPcm = 1, kFormatExtensible = 0xFFFE;

// What a sound that cannot be played is refused with: how to make one that can.
const char kSaveAsPcm[] = "save it as 16-bit PCM, mono or stereo, at 4000 to 96000 Hz";

// Whether a "fmt " chunk of `length` bytes at `body` holds PCM samples: format 1, or the
// extensible format whose sub-format is PCM.
bool FormatIsPcm(const uint8_t *body, uint32_t length)
{
    const uint16_t tag = Le16(body);
    if (tag == kFormatPcm)
        return true;
    return tag == kFormatExtensible && length >= 40 && Le16(body + 16) >= 22 &&
           memcmp(body + 24, kPcmSubFormat, sizeof kPcmSubFormat) == 0;
}

// Whether a WAV file of `size` bytes is within what the loader reads: its samples' most and
// the allowance beside them (the loader refuses a larger file before reading it).
bool WavFileSizeAllowed(uint64_t size, char *why, size_t why_size)
{
    const uint64_t most = (uint64_t)OV_SAMPLE_MAX_DATA + OV_SAMPLE_MAX_AROUND_DATA;
    if (size <= most)
        return true;
    return Refuse(why, why_size,
                  "it is %llu bytes, more than the %llu a sound file may be (%u bytes of samples and %u beside "
                  "them): take out its other chunks (a tag, a picture) or save it shorter",
                  (unsigned long long)size, (unsigned long long)most, (unsigned)OV_SAMPLE_MAX_DATA,
                  (unsigned)OV_SAMPLE_MAX_AROUND_DATA);
}

}  // namespace

// The chunks of a RIFF/WAVE file, from byte 12 to the file's end: each an id, a length,
// its bytes and a pad byte after an odd length (which the last chunk may leave out). One
// "fmt " chunk (16 bytes or more: PCM, or extensible with the PCM sub-format) and one
// "data" chunk after it are read wherever they stand; every other chunk (LIST, fact, JUNK,
// cue...) is passed over. The RIFF size is not read (writers leave it wrong or
// unknown); the chunks must fill the file.
bool ovSample::ReadWavLayout(ovWaveHeader *h, const uint8_t *data, size_t size, char *why, size_t why_size)
{
    if (!data || size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
        return Refuse(why, why_size, "it is not a WAV sound");
    if (!WavFileSizeAllowed(size, why, why_size))
        return false;
    memset(h, 0, sizeof *h);
    h->riff_id = Le32(data);
    h->riff_size = Le32(data + 4);
    h->wave_id = Le32(data + 8);
    uint64_t fmt_at = 0, data_at = 0;
    char id[5];
    for (uint64_t at = 12; at < size;) {
        if (size - at < 8)
            return Refuse(why, why_size, "it ends inside a WAV chunk's header at byte %llu (%llu bytes left)",
                          (unsigned long long)at, (unsigned long long)(size - at));
        ChunkId(data + at, id);
        const uint32_t length = Le32(data + at + 4);
        const uint64_t left = size - at - 8;
        const bool is_fmt = memcmp(data + at, "fmt ", 4) == 0, is_data = memcmp(data + at, "data", 4) == 0;
        if ((is_fmt && fmt_at) || (is_data && data_at))
            return Refuse(why, why_size, "it has a second '%s' chunk, at byte %llu", id, (unsigned long long)at);
        if (is_fmt) {
            fmt_at = at;
            h->fmt_id = Le32(data + at);
            h->fmt_size = length;
        }
        if (is_data) {
            if (!fmt_at)
                return Refuse(why, why_size, "its 'data' chunk at byte %llu comes before any 'fmt ' chunk",
                              (unsigned long long)at);
            data_at = at;
            h->data_id = Le32(data + at);
            h->data_size = length;
            h->data_offset = at + 8;
            if ((uint64_t)length > left)
                return Refuse(why, why_size, "Sample file size doesn't match header (%llu bytes vs %u bytes)",
                              (unsigned long long)left, (unsigned)length);
        }
        if ((uint64_t)length > left)
            return Refuse(why, why_size, "its WAV chunk '%s' at byte %llu declares %u bytes but only %llu are left", id,
                          (unsigned long long)at, (unsigned)length, (unsigned long long)left);
        at += 8 + (uint64_t)length;
        if ((length & 1) && at < size)
            at++;
    }
    if (!fmt_at)
        return Refuse(why, why_size, "it has no 'fmt ' chunk");
    if (!data_at)
        return Refuse(why, why_size, "it has no 'data' chunk");
    const uint8_t *fmt = data + fmt_at + 8;
    if (h->fmt_size < 16)
        return Refuse(why, why_size, "Unsupported or BAD sample format: its 'fmt ' chunk is %u bytes, fewer than 16",
                      (unsigned)h->fmt_size);
    h->format_tag = Le16(fmt);
    h->channels = Le16(fmt + 2);
    h->sample_rate = Le32(fmt + 4);
    h->byte_rate = Le32(fmt + 8);
    h->block_align = Le16(fmt + 12);
    h->bits_per_sample = Le16(fmt + 14);
    if (!FormatIsPcm(fmt, h->fmt_size))
        return Refuse(why, why_size, "Unsupported sample format (format %u), not PCM: %s", (unsigned)h->format_tag,
                      kSaveAsPcm);
    if (h->channels != 1 && h->channels != 2)
        return Refuse(why, why_size, "Unsupported or BAD sample format (%u channels): %s", (unsigned)h->channels,
                      kSaveAsPcm);
    if (h->data_size < 32)
        return Refuse(why, why_size, "Sample file size too small. Must be at least 16 samples");
    // Only 16-bit samples can be written to a channel, and the rate and tail are
    // computed from the bytes per sample, so other sizes are refused here.
    if (h->bits_per_sample != 16)
        return Refuse(why, why_size, "Unsupported sample format (%u bits per sample): %s", (unsigned)h->bits_per_sample,
                      kSaveAsPcm);
    const uint64_t rate = (uint64_t)h->byte_rate / 2 / h->channels;
    if (rate < OV_SAMPLE_MIN_RATE || rate > OV_SAMPLE_MAX_RATE)
        return Refuse(why, why_size, "Unsupported sample rate (%llu Hz): %s", (unsigned long long)rate, kSaveAsPcm);
    if (h->data_size > OV_SAMPLE_MAX_DATA)
        return Refuse(why, why_size, "Sample data too large (%u bytes): at most %u bytes; save it shorter",
                      (unsigned)h->data_size, (unsigned)OV_SAMPLE_MAX_DATA);
    return true;
}

bool ovSample::LoadWavHeader(ovWaveHeader *h, const uint8_t *data, size_t size, const char *name)
{
    // A missing or short buffer (shorter than the least header) is no file at all: the
    // file reader says so for a file.
    if (!data || size < 44)
        return false;
    char why[256];
    if (ReadWavLayout(h, data, size, why, sizeof why))
        return true;
    OV_PrintDebugf(OV_WARNING, "Sample file '%s' refused: %s.\n", name ? name : "(in memory)", why);
    if (name)
        OVI_TellRefusedFile("sound", name, why);
    return false;
}

int OVI_SampleFailuresSaid(void)
{
    return t_failures_said;
}

int OVI_SoundStructureDamage(const char *name, const void *data, size_t size, char *why, size_t why_size)
{
    if (!name || !nStringEndsWithIncaseSensitive(name, ".wav"))
        return -1;
    ovWaveHeader header;
    return ovSample::ReadWavLayout(&header, (const uint8_t *)data, size, why, why_size) ? 1 : 0;
}

int OVI_MusicStructureDamage(const char *name, const void *data, size_t size, char *why, size_t why_size)
{
    if (!name || !nStringEndsWithIncaseSensitive(name, ".mp3"))
        return -1;
    std::string damage;
    if (!ovdev::mmr_track_damage(data, size, &damage))
        return 1;
    if (why && why_size)
        snprintf(why, why_size, "%s", damage.c_str());
    return 0;
}

bool ovSample::LoadMp3FromFile(const char *name)
{
    ov_file_t *f = ov->OV_OpenFile(name, "rb");
    if (!f) {
        // Not there (no music package on the search paths): its player says the track is
        // not played. Refused at the open (another size than the list gives): the open
        // said why.
        const char *kind = ov->OV_CallExtension("LastFileError", "Kind");
        return kind && strcmp(kind, "Missing") == 0;
    }
    ov->OV_fseek(f, 0, SEEK_END);  // the file's size, then back to its start
    const long length = ov->OV_ftell(f);
    ov->OV_fseek(f, 0, SEEK_SET);
    std::string why;
    std::string bytes(length > 0 ? (size_t)length : 0, '\0');
    if (length <= 0)
        why = "it is empty";
    else if (ov->OV_ReadFile(&bytes[0], (unsigned)length, f) != (unsigned)length)
        why = "it cannot be read whole";
    else
        ovdev::mmr_track_damage(bytes.data(), bytes.size(), &why);
    ov->OV_CloseFile(f);
    if (why.empty())
        return true;
    OV_PrintDebugf(OV_WARNING, "Music file '%s' refused: %s.\n", name, why.c_str());
    OVI_TellRefusedFile("music", name, why.c_str());
    return false;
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
    memcpy(block + 8, data + h.data_offset, h.data_size);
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
    char why[256];
    if (length < 44) {
        OV_PrintDebugf(OV_WARNING, "Sample file '%s' has an unusable size (%ld bytes).\n", name, length);
    } else if (!WavFileSizeAllowed((uint64_t)length, why, sizeof why)) {
        // Refused unread, in the words the start's check uses.
        OV_PrintDebugf(OV_WARNING, "Sample file '%s' refused: %s.\n", name, why);
        OVI_TellRefusedFile("sound", name, why);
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
        if (LoadMp3FromFile(name))
            return true;
        t_failures_said++;  // every refusal of LoadMp3FromFile is said, with its reason
        return false;
    }
    if (nStringEndsWithIncaseSensitive(name, "wav")) {
        type = OV_SAMPLE_WAV;
        file_name = nStringDuplicate(name);
        if (LoadWavFromFile(name))
            return true;
        t_failures_said++;  // every failure of LoadWavFromFile is said, with its reason
        return false;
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
