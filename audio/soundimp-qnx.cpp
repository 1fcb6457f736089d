// The sound operations of the platform implementation: loading and freeing samples,
// starting plays (instance limit, free channel, format check, play ids), the channel
// operations by play id, the master volume, the device's volume levels (shared by the
// channels and the music) and the window state.
#include "audio/soundimp-qnx.h"
#include "audio/sound.h"
#include "core/ov_state.h"
#include "nmaths.h"

#include <stdlib.h>
#include <string.h>

// Each channel's level and the music's level are scaled by this value; SetMasterVolume keeps it
// within 0..1.
float ov_qnx_master_volume = 1.0f;

int QNX_VolumeLevel(float v)
{
    // Worked values: v = 0.5 gives 50 percent and level 60; v = 1 gives 80; v = 0.005 truncates to
    // 0 percent and gives silence, not 40.
    const int percent = (int)(Clamp01(v) * 100);
    return percent > 0 ? (int)(percent * 0.4) + 40 : 0;
}

namespace {

bool IsMusicName(const char *name)
{
    // Files under "music/" are music; LoadSound accepts them only as ".mp3".
    return strncmp(name, "music/", 6) == 0;
}

bool HasMp3Ending(const char *name)
{
    size_t n = strlen(name);
    return n >= 4 && strcasecmp(name + n - 4, ".mp3") == 0;
}

ovSample *SampleOf(ov_sound_t *sound)
{
    return sound ? (ovSample *)sound->imp_data[1] : nullptr;
}

}  // namespace

SoundImpQNX *ORVEX_SoundImp_GetInterface()
{
    static SoundImpQNX *si_qnx = new SoundImpQNX;
    return si_qnx;
}

bool SoundImpQNX::LoadSound(ov_sound_t *sound, const char *file)
{
    if (!sound || !file)
        return false;
    // A music file with any other ending is refused before a sample is made, so the record stays
    // empty.
    if (IsMusicName(file) && !HasMp3Ending(file))
        return false;
    // A record that still holds data (a re-initialisation, an earlier candidate)
    // gives it up first, so no sample is left behind.
    if (SampleOf(sound))
        FreeSound(sound);
    ovSample *sample = new ovSample;
    sample->sound = sound;
    sound->imp_data[1] = sample;
    if (sample->Load(file))
        return true;
    // After a failed Load, the record is reset before the sample is deleted, so it never points at
    // freed data.
    sound->imp_data[1] = nullptr;
    delete sample;
    return false;
}

void SoundImpQNX::FreeSound(ov_sound_t *sound)
{
    ovSample *sample = SampleOf(sound);
    if (!sample)
        return;
    bool held = false;
    // Without the mutex, before Initialize or after Shutdown, no channel is scanned, and the
    // sample is deleted at once.
    if (mutex) {
        OV_LockMutex(mutex);
        for (ovSoundChannel *ch : channels)
            if (ch->sample == sample && ch->pcm && ch->mixer) {
                StopChannelLocked(ch);
                held = true;
            }
        OV_UnlockMutex(mutex);
    }
    // A channel that was using the sample may still be inside a feeding pass. Waiting out a pass
    // that began after the stop keeps the delete below from freeing data the audio thread still
    // reads.
    if (held) {
        OVT_Sleep(80);
        WaitForFeedingPass();  // the audio thread may still look at the sample
    }
    sound->imp_data[1] = nullptr;
    delete sample;
}

void SoundImpQNX::SetMasterVolume(float volume)
{
    // Music and channel levels are products with the master volume, so both are sent again.
    ov_qnx_master_volume = Clamp01(volume);
    if (player.music) {
        player.music_volume = Clamp01(player.music_volume);
        player.SendLevel(player.music_volume * ov_qnx_master_volume);
    }
    for (ovSoundChannel *ch : channels)
        if (ch->playing && ch->sample)
            SetVolume(ch, ch->volume);
}

