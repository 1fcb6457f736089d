// The sound cache: references per call, the 4096 cap, hibernation and reloading, the
// 256-record limit, the extension fallback of names without one, dummy '!' names.
#include "tests/audio/audio_fixture.h"

#include "audio/soundimp.h"
#include "core/console.h"

#include <string.h>

using namespace audiotest;
using harness::CountLogged;
using harness::Logged;

namespace {

// Lines of the log at warning level or above that hold the fragment (a popup's "OV: "
// repeat is news).
int WarningsHolding(const std::string &fragment)
{
    int n = 0;
    // Each matching line adds 1 through the bool sum. Lines with no text are skipped before
    // strstr.
    for (const ovConsole::line_t &l : ov_con.lines)
        n += l.level >= OV_WARNING && l.text && strstr(l.text, fragment.c_str());
    return n;
}

class SoundCache : public AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        // Each test finds sfx/boom.wav, a 400-sample ramp, so "sfx/boom" loads with no extension
        // given.
        WriteFileBytes("app/native/sfx/boom.wav", MakeWav(WavFormat(), Pcm16(Ramp(400))));
    }
    // imp_data[1] holds the loaded sample. It is null while nothing is loaded, which is what
    // hibernation is checked by.
    static ovSample *SampleOf(ov_sound_t *s) { return (ovSample *)s->imp_data[1]; }
};

TEST_F(SoundCache, GetSoundCountsOneReferencePerRecordAndLoadSoundOnePerCall)
{
    StartAudio();
    // Repeated gets of one name return one record, and they add one reference in all, not one per
    // call.
    ov_sound_t *a = ov->OV_GetSound("sfx/boom");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ov->OV_GetSound("sfx/boom"), a);
    EXPECT_EQ(ov->OV_GetSoundEx("sfx/boom", OV_SOUND_LOAD), a);
    EXPECT_EQ(a->refcount, 1);
    EXPECT_TRUE(a->flags & OV_SOUND_GOT);
    // Each LoadSound adds one, so the count goes 2, 3, 4.
    for (int i = 1; i <= 3; i++) {
        EXPECT_EQ(ov->OV_LoadSound("sfx/boom"), a);
        EXPECT_EQ(a->refcount, 1 + i);
    }
    // No sfx/boom2 file is written, yet a record is made with the default volume 1, pan 0 and
    // frequency 1.
    ov_sound_t *b = ov->OV_LoadSound("sfx/boom2");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->refcount, 1);
    EXPECT_FALSE(b->flags & OV_SOUND_GOT) << "LoadSound does not mark the record as got";
    EXPECT_EQ(b->default_volume, 1.0f);
    EXPECT_EQ(b->default_pan, 0.0f);
    EXPECT_EQ(b->default_frequency, 1.0f);
}

TEST_F(SoundCache, LookupModeNeitherCreatesNorCounts)
{
    StartAudio();
    // The count is taken before the lookup to show a miss creates no record.
    const int count = OVI_GetSoundCount();
    EXPECT_EQ(ov->OV_GetSoundEx("sfx/unknown", OV_SOUND_LOOKUP), nullptr);
    EXPECT_EQ(OVI_GetSoundCount(), count);
    ov_sound_t *s = ov->OV_LoadSound("sfx/boom");
    EXPECT_EQ(ov->OV_GetSoundEx("sfx/boom", OV_SOUND_LOOKUP), s);
    // A lookup of a loaded record adds no reference.
    EXPECT_EQ(s->refcount, 1);
}

TEST_F(SoundCache, NullNamesRaiseThePopup)
{
    StartAudio();
    EXPECT_EQ(ov->OV_GetSoundEx(nullptr, OV_SOUND_LOOKUP), nullptr);
    EXPECT_TRUE(Logged("OV_GetSoundEx called with null parameter (forbidden)."));
    // A null name in load mode is still given a record, and is not refused.
    ov_sound_t *s = ov->OV_GetSoundEx(nullptr, OV_SOUND_LOAD);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "");
}

