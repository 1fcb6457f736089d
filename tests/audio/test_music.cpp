// Music through the media renderer's call log: the file URL from the music package's
// search path, volume levels, the restart after a clean end (once), requested stops
// and failed tracks that stay stopped, and the window state stopping and resuming it.
#include "tests/audio/audio_fixture.h"

#include "platform/bps.h"
#include "platform/headless.h"
#include "platform/mmrenderer.h"
#include "platform/navigator.h"

#include <math.h>
#include <unistd.h>

using namespace audiotest;
using harness::CountLogged;

namespace {

// A quarter of a second of silence as MP3 frames (MPEG-1 layer III, 128 kbit/s, 44100 Hz,
// every frame of 417 bytes with no bits spent): a track the music decoder takes whole.
std::vector<uint8_t> SilentMp3()
{
    std::vector<uint8_t> bytes;
    // Ten frames of 417 bytes each, 4170 bytes in all: the same 4-byte header, then zeros.
    for (int frame = 0; frame < 10; frame++) {
        const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x00};
        bytes.insert(bytes.end(), header, header + 4);
        bytes.insert(bytes.end(), 417 - 4, 0);
    }
    return bytes;
}

class Music : public AudioTest {
protected:
    void StartMusic(bool with_package = true)
    {
        // The files are written before the engine starts. with_package false leaves the package
        // off the search paths, which the unplayable-music test needs.
        WriteFileBytes("app/native/data-music-test/music/theme.mp3", SilentMp3());
        WriteFileBytes("app/native/data-music-test/music/other.mp3", SilentMp3());
        StartAudio();
        if (with_package) {
            ASSERT_TRUE(ov->OV_AddSearchPath("res://data-music-test/", true));
        }
        // The event service and navigator events are started so that the main loop receives
        // renderer and window events; the call log is then cleared so each test sees only its own
        // calls.
        ASSERT_EQ(ovdev::bps_initialize(), 0);
        ASSERT_EQ(ovdev::navigator_request_events(0), 0);
        theme = ov->OV_GetSound("music/theme");
        other = ov->OV_GetSound("music/other");
        ASSERT_NE(theme, nullptr);
        ASSERT_NE(other, nullptr);
        hl::clear_calls();
    }
    // Runs the main loop over what is queued, until the injected exit.
    void RunLoop()
    {
        // The exit is queued after everything the test injected, so the loop handles those events
        // first and then ends. A step of 1 per read keeps engine time moving inside the loop, and
        // shutdown_requested is cleared so the engine stays usable for the rest of the test.
        hl::inject_exit();
        TestClock::SetStepPerRead(1);
        OVI_RunMainLoop();
        TestClock::SetStepPerRead(0);
        ov_state.shutdown_requested = 0;
    }
    static std::vector<std::string> Calls(const std::string &name)
    {
        std::vector<std::string> out;
        // Matching on name + "(" takes only calls of exactly that function.
        for (const std::string &c : hl::calls())
            if (c.rfind(name + "(", 0) == 0)
                out.push_back(c);
        return out;
    }
    static std::string Url(const char *file)
    {
        char cwd[1024];
        EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
        return std::string("file://") + cwd + "/app/native/data-music-test/" + file;
    }
    ov_sound_t *theme = nullptr;
    ov_sound_t *other = nullptr;
};

TEST_F(Music, PlayAttachesTheFileOfTheMusicPackageAndSetsTheVolume)
{
    StartMusic();
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    EXPECT_EQ(ov->OV_GetMusicPlaying(), theme);
    const std::vector<std::string> attach = Calls("mmr_input_attach");
    ASSERT_EQ(attach.size(), 1u);
    EXPECT_NE(attach[0].find("\"" + Url("music/theme.mp3") + "\", \"track\""), std::string::npos) << attach[0];
    EXPECT_EQ(Calls("mmr_play").size(), 1u);
    EXPECT_EQ(hl::music_url(), Url("music/theme.mp3"));
    EXPECT_TRUE(hl::music_playing());
    EXPECT_EQ(hl::music_volume(), 80);
}

struct LevelCase {
    float master, music;
    int level;
};

TEST_F(Music, VolumeLevelsFollowMasterTimesMusic)
{
    StartMusic();
    // The expected levels fit 40 + 40 x master x music, with a near-zero product or NaN giving 0:
    // master 0.5, music 1 gives 60; 0.3 gives 52.
    const LevelCase cases[] = {
        {0.5f, 1.0f, 60}, {0.0f, 1.0f, 0}, {1.0f, 0.004f, 0}, {1.0f, 1.0f, 80}, {0.3f, 1.0f, 52}, {1.0f, 0.5f, 60},
        // A volume that is not a number is silence.
        {NAN, 1.0f, 0}, {1.0f, NAN, 0}, {1.0f, 0.5f, 60},
    };
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.master);
        SCOPED_TRACE(c.music);
        ov->OV_SetMasterVolume(c.master);
        ov->OV_SlideMusicVolume(c.music, 0.0f);
        EXPECT_EQ(hl::music_volume(), c.level);
    }
    hl::clear_calls();
    // The last case already set level 60, so sliding to 0.5 again sends nothing.
    ov->OV_SlideMusicVolume(0.5f, 0.0f);
    EXPECT_TRUE(Calls("mmr_output_parameters").empty()) << "an unchanged level is not sent";
    ov->OV_SetMasterVolume(0.5f);
    // Replaying the current music at volume 1 with master 0.5 only sends the new level 60, with no
    // new attach.
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);  // the same music: a volume change, no restart
    const std::vector<std::string> sent = Calls("mmr_output_parameters");
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back().find("{\"volume\": \"60\"}"), std::string::npos) << sent.back();
    EXPECT_TRUE(Calls("mmr_input_attach").empty());
}

