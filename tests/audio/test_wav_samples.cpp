// WAV samples: a table of files built in code, each loading or refused with its
// message and never crashing; the padded buffer layout; loading by name ending;
// silence and volume rescaling.
#include "tests/audio/audio_fixture.h"
#include "tests/support/address_space_cap.h"

#include <math.h>
#include <string.h>

#include <string>

using namespace audiotest;
using harness::Logged;

namespace {

class WavSamples : public harness::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        StartEngine();
    }
};

struct WavCase {
    const char *what;
    WavFormat format;
    int data_bytes;         // bytes of sample data appended after the header
    bool loads;
    const char *message;    // logged on refusal (null: none)
};

WavFormat Format(uint32_t fmt_size, uint16_t channels, uint16_t bits, uint32_t byte_rate, int64_t data_size)
{
    WavFormat s;
    s.fmt_size = fmt_size;
    s.channels = channels;
    s.bits = bits;
    s.byte_rate = byte_rate;
    s.data_size = data_size;
    return s;
}

TEST_F(WavSamples, FixtureTableLoadsOrRefusesWithItsMessage)
{
    const WavCase cases[] = {
        {"valid mono", Format(16, 1, 16, 0, -1), 32, true, nullptr},
        {"valid stereo", Format(16, 2, 16, 0, -1), 64, true, nullptr},
        {"no data", Format(16, 1, 16, 0, -1), 0, false, "Sample file size too small. Must be at least 16 samples."},
        {"15 samples", Format(16, 1, 16, 0, -1), 30, false, "Sample file size too small. Must be at least 16 samples."},
        {"3 channels", Format(16, 3, 16, 0, -1), 96, false,
         "Unsupported or BAD sample format (3 channels): save it as 16-bit PCM"},
        {"0 channels", Format(16, 0, 16, 44100, -1), 64, false,
         "Unsupported or BAD sample format (0 channels): save it as 16-bit PCM"},
        {"size mismatch", Format(16, 1, 16, 0, 100), 64, false,
         "Sample file size doesn't match header (64 bytes vs 100 bytes)."},
        {"size beyond 2 GB", Format(16, 1, 16, 0, 0xFFFFFFF0ll), 64, false, "Sample file size doesn't match header"},
        {"0 bits", Format(16, 1, 0, 44100, -1), 64, false, "Unsupported sample format (0 bits per sample)"},
        {"4 bits", Format(16, 1, 4, 44100, -1), 64, false, "Unsupported sample format (4 bits per sample)"},
        {"8 bits", Format(16, 1, 8, 22050, -1), 64, false,
         "Unsupported sample format (8 bits per sample): save it as 16-bit PCM"},
        {"huge byte rate", Format(16, 1, 16, 0xFFFFFFFFu, -1), 64, false, "Unsupported sample rate (2147483647 Hz)"},
        {"500 Hz", Format(16, 1, 16, 1000, -1), 64, false, "Unsupported sample rate (500 Hz)"},
    };
    for (const WavCase &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> data = Pcm16(Ramp(c.data_bytes / 2, 100));
        const std::vector<uint8_t> file = MakeWav(c.format, data);
        ovSample sample;
        EXPECT_EQ(sample.LoadWavFromMemory(file.data(), file.size()), c.loads);
        if (c.message) {
            EXPECT_TRUE(Logged(c.message));
        }
        if (!c.loads) {
            EXPECT_EQ(sample.buffer, nullptr) << "a refused file leaves the sample unchanged";
            EXPECT_EQ(sample.channels, 0);
            continue;
        }
        const int bytes_per_sample = c.format.bits / 8;
        const int tail = (int)((float)(bytes_per_sample * 22050) * 0.15f);
        EXPECT_EQ(sample.rate, 22050);
        EXPECT_EQ(sample.channels, c.format.channels);
        EXPECT_EQ(sample.bits, 16);
        EXPECT_EQ(sample.size, c.data_bytes + 8 + tail);
        EXPECT_EQ(sample.sample_count, sample.size / 2);
        ASSERT_NE(sample.buffer, nullptr);
        const std::vector<uint8_t> zeros8(8, 0);
        EXPECT_EQ(memcmp(sample.buffer, zeros8.data(), 8), 0);
        EXPECT_EQ(memcmp(sample.buffer + 8, data.data(), data.size()), 0);
        for (int i = 8 + c.data_bytes; i < sample.size; i++)
            ASSERT_EQ(sample.buffer[i], 0) << "tail byte " << i;
    }
}