TEST_F(SoundCache, LoadSoundCountIsCappedAt4096)
{
    StartAudio();
    ov_sound_t *s = nullptr;
    // The first call creates the record and each later call adds one, reaching the cap with no
    // warning.
    for (int i = 0; i < OV_SOUND_MAX_REFS; i++)
        s = ov->OV_LoadSound("sfx/boom");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->refcount, OV_SOUND_MAX_REFS);
    EXPECT_FALSE(Logged("reference count suspiciously high"));
    // One call past the cap leaves the count unchanged and logs the warning once.
    ov->OV_LoadSound("sfx/boom");
    EXPECT_EQ(s->refcount, OV_SOUND_MAX_REFS);
    EXPECT_TRUE(Logged("Sound 'sfx/boom' reference count suspiciously high: capping at 4096."));
}

TEST_F(SoundCache, ReleaseToZeroHibernatesAndLoadSoundReloads)
{
    StartAudio();
    ov_sound_t *s = ov->OV_LoadSound("sfx/boom");
    ASSERT_NE(SampleOf(s), nullptr);
    EXPECT_EQ(s->cache_mode, OV_SOUND_LOAD);

    // Dropping to zero hibernates the record: it stays in the cache under its name, but its sample
    // is freed.
    ov->OV_ReleaseSound(s);
    EXPECT_EQ(s->refcount, 0);
    EXPECT_STREQ(s->name, "sfx/boom") << "a hibernated record keeps its name";
    EXPECT_EQ(SampleOf(s), nullptr) << "and gives up its data";
    EXPECT_EQ(s->cache_mode, OV_SOUND_NOT_LOADED);
    EXPECT_TRUE(Logged("Hibernating sound 'sfx/boom'.."));

    // Loading the name again reuses the same record and reloads its data as a WAV.
    EXPECT_EQ(ov->OV_LoadSound("sfx/boom"), s);
    EXPECT_EQ(s->refcount, 1);
    ASSERT_NE(SampleOf(s), nullptr);
    EXPECT_EQ(SampleOf(s)->type, OV_SAMPLE_WAV);

    // The second release would go below zero. It logs, and the count stays at 0.
    ov->OV_ReleaseSound(s);
    ov->OV_ReleaseSound(s);
    EXPECT_EQ(s->refcount, 0);
    EXPECT_TRUE(Logged("Sound 'sfx/boom' reference count less than zero."));
}