TEST_F(Music, ACleanEndRestartsTheTrackOnce)
{
    StartMusic();
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    // A clean end has error 0. The injected second stopped report checks that the track is
    // restarted once, not twice.
    ASSERT_TRUE(hl::end_music_track(0));
    // The renderer repeats its stopped report: that must not restart the track again.
    ASSERT_TRUE(hl::inject_raw(ovdev::mmrenderer_get_domain(), ovdev::MMRENDERER_STATE_CHANGE,
                               {{ovdev::MMRENDERER_PROPERTY_STATE, {ovdev::MMR_STATE_STOPPED}},
                                {ovdev::MMRENDERER_PROPERTY_ERROR_CODE, {0}}}));
    // Set before the loop, so the restart sends 40 + 40 x 0.2 = 48.
    ov->OV_SlideMusicVolume(0.2f, 0.0f);
    hl::clear_calls();
    RunLoop();
    EXPECT_EQ(Calls("mmr_play").size(), 1u);
    EXPECT_TRUE(hl::music_playing());
    const std::vector<std::string> sent = Calls("mmr_output_parameters");
    ASSERT_EQ(sent.size(), 1u) << "the restart sends the level again";
    EXPECT_NE(sent[0].find("{\"volume\": \"48\"}"), std::string::npos) << sent[0];
}

TEST_F(Music, StopsThatWereAskedForAndFailedTracksStayStopped)
{
    StartMusic();
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    ASSERT_TRUE(hl::end_music_track(ovdev::MMR_ERROR_MEDIA_CORRUPTED));
    hl::clear_calls();
    RunLoop();
    EXPECT_TRUE(Calls("mmr_play").empty()) << "a track that failed is not restarted";

    ov->OV_PlayMusic(other, 1.0f, 0.0f);
    // The stop happens before the loop runs, so the loop must not treat it as the end of a track.
    ov->OV_StopMusic(0.0f);
    EXPECT_EQ(ov->OV_GetMusicPlaying(), nullptr);
    hl::clear_calls();
    RunLoop();
    EXPECT_TRUE(Calls("mmr_play").empty()) << "a requested stop is not an end of track";
    EXPECT_FALSE(hl::music_playing());
}

TEST_F(Music, TheWindowStateStopsAndResumesTheMusic)
{
    StartMusic();
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    hl::inject_window_state(ovdev::NAVIGATOR_WINDOW_THUMBNAIL);
    hl::inject_window_state(ovdev::NAVIGATOR_WINDOW_FULLSCREEN);
    hl::clear_calls();
    RunLoop();
    std::vector<std::string> order;
    // Only renderer calls are kept, cut at '(' so that the order of names can be compared.
    for (const std::string &c : hl::calls())
        if (c.rfind("mmr_", 0) == 0)
            order.push_back(c.substr(0, c.find('(')));
    const std::vector<std::string> expected = {"mmr_stop", "mmr_play", "mmr_output_parameters"};
    EXPECT_EQ(order, expected) << "the level is sent again on activation, though unchanged";
    EXPECT_TRUE(hl::music_playing());
    EXPECT_EQ(ov->OV_GetMusicPlaying(), theme);
}

TEST_F(Music, AnotherSoundReplacesTheMusicAndBangStopsIt)
{
    StartMusic();
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    hl::clear_calls();
    ov->OV_PlayMusic(other, 1.0f, 0.0f);
    std::vector<std::string> order;
    for (const std::string &c : hl::calls())
        if (c.rfind("mmr_", 0) == 0)
            order.push_back(c.substr(0, c.find('(')));
    const std::vector<std::string> expected = {"mmr_stop", "mmr_input_detach", "mmr_input_attach", "mmr_play"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(hl::music_url(), Url("music/other.mp3"));

    ov_sound_t *none = ov->OV_GetSound("!NONE");
    ov->OV_PlayMusic(none, 1.0f, 0.0f);
    EXPECT_EQ(ov->OV_GetMusicPlaying(), nullptr);
    EXPECT_TRUE(hl::music_url().empty());
}

TEST_F(Music, UnplayableMusicIsReportedOnce)
{
    StartMusic(false);
    // Without the package on the search paths, two plays with a stop between them log the failure
    // once, and the music stays set.
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    ov->OV_StopMusic(0.0f);
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    EXPECT_EQ(CountLogged("No music package on the search paths: music 'music/theme' not played."), 1);
    EXPECT_TRUE(Calls("mmr_input_attach").empty());
    EXPECT_EQ(ov->OV_GetMusicPlaying(), theme) << "the music stays set";

    ASSERT_TRUE(ov->OV_AddSearchPath("res://data-music-test/", true));
    // other's file is removed after the package is added, so opening it fails; other is played
    // twice and theme once between them, and the failure is logged once.
    unlink("app/native/data-music-test/music/other.mp3");
    ov->OV_PlayMusic(other, 1.0f, 0.0f);
    ov->OV_PlayMusic(theme, 1.0f, 0.0f);
    ov->OV_PlayMusic(other, 1.0f, 0.0f);
    EXPECT_EQ(CountLogged("Unable to open music file"), 1);
    EXPECT_FALSE(hl::music_playing());
}

}  // namespace