TEST_F(WavSamples, ShortOrMissingBuffersFailQuietly)
{
    const std::vector<uint8_t> file = MakeWav(WavFormat(), Pcm16(Ramp(32)));
    ovSample sample;
    const int lines = (int)harness::LogTexts().size();
    EXPECT_FALSE(sample.LoadWavFromMemory(file.data(), 43));
    EXPECT_FALSE(sample.LoadWavFromMemory(nullptr, 1000));
    EXPECT_EQ((int)harness::LogTexts().size(), lines);
}

TEST_F(WavSamples, TheTailIsAFixedTimeOfOneChannel)
{
    // Mono and stereo 22050 Hz files both get 6615 bytes of tail: 0.15 s of one channel.
    for (uint16_t channels : {1, 2}) {
        WavFormat format;
        format.channels = channels;
        const std::vector<uint8_t> file = MakeWav(format, Pcm16(Ramp(64)));
        ovSample sample;
        ASSERT_TRUE(sample.LoadWavFromMemory(file.data(), file.size()));
        EXPECT_EQ(sample.size - 8 - 128, (int)(2 * 22050 * 0.15f));
    }
}

// ---- Layouts: files generated over the ways common tools lay a WAV's chunks out. 16-bit
// PCM (format 1 with a "fmt " of 16 or 18 bytes, or the extensible format with the PCM
// sub-format) loads whatever chunks stand before, between and after its "fmt " and
// "data", whatever its RIFF size says; anything else is refused before anything of it is
// played, in a log line naming the file and why; and the walker the start's check calls
// through the engine's file-structure slot gives the loader's verdict on every one.

enum FmtKind { kFmtPcm16, kFmtPcm18, kFmtExtensiblePcm, kFmtExtensibleFloat, kFmtFloat, kFmtShort };

struct Layout {
    FmtKind fmt = kFmtPcm16;
    const char *first = "";     // a chunk before "fmt " ("": none)
    const char *before = "";    // a chunk between "fmt " and "data" ("": none)
    uint32_t before_size = 0;
    int riff_delta = 0;         // the RIFF size against what the file holds
    int data_delta = 0;         // the declared data size against the bytes held
    uint32_t data_bytes = 64;
    const char *after = "";     // a chunk after the data ("": none)
    uint32_t after_size = 0;
    bool after_pad = true;      // its pad byte when odd (the last chunk may leave it out)
};

void PutId(std::vector<uint8_t> &out, const char *id)
{
    out.insert(out.end(), id, id + 4);
}

void PutLe(std::vector<uint8_t> &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

// A chunk of `size` bytes of filler, with its pad byte when odd and `pad`.
void PutChunk(std::vector<uint8_t> &out, const char *id, uint32_t size, bool pad = true)
{
    PutId(out, id);
    PutLe(out, size, 4);
    out.insert(out.end(), size + (pad ? (size & 1) : 0), 0x5a);
}

// The "fmt " chunk's body of a kind, for 22050 Hz mono 16-bit samples.
std::vector<uint8_t> FmtBody(FmtKind kind)
{
    const bool extensible = kind == kFmtExtensiblePcm || kind == kFmtExtensibleFloat;
    std::vector<uint8_t> fmt;
    PutLe(fmt, extensible ? 0xFFFE : kind == kFmtFloat ? 3 : 1, 2);
    PutLe(fmt, 1, 2);
    PutLe(fmt, 22050, 4);
    PutLe(fmt, 44100, 4);
    PutLe(fmt, 2, 2);
    PutLe(fmt, 16, 2);
    if (kind == kFmtPcm18)
        PutLe(fmt, 0, 2);
    if (kind == kFmtShort)
        fmt.resize(14);
    if (extensible) {
        PutLe(fmt, 22, 2);  // the extension's size
        PutLe(fmt, 16, 2);  // valid bits
        PutLe(fmt, 4, 4);   // channel mask: front centre
        // The sub-format: PCM (1) or IEEE float (3), then the common tail of the two.
        PutLe(fmt, kind == kFmtExtensiblePcm ? 1 : 3, 4);
        const uint8_t tail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), tail, tail + 12);
    }
    return fmt;
}

