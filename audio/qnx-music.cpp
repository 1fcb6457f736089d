// Music of the platform sound implementation: a media-renderer context that plays the
// music's MP3 file by URL from the music package, its volume levels, the restart when
// a track ends cleanly, and the renderer's state events from the main loop.
#include "audio/soundimp-qnx.h"
#include "audio/sound.h"
#include "core/ov_state.h"
#include "nmaths.h"
#include "nstring.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

using namespace ovdev;

// The last media-renderer state seen by HandleMMREvent. A track end counts only as a change into
// STOPPED, and StartMusicPlayer resets this so that a new context starts from stopped.
int ov_mmr_old_state = MMR_STATE_STOPPED;

void QNX_MusicPlayer::SendLevel(float v)
{
    // Levels rather than raw volumes are compared, so a change too small to move the level sends
    // nothing. StartMusicPlayer and MusicTrackEnded set last_level to -1 to mark no level as sent.
    const int level = QNX_VolumeLevel(v);
    if (level == last_level)
        return;
    last_level = level;
    // The level is recorded before the context check, so without a context nothing is sent until
    // the level changes or is reset.
    if (!context)
        return;
    char text[16];
    snprintf(text, sizeof text, "%d", level);
    // The level goes as decimal text under "volume"; a null dictionary sends nothing.
    strm_dict_t *dict = strm_dict_set(strm_dict_new(), "volume", text);
    if (dict)
        mmr_output_parameters(context, output_id, dict);
}

void QNX_MusicPlayer::Play(ov_sound_t *sound, float volume, float)
{
    // Any current track is stopped and detached first, even when the new sound turns out to have
    // no sample, so that case leaves no music playing.
    if (music) {
        music = nullptr;
        if (context) {
            mmr_stop(context);
            mmr_input_detach(context);
        }
    }
    ovSample *sample = sound ? (ovSample *)sound->imp_data[1] : nullptr;
    if (!sample)
        return;
    music = sound;

    char relative[512];
    bool found = false;
    for (int i = 0; i < ov->OV_GetNumberOfSearchPaths(); i++) {
        const char *path = ov->OV_GetSearchPath(i);
        if (path && strstr(path, "res://data-music-") && sample->file_name) {
            nStringFormat(relative, sizeof relative, "%s%s", path + 6, sample->file_name);
            found = true;
        }
    }
    // The unopened set holds the names and URLs already reported, so each is warned about once.
    if (!found) {
        // Without a music package the track has no place to be played from.
        if (unopened.insert(sound->name ? sound->name : "").second)
            OV_PrintDebugf(OV_WARNING, "No music package on the search paths: music '%s' not played.\n",
                           sound->name ? sound->name : "");
    } else {
        // The program directory is absolute when the program runs outside a run folder,
        // else relative to the working folder ("./app/native").
        char cwd[1024], url[1024];
        const char *res = OVI_GetPathBase(OV_PATH_RES);
        // A failed getcwd also leaves the working folder empty, and the base is then used as it
        // stands.
        if (res[0] == '/' || !getcwd(cwd, sizeof cwd))
            cwd[0] = 0;
        if (res[0] == '.' && res[1] == '/')
            res += 2;
        int n = snprintf(url, sizeof url, "file://%s%s%s/%s", cwd, cwd[0] ? "/" : "", res, relative);
        // A URL that does not fit is not played; music stays set, but its volume is neither stored
        // nor sent.
        if (n < 0 || n >= (int)sizeof url)
            return;
        // Play starts only once the input is attached; a failed attach is reported once per URL.
        if (context && mmr_input_attach(context, url, "track") == 0)
            mmr_play(context);
        else if (context && unopened.insert(url).second)
            OV_PrintDebugf(OV_WARNING, "Unable to open music file '%s'.\n", url);
    }
    // The volume is kept even when no track opened, and it is sent scaled by the master volume.
    music_volume = Clamp01(volume);
    SendLevel(music_volume * ov_qnx_master_volume);
}

