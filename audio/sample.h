// ovSample: the data of one cached sound for the QNX sound implementation: 16-bit PCM
// from a RIFF/WAVE file (its "fmt " and "data" chunks wherever they stand among others;
// what cannot be played is refused), padded with 8 leading zero bytes and a
// 0.15-second silent tail, or for an MP3 only the file name (the media renderer plays
// it). A generated sample of zeros is the silence that keeps one channel running.
#ifndef OV_AUDIO_SAMPLE_H
#define OV_AUDIO_SAMPLE_H

#include <stddef.h>
#include <stdint.h>

struct ov_sound_t;

enum { OV_SAMPLE_NONE = 0, OV_SAMPLE_WAV = 1, OV_SAMPLE_MP3 = 2 };

// A WAV file's header fields as read (little-endian, unsigned): the RIFF header, the
// first 16 bytes of its "fmt " chunk, its "data" chunk's header, and where its samples
// begin in the file.
struct ovWaveHeader {
    uint32_t riff_id, riff_size, wave_id, fmt_id;
    uint32_t fmt_size;
    uint16_t format_tag, channels;
    uint32_t sample_rate, byte_rate;
    uint16_t block_align, bits_per_sample;
    uint32_t data_id, data_size;
    uint64_t data_offset;
};

class ovSample {
public:
    ovSample() = default;
    ~ovSample() { Free(); }
    ovSample(const ovSample &) = delete;
    ovSample &operator=(const ovSample &) = delete;

    // The one walker of a WAV file's chunks, for the loader and for the start's check of
    // the program's files alike: reads the header fields of a whole file in memory and
    // answers whether it can be played, or false with the reason in why (in words, no
    // period; what cannot be played says how to save it so that it can).
    static bool ReadWavLayout(ovWaveHeader *header, const uint8_t *data, size_t length, char *why, size_t why_size);
    // ReadWavLayout with the reason logged, naming the file (null: "(in memory)"); a
    // missing or short buffer fails without a word (the file reader tells of a short file).
    static bool LoadWavHeader(ovWaveHeader *header, const uint8_t *data, size_t length, const char *name = nullptr);
    // Fills the sample from a whole WAV file in memory; unchanged on failure.
    bool LoadWavFromMemory(const uint8_t *data, size_t length);
    // Reads a whole engine file and loads it as WAV; false when it does not open or load.
    bool LoadWavFromFile(const char *name);
    // Reads a whole MP3 file and judges it by the music decoder; false, said with the
    // decoder's reason, when the decoder refuses it (a file that is not there is left
    // to the music player, which says so; one refused at its open is refused, the open
    // said why).
    static bool LoadMp3FromFile(const char *name);
    // Loads by the name's ending: "mp3" reads it whole and keeps its name when the music
    // decoder takes it, "wav" reads it; each fails with its reason said, other endings
    // are refused.
    bool Load(const char *name);
    // A mono 16-bit sample of zeros of at least size bytes plus a 0.15-second tail.
    void GenerateSilence(int size, int rate);
    // Scales every 16-bit value by factor, truncating toward zero.
    void RescaleVolume(float factor);
    // Frees the buffer and the file name.
    void Free();

private:
    // LoadWavFromMemory telling of a refusal with the file's name.
    bool LoadWav(const uint8_t *data, size_t length, const char *name);

public:
    int type = OV_SAMPLE_NONE;
    ov_sound_t *sound = nullptr;
    char *file_name = nullptr;
    int channels = 0;
    int bits = 0;
    int rate = 0;
    int sample_count = 0;
    uint8_t *buffer = nullptr;
    int size = 0;
    float seconds = 0.0f;  // length of the file's own data (a WAV's), 0 when unknown
};

// The sound service's walker of a program file (core/service-calls.h): a ".wav" file's
// bytes judged by ReadWavLayout (1 taken, 0 refused with the reason in why), -1 for
// another name.
int OVI_SoundStructureDamage(const char *name, const void *data, size_t size, char *why, size_t why_size);
// The music decoder's judgement of an MP3's bytes (ovdev::mmr_track_damage), the one its
// track gets before it plays and its load runs: 1 when taken, 0 with the decoder's reason,
// -1 for a name not ending in ".mp3".
int OVI_MusicStructureDamage(const char *name, const void *data, size_t size, char *why, size_t why_size);

// How many sample files this thread has failed to load, each failure said in the log
// with its file and reason (not found, refused and why, unreadable): a loader of a sound
// compares the count before and after, so that what was said is not said again.
int OVI_SampleFailuresSaid(void);

// Limits beyond which a WAV file is refused.
enum {
    OV_SAMPLE_MIN_RATE = 4000,
    OV_SAMPLE_MAX_RATE = 96000,
    OV_SAMPLE_MAX_DATA = 64 * 1024 * 1024,
    // The most bytes of a file beside its samples (its header and other chunks).
    OV_SAMPLE_MAX_AROUND_DATA = 1024 * 1024,
};

#endif