std::vector<uint8_t> LayoutFile(const Layout &l, const std::vector<uint8_t> &samples)
{
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    PutLe(out, 0, 4);  // set below
    PutId(out, "WAVE");
    if (l.first[0])
        PutChunk(out, l.first, 28);
    const std::vector<uint8_t> fmt = FmtBody(l.fmt);
    PutId(out, "fmt ");
    PutLe(out, (uint32_t)fmt.size(), 4);
    out.insert(out.end(), fmt.begin(), fmt.end());
    if (l.before[0])
        PutChunk(out, l.before, l.before_size);
    PutId(out, "data");
    PutLe(out, (uint32_t)((int64_t)samples.size() + l.data_delta), 4);
    out.insert(out.end(), samples.begin(), samples.end());
    if (l.after[0]) {
        if (samples.size() & 1)
            out.push_back(0);
        PutChunk(out, l.after, l.after_size, l.after_pad);
    }
    const uint32_t riff = (uint32_t)((int64_t)out.size() - 8 + l.riff_delta);
    for (int i = 0; i < 4; i++)
        out[4 + i] = (uint8_t)(riff >> (8 * i));
    return out;
}

// Every layout of the table: each way alone and many together.
std::vector<Layout> Layouts()
{
    std::vector<Layout> all;
    for (FmtKind fmt : {kFmtPcm16, kFmtPcm18, kFmtExtensiblePcm, kFmtExtensibleFloat, kFmtFloat, kFmtShort})
        for (const char *first : {"", "JUNK", "LIST"})
            for (const char *before : {"", "LIST", "fact", "JUNK", "data"})
                for (uint32_t before_size : {4u, 26u, 27u})
                    for (int riff : {-1, 0, 1})
                        for (int data : {0, 1}) {
                            if (!before[0] && before_size != 4)
                                continue;
                            all.push_back(Layout{fmt, first, before, before_size, riff, data});
                        }
    // The data, odd or even, followed by a chunk with and without its pad byte.
    for (uint32_t data_bytes : {64u, 63u, 32u, 30u})
        for (const char *after : {"", "LIST", "id3 "})
            for (uint32_t after_size : {0u, 5u, 26u})
                for (bool pad : {true, false}) {
                    all.push_back(Layout{kFmtPcm16, "", "", 0, 0, 0, data_bytes, after, after_size, pad});
                }
    return all;
}

// What the loader must say of a layout: "" when it loads, else a part of its reason.
std::string ExpectedRefusal(const Layout &l)
{
    if (!strcmp(l.before, "data"))
        return "it has a second 'data' chunk";
    if (l.data_delta)
        return "Sample file size doesn't match header";
    if (l.fmt == kFmtShort)
        return "its 'fmt ' chunk is 14 bytes, fewer than 16";
    if (l.fmt == kFmtExtensibleFloat)
        return "Unsupported sample format (format 65534), not PCM: save it as 16-bit PCM";
    if (l.fmt == kFmtFloat)
        return "Unsupported sample format (format 3), not PCM: save it as 16-bit PCM";
    if (l.data_bytes < 32)
        return "Sample file size too small. Must be at least 16 samples";
    return "";
}

std::string Describe(const Layout &l)
{
    return "fmt kind " + std::to_string(l.fmt) + ", first '" + l.first + "', before '" + l.before + "' " +
           std::to_string(l.before_size) + ", riff " + std::to_string(l.riff_delta) + ", data " +
           std::to_string(l.data_bytes) + "+" + std::to_string(l.data_delta) + ", after '" + l.after + "' " +
           std::to_string(l.after_size) + (l.after_pad ? " padded" : "");
}