// An application that releases a sound and later gets it by name again plays it.
TEST_F(SoundCache, GetSoundOnAHibernatedRecordReloadsIt)
{
    StartAudio();
    struct Case {
        const char *how;
        bool got_first;  // the record was first got with OV_GetSound, else loaded
    } cases[] = {{"loaded", false}, {"got", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        const std::string name = std::string("sfx/") + c.how;
        WriteFileBytes("app/native/" + name + ".wav", MakeWav(WavFormat(), Pcm16(Ramp(400))));
        // Whether the record was first got or loaded, one release hibernates it.
        ov_sound_t *s = c.got_first ? ov->OV_GetSound(name.c_str()) : ov->OV_LoadSound(name.c_str());
        ov->OV_ReleaseSound(s);
        ASSERT_EQ(SampleOf(s), nullptr) << "hibernated";
        // OV_GetSound on a hibernated record reloads it and takes the reference back.
        EXPECT_EQ(ov->OV_GetSound(name.c_str()), s);
        EXPECT_EQ(s->refcount, 1);
        EXPECT_EQ(s->cache_mode, OV_SOUND_LOAD);
        ASSERT_NE(SampleOf(s), nullptr);
        // 100 ms keeps the play clear of the restart rule.
        Advance(100);
        hl::clear_pcm_writes();
        EXPECT_NE(ov->OV_PlaySound(s, 1.0f, 0.0f, 1.0f), 0);
        EXPECT_TRUE(WaitFor([] { return !BusyGroups().empty(); })) << "and it is heard";
        // One release hibernates it again: the reference got back is the only one.
        ov->OV_ReleaseSound(s);
        EXPECT_EQ(s->refcount, 0);
        EXPECT_EQ(SampleOf(s), nullptr);
    }
}

TEST_F(SoundCache, ReleasingAGotSoundToZeroWarns)
{
    StartAudio();
    ov_sound_t *s = ov->OV_GetSound("sfx/boom");
    // A got record holds one reference, so releasing it to zero warns and still hibernates it.
    ov->OV_ReleaseSound(s);
    EXPECT_TRUE(Logged("Releasing sound 'sfx/boom' too many times"));
    EXPECT_EQ(SampleOf(s), nullptr);
}

TEST_F(SoundCache, The257thNameFailsAndAFreedRecordIsReused)
{
    StartAudio();
    std::vector<ov_sound_t *> sounds;
    // '!' names are dummy records needing no file, so the full table fills without writing any.
    for (int i = 0; i < OV_MAX_SOUNDS; i++) {
        char name[32];
        snprintf(name, sizeof name, "!slot%d", i);
        sounds.push_back(ov->OV_LoadSound(name));
        ASSERT_NE(sounds.back(), nullptr) << name;
    }
    EXPECT_EQ(ov->OV_LoadSound("!one-too-many"), nullptr);
    EXPECT_TRUE(Logged(" ! Orvex out of free sounds."));

    // With reference counting off, a release frees the record outright. Its name becomes null and
    // the next new name takes that slot.
    harness::record.parms.reference_counting = 0;
    ov->OV_ReleaseSound(sounds[17]);
    EXPECT_EQ(sounds[17]->name, nullptr) << "without reference counting a release frees the record";
    EXPECT_EQ(ov->OV_LoadSound("!newcomer"), sounds[17]);
    // Reuse leaves the record count at its limit.
    EXPECT_EQ(OVI_GetSoundCount(), OV_MAX_SOUNDS);
}

struct FallbackCase {
    const char *name;
    const char *file;      // written below app/native, or null
    const char *expected;  // the file the sample was loaded from, or null when none
    int type;
};

TEST_F(SoundCache, NamesWithoutExtensionTryWavThenOggThenMp3ForMusic)
{
    const FallbackCase cases[] = {
        {"sfx/click", "sfx/click.wav", "sfx/click.wav", OV_SAMPLE_WAV},
        {"music/theme", nullptr, "music/theme.mp3", OV_SAMPLE_MP3},  // music names must be .mp3
        {"dir.v2/hit", "dir.v2/hit.wav", "dir.v2/hit.wav", OV_SAMPLE_WAV},  // a '.' before a '/' is no extension
        {"sfx/click.wav", "sfx/click.wav", "sfx/click.wav", OV_SAMPLE_WAV},
        {"sfx/missing", nullptr, nullptr, OV_SAMPLE_NONE},  // only music falls back to an unopened MP3 name
        {"music/missing", nullptr, "music/missing.mp3", OV_SAMPLE_MP3},
        {"sfx/missing.wav", nullptr, nullptr, OV_SAMPLE_NONE},
        {"music/theme.wav", "music/theme.wav", nullptr, OV_SAMPLE_NONE},
    };
    // Files are written before audio starts, so every name below can find its file.
    for (const FallbackCase &c : cases)
        if (c.file)
            WriteFileBytes(std::string("app/native/") + c.file, MakeWav(WavFormat(), Pcm16(Ramp(64))));
    StartAudio();
    for (const FallbackCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The warning count is taken before each load so that only the lines this load adds are
        // measured.
        const int not_found = WarningsHolding("' not found.");
        ov_sound_t *s = ov->OV_LoadSound(c.name);
        ASSERT_NE(s, nullptr) << "a record exists even when nothing loaded";
        ovSample *sample = SampleOf(s);
        if (!c.expected) {
            EXPECT_EQ(sample, nullptr);
            // Said once: by the sample's loader when it looked for a file, else by the cache.
            EXPECT_EQ(WarningsHolding("' not found."), not_found + 1);
            EXPECT_TRUE(Logged(std::string("'") + c.name + "' not found.") ||
                        Logged(std::string("'") + c.name + ".wav' not found."));
            // 100 ms apart, so a refused play can only come from the missing sample.
            Advance(100);
            EXPECT_EQ(ov->OV_PlaySound(s, 1.0f, 0.0f, 1.0f), 0);
            continue;
        }
        ASSERT_NE(sample, nullptr);
        EXPECT_STREQ(sample->file_name, c.expected);
        EXPECT_EQ(sample->type, c.type);
    }
}

// Lines of the log at warning level or above that name the sound (its name in quotes, or
// its WAV candidate's).
int WarningsNaming(const std::string &name)
{
    // A warning may name the sound as given or as its WAV candidate, so both spellings are
    // counted.
    return WarningsHolding("'" + name + "'") + WarningsHolding("'" + name + ".wav'");
}

// A sound whose file is refused (not a WAV, cut, of a format not played) or not found is
// said once, by what found it wanting, whichever call loads it (a get, a load, a reload
// after hibernation, the sound implementation's re-initialisation), with or without an
// extension; playing it starts nothing, and the closing count says so rather than
// counting it as started or naming it among the most started.
TEST_F(SoundCache, ASoundNotLoadedIsSaidOnceAndNeverCountedAsStarted)
{
    // A 12-bit header declares a sample size that is not played.
    WavFormat twelve_bits;
    twelve_bits.bits = 12;
    WavFormat cut;
    // The header claims 4000 data bytes, but 100 16-bit samples give only 200.
    cut.data_size = 4000;
    const struct {
        const char *kind;
        std::vector<uint8_t> bytes;  // empty: no file
    } files[] = {
        {"not a WAV", std::vector<uint8_t>(200, 'x')},
        {"12 bits a sample", MakeWav(twelve_bits, Pcm16(Ramp(100)))},
        {"data cut short", MakeWav(cut, Pcm16(Ramp(100)))},
        {"no file", {}},
    };
    // Four file kinds, four routes and two name forms make 32 names. Each has its own numbered
    // file.
    enum Route { kGet, kLoad, kReloadAfterHibernation, kReinitialisation };
    const char *const route_names[] = {"get", "load", "reload after hibernation", "re-initialisation"};
    std::vector<std::string> names;
    int n = 0;
    for (const auto &f : files)
        for (int route = kGet; route <= kReinitialisation; route++)
            for (int extension = 0; extension < 2; extension++) {
                const std::string base = "sfx/wanting" + std::to_string(n++);
                // The name with an extension and the one without both point at base.wav on disk.
                names.push_back(base + (extension ? ".wav" : ""));
                // The "no file" kind writes nothing, so every route looks for a file that is
                // absent.
                if (!f.bytes.empty())
                    WriteFileBytes("app/native/" + base + ".wav", f.bytes);
            }
    StartAudio();
    // A sound that loads and plays, so the closing line has one start and one most-started name.
    ov_sound_t *good = ov->OV_GetSound("sfx/boom");
    ASSERT_NE(good, nullptr);
    n = 0;
    for (const auto &f : files)
        for (int route = kGet; route <= kReinitialisation; route++)
            for (int extension = 0; extension < 2; extension++) {
                const std::string &name = names[n++];
                SCOPED_TRACE(std::string(f.kind) + ", " + route_names[route] + ": " + name);
                // Only the get route uses OV_GetSound. The other three load, and two of them then
                // reload.
                ov_sound_t *s = route == kGet ? ov->OV_GetSound(name.c_str()) : ov->OV_LoadSound(name.c_str());
                ASSERT_NE(s, nullptr);
                EXPECT_EQ(WarningsNaming(name), 1) << "said once when it was loaded";
                if (route == kReloadAfterHibernation) {
                    // The release hibernates the record, so the second load reads the file again
                    // and warns a second time.
                    ov->OV_ReleaseSound(s);
                    ASSERT_EQ(s->cache_mode, OV_SOUND_NOT_LOADED) << "hibernated";
                    EXPECT_EQ(ov->OV_LoadSound(name.c_str()), s);
                    EXPECT_EQ(WarningsNaming(name), 2) << "said once more by the second load";
                } else if (route == kReinitialisation) {
                    // Re-initialisation reloads every record, so it warns once more through the
                    // loader's own message.
                    OVI_ReInitSounds();
                    EXPECT_EQ(WarningsNaming(name), 2) << "said once more by the reload";
                    EXPECT_FALSE(Logged("Unable to reload sound '" + name + "'"));
                }
                EXPECT_FALSE(Logged("Sound resource '" + name + "' not found."));

                // Counts are cleared so the closing line covers only this round's four plays.
                OVI_ResetSoundCounts();
                // Three refused plays, 100 ms apart so the restart rule plays no part, give "3 not
                // played".
                for (int play = 0; play < 3; play++) {
                    Advance(100);
                    EXPECT_EQ(ov->OV_PlaySound(s, 1.0f, 0.0f, 1.0f), 0);
                }
                const long channel = ov->OV_PlaySound(good, 1.0f, 0.0f, 1.0f);
                EXPECT_NE(channel, 0);
                ov->OV_StopChannel(channel);
                EXPECT_EQ(s->starts, 0u);
                // Exactly one "Sounds: " line is added by OVI_LogSoundCounts.
                const int closing = CountLogged("Sounds: ");
                OVI_LogSoundCounts();
                EXPECT_EQ(CountLogged("Sounds: "), closing + 1);
                const std::string said = "Sounds: 1 started, 0 skipped (started again within 50 ms), 3 not played "
                                         "(no sound loaded); the most started: 'sfx/boom' " +
                                         std::to_string(good->starts) + ".\n";
                EXPECT_EQ(CountLogged(said), 1) << said;
                // The loop stops at the first failing combination so that one fault does not
                // repeat across the remaining ones.
                if (HasFailure())
                    return;
            }
}

TEST_F(SoundCache, BangNamesNeverPlay)
{
    StartAudio();
    // "!none" takes the requested mode at once and holds no sample.
    ov_sound_t *none = ov->OV_LoadSound("!none");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->cache_mode, OV_SOUND_LOAD) << "!NONE takes the requested mode at once";
    EXPECT_EQ(SampleOf(none), nullptr);
    ov_sound_t *bang = ov->OV_GetSound("!click");
    ASSERT_NE(bang, nullptr);
    // A dummy record keeps its one reference from the get, and a later load adds none.
    EXPECT_EQ(ov->OV_LoadSound("!click"), bang);
    EXPECT_EQ(bang->refcount, 1) << "dummy records take no further references";

    hl::clear_pcm_writes();
    EXPECT_EQ(ov->OV_PlaySound(none, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(ov->OV_PlaySound(bang, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(bang->starts + bang->skips, 0u) << "a dummy sound is never started";
    // Mixing gives any play the chance to reach a group. None turns busy.
    MixAndSettle(4096);
    EXPECT_TRUE(BusyGroups().empty());
}

TEST_F(SoundCache, NullImplementationStillCachesAndCounts)
{
    // no_sound must be set before the engine starts, since that is when the null implementation is
    // chosen.
    harness::record.parms.no_sound = 1;
    StartEngine();
    EXPECT_TRUE(Logged("Sounds disabled. Null Sound Implementation in use."));
    ov_sound_t *s = ov->OV_LoadSound("sfx/boom");
    ASSERT_NE(s, nullptr);
    ov->OV_LoadSound("sfx/boom");
    EXPECT_EQ(s->refcount, 2);
    // 1000 ms rules out the timing gates, so the 0 comes from the null implementation alone.
    Advance(1000);
    EXPECT_EQ(ov->OV_PlaySound(s, 1.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(hl::open_subchannels(), 0);
}

}  // namespace