void SoundImpQNX::StartMusicPlayer()
{
    ov_mmr_old_state = MMR_STATE_STOPPED;
    player.last_level = -1;
    // The context name joins the player's address in hex with the program id; when the hex part
    // alone fills the buffer, the id is left out.
    int n = snprintf(context_name, sizeof context_name, "ov_mp_%x_", (unsigned)(uintptr_t)&player);
    if (ov_prog && n > 0 && n < (int)sizeof context_name)
        snprintf(context_name + n, sizeof context_name - (size_t)n, "%s", ov_prog->id);

    // Each failure below undoes the earlier steps, so after this call the connection and the
    // context are either both set or both null.
    player.connection = mmr_connect(nullptr);
    if (!player.connection) {
        fprintf(stderr, "mmr_connect: %s\n", strerror(errno));
        return;
    }
    player.context = mmr_context_create(player.connection, context_name, 0, 0500);
    if (!player.context) {
        fprintf(stderr, "mmr_context_create %s: %s\n", context_name, strerror(errno));
        mmr_disconnect(player.connection);
        player.connection = nullptr;
        return;
    }
    player.output_id = mmr_output_attach(player.context, "audio:default", "audio");
    if (player.output_id < 0) {
        fprintf(stderr, "mmr_output_attach %s error.\n", context_name);
        mmr_context_destroy(player.context);
        mmr_disconnect(player.connection);
        player.context = nullptr;
        player.connection = nullptr;
        return;
    }
    player.events = mmrenderer_request_events(context_name, 0, 0);
}

void SoundImpQNX::StopMusicPlayer()
{
    // The music and the once-only report set are cleared even when there is no context.
    player.music = nullptr;
    player.unopened.clear();
    if (!player.context)
        return;
    if (player.events != 0)
        mmrenderer_stop_events(player.events);
    player.events = 0;
    mmr_stop(player.context);
    mmr_input_detach(player.context);
    mmr_context_destroy(player.context);
    mmr_disconnect(player.connection);
    player.context = nullptr;
    player.connection = nullptr;
}

void SoundImpQNX::PlayMusic(ov_sound_t *sound, float volume, float fade_in)
{
    // fade_in is passed on, but Play ignores its third argument.
    player.Play(sound, volume, fade_in);
}

void SoundImpQNX::StopMusic(float)
{
    player.music = nullptr;
    if (player.context) {
        mmr_stop(player.context);
        mmr_input_detach(player.context);
    }
}

// The slide time is unused: the target level is sent at once.
void SoundImpQNX::SlideMusicVolume(float target, float)
{
    // Without current music the target is dropped, not stored for a later track.
    if (!player.music)
        return;
    player.music_volume = Clamp01(target);
    player.SendLevel(target * ov_qnx_master_volume);
}

void SoundImpQNX::MusicTrackEnded()
{
    // After StopMusic the music is null, so a track that ends then is not restarted.
    if (!player.music)
        return;
    if (player.context)
        mmr_play(player.context);
    // Resetting the level makes the volume go out again for the restarted track, even if it is
    // unchanged.
    player.last_level = -1;
    player.music_volume = Clamp01(player.music_volume);
    player.SendLevel(player.music_volume * ov_qnx_master_volume);
}

void OV_QNX_MusicTrackEnded()
{
    ORVEX_SoundImp_GetInterface()->MusicTrackEnded();
}

int OVI_MediaRendererDomain(void)
{
    return mmrenderer_get_domain();
}

void HandleMMREvent(ovdev::bps_event_t *event)
{
    const int state = mmrenderer_event_get_state(event);
    // Only a change into STOPPED without an error counts as a clean end; a stop with an error, or
    // a repeated STOPPED event, does not restart the track.
    if (state != ov_mmr_old_state && state == MMR_STATE_STOPPED) {
        const mmr_error_info_t *error = mmrenderer_event_get_error(event);
        if (error && error->error_code == MMR_ERROR_NONE)
            OV_QNX_MusicTrackEnded();
    }
    // Recorded for every event, so the next one compares with the latest state.
    ov_mmr_old_state = state;
}