TEST_F(WavSamples, PcmLoadsInEveryLayoutAndTheStartsCheckAgrees)
{
    auto walk = reinterpret_cast<ov_file_structure_fn>(ov->ext[OV_EXT_FILE_STRUCTURE]);
    ASSERT_NE(walk, nullptr);
    int loaded = 0, refused = 0;
    for (const Layout &l : Layouts()) {
        SCOPED_TRACE(Describe(l));
        const std::vector<uint8_t> samples = Pcm16(Ramp((int)l.data_bytes / 2 + 1)), held(samples.begin(),
                                                                                          samples.begin() + l.data_bytes);
        const std::vector<uint8_t> file = LayoutFile(l, held);
        WriteFileBytes("app/native/sfx/layout.wav", file);
        const int lines = harness::CountLogged("Sample file 'sfx/layout.wav' refused: ");
        ovSample sample;
        const bool loads = sample.Load("sfx/layout.wav");
        const std::string expected = ExpectedRefusal(l);
        EXPECT_EQ(loads, expected.empty());
        char why[256] = "";
        EXPECT_EQ(walk("sfx/layout.wav", file.data(), file.size(), why, sizeof why), loads ? 1 : 0)
            << "the start's check and the loader disagree: " << why;
        if (!loads) {
            refused++;
            EXPECT_EQ(harness::CountLogged("Sample file 'sfx/layout.wav' refused: "), lines + 1);
            EXPECT_TRUE(harness::Logged("Sample file 'sfx/layout.wav' refused: " + std::string(why) + "."));
            EXPECT_NE(std::string(why).find(expected), std::string::npos) << why;
            EXPECT_EQ(sample.buffer, nullptr) << "nothing of a refused file is played";
            continue;
        }
        loaded++;
        ASSERT_NE(sample.buffer, nullptr);
        EXPECT_EQ(sample.rate, 22050);
        EXPECT_EQ(sample.size, (int)l.data_bytes + 8 + 6615);
        EXPECT_EQ(memcmp(sample.buffer + 8, held.data(), held.size()), 0) << "the sound is the data chunk's bytes";
        EXPECT_FLOAT_EQ(sample.seconds, (float)l.data_bytes / 44100.0f);
    }
    EXPECT_GE(loaded, 200);
    EXPECT_GE(refused, 300);
}

// The common encoders' layout: a LIST chunk between "fmt " and "data". Its samples are
// the data chunk's, not the LIST's 26 bytes of text.
TEST_F(WavSamples, AChunkBeforeTheDataIsPassedOver)
{
    Layout l;
    l.before = "LIST";
    l.before_size = 26;
    const std::vector<uint8_t> samples = Pcm16(Ramp(1323));
    WriteFileBytes("app/native/sfx/encoded.wav", LayoutFile(l, samples));
    ovSample sample;
    ASSERT_TRUE(sample.Load("sfx/encoded.wav"));
    ASSERT_NE(sample.buffer, nullptr);
    EXPECT_EQ(memcmp(sample.buffer + 8, samples.data(), samples.size()), 0);
    EXPECT_FALSE(harness::Logged("Sample file 'sfx/encoded.wav' refused"));
}

TEST_F(WavSamples, LoadGoesByTheNameEnding)
{
    WriteFileBytes("app/native/sfx/click.WAV", MakeWav(WavFormat(), Pcm16(Ramp(32))));
    ovSample mp3;
    EXPECT_TRUE(mp3.Load("THEME.MP3")) << "no file needed: the renderer opens it";
    EXPECT_EQ(mp3.type, OV_SAMPLE_MP3);
    EXPECT_STREQ(mp3.file_name, "THEME.MP3");
    EXPECT_EQ(mp3.buffer, nullptr);

    ovSample wav;
    EXPECT_TRUE(wav.Load("sfx/click.WAV"));
    EXPECT_EQ(wav.type, OV_SAMPLE_WAV);
    EXPECT_EQ(wav.size, 64 + 8 + 6615);

    ovSample ogg;
    EXPECT_FALSE(ogg.Load("sfx/click.ogg"));
    EXPECT_EQ(ogg.type, OV_SAMPLE_NONE);

    ovSample missing;
    EXPECT_FALSE(missing.Load("sfx/none.wav")) << "a missing WAV fails the load";
    EXPECT_TRUE(Logged("Sample file 'sfx/none.wav' not found."));
    EXPECT_FALSE(missing.Load("mp3"));
}

TEST_F(WavSamples, SilenceAndRescaling)
{
    ovSample silence;
    silence.GenerateSilence(8192, 22050);
    EXPECT_EQ(silence.size, 8192) << "a tail shorter than the size leaves the size";
    EXPECT_EQ(silence.sample_count, 4096);
    EXPECT_EQ(silence.channels, 1);
    for (int i = 0; i < 8192 + 6615; i++)
        ASSERT_EQ(silence.buffer[i], 0);
    ovSample short_one;
    short_one.GenerateSilence(100, 22050);
    EXPECT_EQ(short_one.size, 100 + 6615);

    const std::vector<int16_t> values = {3, -3, 32767, -32768, 0, 101};
    std::vector<uint8_t> file = MakeWav(WavFormat(), Pcm16(values));
    file.resize(file.size() + 64, 0);  // more data than the header names is fine
    file[40] = (uint8_t)(values.size() * 2 + 64);
    file[4] = (uint8_t)(file.size() - 8);
    ovSample s;
    ASSERT_TRUE(s.LoadWavFromMemory(file.data(), file.size()));
    s.RescaleVolume(0.5f);
    const int16_t *v = (const int16_t *)(s.buffer + 8);
    const std::vector<int16_t> halved = {1, -1, 16383, -16384, 0, 50};  // truncated toward zero
    for (size_t i = 0; i < values.size(); i++)
        EXPECT_EQ(v[i], halved[i]) << "value " << values[i];
}