long SoundImpQNX::PlaySound(ov_sound_t *sound, float volume, float, float)
{
    // A zero or negative volume starts nothing and returns 0, which callers read as no channel.
    if (volume <= 0.0f)
        return 0;
    ovSample *sample = SampleOf(sound);
    if (!sample)
        return 0;
    // Up to three plays of one sound can run at once: with three channels already holding it, the
    // fourth start is refused.
    if (GetNumberOfSoundInstancesPlaying(sound) > 2)
        return 0;
    ovSoundChannel *ch = GetFreeChannel();
    if (!ch)
        return 0;
    const int voices = ch->params.format.voices;
    const int rate = ch->params.format.rate;
    // The sample must match the channel's voice count, and its rate must be within 2000 Hz of the
    // channel's: a 22050 Hz channel takes 20050 to 24050 Hz. Either way the channel is given a
    // play id below.
    if (sample->channels == voices && abs(sample->rate - rate) <= 2000) {
        StartOnChannel(ch, sample);
        SetVolume(ch, volume);
    } else {
        OV_Printf("Sample format mismatch with '%s': %dHz num_channels=%d", sound->name ? sound->name : "",
                  sample->rate, sample->channels);
    }
    // Play ids count up from 1, so 0 keeps meaning no play.
    ch->play_id = next_play_id++;
    return ch->play_id;
}

void SoundImpQNX::StopChannel(long id)
{
    if (!id)
        return;
    ovSoundChannel *ch = GetChannelById(id);
    if (!ch || !mutex)
        return;
    OV_LockMutex(mutex);
    StopChannelLocked(ch);
    OV_UnlockMutex(mutex);
}

void SoundImpQNX::SetChannelVolume(long id, float volume)
{
    ovSoundChannel *ch = GetChannelById(id);
    if (ch && ch->playing && ch->sample)
        SetVolume(ch, volume);
}

void SoundImpQNX::SetChannelPaused(long id, bool paused)
{
    ovSoundChannel *ch = GetChannelById(id);
    if (ch && ch->playing && ch->sample) {
        ch->paused = paused;
        if (!paused)
            WakeAudioThread();
    }
}

void SoundImpQNX::SetChannelLooping(long id, bool looping)
{
    if (ovSoundChannel *ch = GetChannelById(id))
        ch->looping = looping;
}

bool SoundImpQNX::IsChannelAlive(long id)
{
    return id != 0 && GetChannelById(id) != nullptr;
}

ov_sound_t *SoundImpQNX::GetChannelSound(long id)
{
    if (!id)
        return nullptr;
    ovSoundChannel *ch = GetChannelById(id);
    ovSample *s = ch ? ch->sample.load() : nullptr;
    return s ? s->sound : nullptr;
}

void SoundImpQNX::SlideChannelVolume(long id, float target, float)
{
    // A negative target stops the channel, as OV_StopChannelWithFade asks. The slide time is not
    // used, so any other target takes effect at once.
    if (target < 0.0f)
        StopChannel(id);
    else
        SetChannelVolume(id, target);
}

int SoundImpQNX::GetNumberOfSoundInstancesPlaying(ov_sound_t *sound)
{
    int n = 0;
    for (ovSoundChannel *ch : channels) {
        // A channel is counted by the sample it holds, whether or not it is marked playing.
        ovSample *s = ch->sample;
        if (s && s->sound == sound)
            n++;
    }
    return n;
}

void SoundImpQNX::ActivateWindow(bool active)
{
    if (player.music && player.context) {
        if (!active) {
            ovdev::mmr_stop(player.context);
        } else {
            ovdev::mmr_play(player.context);
            // Forgetting the last level makes SendLevel send even an unchanged level to the
            // restarted renderer.
            player.last_level = -1;
            player.music_volume = Clamp01(player.music_volume);
            player.SendLevel(player.music_volume * ov_qnx_master_volume);
        }
    }
    // Feeding passes run only while this is true.
    running = active;
}