// A factor that makes a value louder than 16 bits hold clips it at the loudest value of its
// sign, never wrapping it to the other; a factor that is no number gives silence.
TEST_F(WavSamples, RescalingHoldsEveryValueInSixteenBits)
{
    const std::vector<int16_t> values = {3, -3, 20000, -20000};
    struct Case {
        float factor;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {2.0f, {6, -6, 32767, -32768}},
        {1e30f, {32767, -32768, 32767, -32768}},
        {-1e30f, {-32768, 32767, -32768, 32767}},
        {INFINITY, {32767, -32768, 32767, -32768}},
        {NAN, {0, 0, 0, 0}},
    };
    std::vector<int16_t> samples = values;
    samples.resize(16, 0);  // the least a sample file may hold
    const std::vector<uint8_t> file = MakeWav(WavFormat(), Pcm16(samples));
    for (const Case &c : cases) {
        ovSample s;
        ASSERT_TRUE(s.LoadWavFromMemory(file.data(), file.size()));
        s.RescaleVolume(c.factor);
        const int16_t *v = (const int16_t *)(s.buffer + 8);
        for (size_t i = 0; i < values.size(); i++)
            EXPECT_EQ(v[i], c.expected[i]) << "factor " << c.factor << ", value " << values[i];
    }
}

// ---- Samples bounded by their files: WAV files read through the engine's file calls,
// as the sound cache reads them, within the address space their data need.

// What a sample's load may add: the file read whole, the sample's buffer of its data,
// eight bytes and a tail of at most 0.15 s of the highest rate, and a floor for the rest.
size_t WavAllowance(size_t file_size)
{
    return 2 * file_size + (size_t)(2 * OV_SAMPLE_MAX_RATE * 0.15) + ((size_t)16 << 20);
}

// Loads res://sfx/bound.wav, holding `bytes`, under the allowance for `held_bytes` of file.
bool LoadBound(const std::vector<uint8_t> &bytes, size_t held_bytes, ovSample *sample)
{
    WriteFileBytes("app/native/sfx/bound.wav", bytes);
    testsupport::AddressSpaceCap cap(WavAllowance(held_bytes));
    return sample->Load("sfx/bound.wav");
}

int SaidOutOfMemory()
{
    return harness::CountLogged("Unable to allocate") + harness::CountLogged("Unable to read sample file");
}

// A data size declared at what the file holds, one byte past it, far past it and at the
// field's largest: only the first loads; each other is refused for the size it declares
// before anything of that size is taken.
TEST_F(WavSamples, DataDeclaredPastTheFileIsRefusedWithinWhatTheFileHolds)
{
    for (uint32_t held : {32u, 4096u, 1u << 20}) {
        for (uint32_t declared : {held, held + 1, held + (1u << 20), (uint32_t)OV_SAMPLE_MAX_DATA, 0xFFFFFFFFu}) {
            if (declared < held)
                continue;
            SCOPED_TRACE(std::to_string(held) + " bytes held, " + std::to_string(declared) + " declared");
            WavFormat format;
            format.data_size = declared;
            const std::vector<uint8_t> bytes = MakeWav(format, std::vector<uint8_t>(held, 0x21));
            // Both figures as what they are: 0xFFFFFFFF is 4294967295 bytes, never -1.
            const std::string said = "Sample file size doesn't match header (" + std::to_string(held) + " bytes vs " +
                                     std::to_string(declared) + " bytes)";
            const int said_before = harness::CountLogged(said), out_of_memory = SaidOutOfMemory();
            ovSample sample;
            EXPECT_EQ(LoadBound(bytes, bytes.size(), &sample), declared == held);
            EXPECT_EQ(harness::CountLogged(said), said_before + (declared != held)) << said;
            EXPECT_EQ(SaidOutOfMemory(), out_of_memory);
            if (declared == held) {
                EXPECT_EQ(sample.size, (int)held + 8 + (int)((float)(2 * 22050) * 0.15f));
            } else {
                EXPECT_EQ(sample.buffer, nullptr);
            }
        }
    }
}

// The limits of a sample, each exactly at it and one past: the rate from 4000 to 96000 Hz
// (two channels), the data up to OV_SAMPLE_MAX_DATA bytes and the file up to that and
// OV_SAMPLE_MAX_AROUND_DATA bytes beside it, the largest legal sample
// (the highest rate, two channels, the most data) loading within its allowance.
TEST_F(WavSamples, TheLimitsOfASampleHoldExactlyAtThemAndRefuseOnePast)
{
    struct Rate {
        uint32_t hz;
        bool loads;
    } rates[] = {{OV_SAMPLE_MIN_RATE, true},
                 {OV_SAMPLE_MIN_RATE - 1, false},
                 {OV_SAMPLE_MAX_RATE, true},
                 {OV_SAMPLE_MAX_RATE + 1, false}};
    for (const Rate &r : rates) {
        SCOPED_TRACE(std::to_string(r.hz) + " Hz");
        WavFormat format;
        format.channels = 2;
        format.rate = r.hz;
        const std::vector<uint8_t> bytes = MakeWav(format, std::vector<uint8_t>(64, 3));
        const std::string said = "Unsupported sample rate (" + std::to_string(r.hz) + " Hz)";
        const int before = harness::CountLogged(said);
        ovSample sample;
        EXPECT_EQ(LoadBound(bytes, bytes.size(), &sample), r.loads);
        EXPECT_EQ(harness::CountLogged(said), before + !r.loads);
        if (r.loads) {
            EXPECT_EQ(sample.rate, (int)r.hz);
        }
    }
    // The data at its most and one past; a file at its most (the most data and other chunks
    // filling the allowance beside it) and one byte past, refused unread for its size, with
    // the fix; the start's check of the program's files judges each alike.
    const uint32_t kMost = OV_SAMPLE_MAX_DATA, kBeside = OV_SAMPLE_MAX_AROUND_DATA;
    const struct {
        uint32_t data;
        int64_t junk;  // bytes of a JUNK chunk after the data (-1: none)
        const char *said;  // null: it loads
    } kSizes[] = {
        {kMost, -1, nullptr},
        {kMost + 1, -1, "Sample data too large (67108865 bytes): at most 67108864 bytes; save it shorter"},
        {kMost, kBeside - 52, nullptr},
        {kMost, kBeside - 51, "refused: it is 68157441 bytes, more than the 68157440 a sound file may be (67108864 "
                              "bytes of samples and 1048576 beside them): take out its other chunks"},
    };
    for (const auto &c : kSizes) {
        SCOPED_TRACE(std::to_string(c.data) + " bytes of data, " + std::to_string(c.junk) + " of JUNK");
        WavFormat format;
        format.channels = 2;
        format.rate = OV_SAMPLE_MAX_RATE;
        std::vector<uint8_t> bytes = MakeWav(format, std::vector<uint8_t>(c.data, 0x35));
        if (c.junk >= 0)
            PutChunk(bytes, "JUNK", (uint32_t)c.junk, false);
        const bool unread = c.said && strstr(c.said, "more than the 68157440");
        // The start's check gives the same verdict and reason.
        char why[400] = "";
        EXPECT_EQ(OVI_SoundStructureDamage("sfx/x.wav", bytes.data(), bytes.size(), why, sizeof why),
                  c.said == nullptr ? 1 : 0);
        if (c.said) {
            EXPECT_NE((std::string("refused: ") + why).find(c.said), std::string::npos) << why;
        }
        const int said = c.said ? harness::CountLogged(c.said) : 0, out_of_memory = SaidOutOfMemory();
        ovSample sample;
        // A file too large is refused for its size before it is read: no allowance for its bytes.
        EXPECT_EQ(LoadBound(bytes, unread ? 0 : bytes.size(), &sample), c.said == nullptr);
        if (c.said) {
            EXPECT_EQ(harness::CountLogged(c.said), said + 1);
        }
        EXPECT_EQ(SaidOutOfMemory(), out_of_memory);
        if (!c.said) {
            EXPECT_EQ(sample.size, (int)c.data + 8 + (int)((float)(2 * OV_SAMPLE_MAX_RATE) * 0.15f));
            ASSERT_NE(sample.buffer, nullptr);
            EXPECT_EQ(sample.buffer[8 + c.data - 1], 0x35);
        }
    }
}

}  // namespace
