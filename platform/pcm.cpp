// The PCM playback and mixer calls (asound.h) on the device layer's 12 sub-channels.
// Control calls go to the call log; writes, status reads and mixer reads, which the
// engine's audio thread makes continuously, go to the PCM write log instead.
#include "platform/asound.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/audio_core.h"
#include "platform/call_trace.h"

namespace ovdev {
namespace {

using detail::Audio;
using detail::AudioState;
using detail::PcmChannel;

std::string PcmText(const snd_pcm_t *h) { return h ? "pcm" + std::to_string(h->slot) : "null"; }
std::string MixerText(const snd_mixer_t *h) { return h ? "mixer" + std::to_string(h->id) : "null"; }

// The open sub-channel behind a handle (caller holds the audio lock), or null.
PcmChannel *Channel(AudioState &a, const snd_pcm_t *h) {
    // Slots run from 1 to kPcmSubchannels over pcm[slot - 1]; a slot out of range or a closed
    // sub-channel gives null, so calls on it fail with -EINVAL.
    if (!h || h->slot < 1 || h->slot > detail::kPcmSubchannels) return nullptr;
    PcmChannel &ch = a.pcm[h->slot - 1];
    return ch.open ? &ch : nullptr;
}

// A mixer handle counts as open while its id has a notice counter, from snd_mixer_open until
// snd_mixer_close.
bool MixerOpen(AudioState &a, const snd_mixer_t *h) { return h && a.mixer_notices.count(h->id) > 0; }

PcmChannel *GroupChannel(AudioState &a, const char *name) {
    // An empty group name never matches, so an empty name passed in finds nothing; with equal
    // names the lowest slot wins.
    for (PcmChannel &ch : a.pcm)
        if (ch.open && !ch.group_name.empty() && ch.group_name == name) return &ch;
    return nullptr;
}

}  // namespace

int snd_pcm_open_preferred(snd_pcm_t **handle, int *card, int *device, int mode) {
    detail::RecordCallWhenOn("snd_pcm_open_preferred", detail::Args(mode));
    if (detail::ConsumeAudioFailure("snd_pcm_open_preferred")) return -EIO;
    if (!handle || mode != SND_PCM_OPEN_PLAYBACK) return -EINVAL;
    AudioState &a = Audio();
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        int slot = 0;
        // Takes the lowest free slot, 0 meaning none yet: with slots 1 and 2 open, slot 3 is
        // chosen, and with all open the call gives -EBUSY.
        for (int i = 0; i < detail::kPcmSubchannels && !slot; ++i)
            if (!a.pcm[i].open) slot = i + 1;
        if (!slot) return -EBUSY;
        // The slot is reset to a fresh channel, then named after its slot, e.g. PCM Subchannel 3,
        // until snd_pcm_plugin_params gives another group name.
        a.pcm[slot - 1] = PcmChannel();
        a.pcm[slot - 1].open = true;
        char name[32];
        std::snprintf(name, sizeof name, "PCM Subchannel %d", slot);
        a.pcm[slot - 1].group_name = name;
        *handle = new snd_pcm_t{slot};
    }
    if (card) *card = 0;
    if (device) *device = 0;
    // One audio user per open sub-channel; snd_pcm_close removes it only when the channel was
    // still open.
    detail::AddAudioUser();
    return 0;
}

int snd_pcm_close(snd_pcm_t *handle) {
    detail::RecordCallWhenOn("snd_pcm_close", PcmText(handle));
    if (!handle) return 0;
    AudioState &a = Audio();
    bool was_open = false;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        if (PcmChannel *ch = Channel(a, handle)) {
            *ch = PcmChannel();
            was_open = true;
        }
    }
    delete handle;
    if (was_open) detail::RemoveAudioUser();
    return 0;
}

int snd_pcm_plugin_set_disable(snd_pcm_t *handle, unsigned what) {
    detail::RecordCallWhenOn("snd_pcm_plugin_set_disable", PcmText(handle) + ", " + std::to_string(what));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    // The setting itself is ignored; only the handle is checked.
    return Channel(a, handle) ? 0 : -EINVAL;
}

int snd_pcm_nonblock_mode(snd_pcm_t *handle, int on) {
    detail::RecordCallWhenOn("snd_pcm_nonblock_mode", PcmText(handle) + ", " + std::to_string(on));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    return Channel(a, handle) ? 0 : -EINVAL;
}

int snd_pcm_plugin_info(snd_pcm_t *handle, snd_pcm_channel_info_t *info) {
    detail::RecordCallWhenOn("snd_pcm_plugin_info", PcmText(handle));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    if (!Channel(a, handle) || !info) return -EINVAL;
    // The caller's channel field survives the clearing; the rest describes the one format the
    // mixer takes: its rate only, 1 or 2 voices, fragments between the two bounds, and the queue
    // as the largest buffer.
    const int channel = info->channel;
    std::memset(info, 0, sizeof *info);
    info->channel = channel;
    info->min_rate = info->max_rate = detail::kMixRate;
    info->min_voices = 1;
    info->max_voices = 2;
    info->min_fragment_size = detail::kMinFragmentBytes;
    info->max_fragment_size = detail::kMaxFragmentBytes;
    info->max_buffer_size = detail::kQueueBytes;
    return 0;
}

int snd_pcm_plugin_params(snd_pcm_t *handle, snd_pcm_channel_params_t *params) {
    detail::RecordCallWhenOn("snd_pcm_plugin_params",
           params ? PcmText(handle) + ", " + detail::Args(params->format.format, params->format.rate,
                                                          params->format.voices, params->buf.block.frag_size,
                                                          static_cast<const char *>(params->sw_mixer_subchn_name))
                  : PcmText(handle) + ", null");
    if (detail::ConsumeAudioFailure("snd_pcm_plugin_params")) return -EIO;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    PcmChannel *ch = Channel(a, handle);
    if (!ch || !params || params->channel != SND_PCM_CHANNEL_PLAYBACK) return -EINVAL;
    const snd_pcm_format_t &f = params->format;
    if (f.format != SND_PCM_SFMT_S16_LE || f.rate != detail::kMixRate || f.voices < 1 || f.voices > 2)
        return -EINVAL;
    int frag = params->buf.block.frag_size;
    // The fragment is clamped to the bounds, then rounded down to a multiple of 4 bytes, one
    // stereo frame of 16-bit samples; e.g. 1030 within the bounds becomes 1028.
    frag = std::clamp(frag, detail::kMinFragmentBytes, detail::kMaxFragmentBytes) & ~3;
    ch->voices = f.voices;
    ch->frag_size = frag;
    // The name field may fill its array with no terminator, so it is copied with one added; an
    // empty name keeps the group name the channel had.
    char name[sizeof params->sw_mixer_subchn_name + 1];
    std::memcpy(name, params->sw_mixer_subchn_name, sizeof params->sw_mixer_subchn_name);
    name[sizeof params->sw_mixer_subchn_name] = 0;
    if (name[0]) ch->group_name = name;
    // Params discard queued bytes and always leave READY, which prepare and setup need since they
    // refuse a NOTREADY channel; the order is params, prepare, then writes.
    ch->queue.clear();
    ch->state = SND_PCM_STATUS_READY;
    return 0;
}

int snd_pcm_plugin_prepare(snd_pcm_t *handle, int channel) {
    detail::RecordCallWhenOn("snd_pcm_plugin_prepare", PcmText(handle) + ", " + std::to_string(channel));
    if (detail::ConsumeAudioFailure("snd_pcm_plugin_prepare")) return -EIO;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    PcmChannel *ch = Channel(a, handle);
    if (!ch || channel != SND_PCM_CHANNEL_PLAYBACK || ch->state == SND_PCM_STATUS_NOTREADY) return -EINVAL;
    ch->queue.clear();
    ch->state = SND_PCM_STATUS_PREPARED;
    return 0;
}

int snd_pcm_plugin_setup(snd_pcm_t *handle, snd_pcm_channel_setup_t *setup) {
    detail::RecordCallWhenOn("snd_pcm_plugin_setup", PcmText(handle));
    if (detail::ConsumeAudioFailure("snd_pcm_plugin_setup")) return -EIO;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    PcmChannel *ch = Channel(a, handle);
    if (!ch || !setup || ch->state == SND_PCM_STATUS_NOTREADY) return -EINVAL;
    // The caller's mixer_gid pointer and channel survive the clearing, and that group id is filled
    // with the channel's group name for later snd_mixer_group_read and write calls.
    snd_mixer_gid_t *gid = setup->mixer_gid;
    const int channel = setup->channel;
    std::memset(setup, 0, sizeof *setup);
    setup->channel = channel;
    setup->mode = SND_PCM_MODE_BLOCK;
    setup->format = {1, SND_PCM_SFMT_S16_LE, detail::kMixRate, ch->voices};
    setup->buf.block.frag_size = ch->frag_size;
    // frags counts the whole fragments of the size set by params that fit the queue.
    setup->buf.block.frags = detail::kQueueBytes / ch->frag_size;
    setup->buf.block.frags_min = 1;
    setup->buf.block.frags_max = detail::kQueueBytes / ch->frag_size;
    setup->mixer_device = 0;
    setup->mixer_gid = gid;
    if (gid) {
        std::memset(gid, 0, sizeof *gid);
        std::snprintf(gid->name, sizeof gid->name, "%s", ch->group_name.c_str());
    }
    return 0;
}

int snd_pcm_plugin_write(snd_pcm_t *handle, const void *data, std::size_t size) {
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    PcmChannel *ch = Channel(a, handle);
    // Failures here return -1 with errno, unlike the -errno results of the control calls.
    int accepted = -1;
    if (!ch || (!data && size > 0)) {
        errno = EINVAL;
    } else if (ch->state != SND_PCM_STATUS_PREPARED && ch->state != SND_PCM_STATUS_RUNNING) {
        errno = EPIPE;
    } else {
        const std::size_t space = detail::kQueueBytes - ch->queue.size();
        // A write that fits is taken whole; otherwise only whole fragments of the free space: with
        // 1024-byte fragments, 2500 bytes free and 4096 offered, 2048 are taken, and with less
        // than a fragment free 0 is returned.
        std::size_t take = size <= space ? size : space / ch->frag_size * ch->frag_size;
        const uint8_t *bytes = static_cast<const uint8_t *>(data);
        ch->queue.insert(ch->queue.end(), bytes, bytes + take);
        // The first bytes taken move PREPARED to RUNNING; a write of 0 bytes changes no state.
        if (take > 0 && ch->state == SND_PCM_STATUS_PREPARED) ch->state = SND_PCM_STATUS_RUNNING;
        accepted = static_cast<int>(take);
    }
    // Every write on an open channel is recorded, refused ones with accepted -1; the bytes are
    // kept only when capture is on, and the log keeps only the newest kMaxWrites entries.
    if (ch && detail::Recording()) {
        headless::PcmWrite w;
        w.subchannel = handle->slot;
        w.group = ch->group_name;
        w.requested = static_cast<int>(size);
        w.accepted = accepted;
        if (a.capture && accepted > 0) {
            const uint8_t *bytes = static_cast<const uint8_t *>(data);
            w.data.assign(bytes, bytes + accepted);
        }
        a.writes.push_back(std::move(w));
        if (a.writes.size() > detail::kMaxWrites) a.writes.pop_front();
    }
    return accepted;
}

int snd_pcm_plugin_status(snd_pcm_t *handle, snd_pcm_channel_status_t *status) {
    // Status reads are not logged, yet they can take an injected failure.
    if (detail::ConsumeAudioFailure("snd_pcm_plugin_status")) return -EIO;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    PcmChannel *ch = Channel(a, handle);
    if (!ch || !status) return -EINVAL;
    const int channel = status->channel;
    std::memset(status, 0, sizeof *status);
    status->channel = channel;
    status->status = ch->state;
    status->count = static_cast<int>(ch->queue.size());
    status->underrun = ch->underruns;
    return 0;
}

int snd_pcm_plugin_playback_drain(snd_pcm_t *handle) {
    detail::RecordCallWhenOn("snd_pcm_plugin_playback_drain", PcmText(handle));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    PcmChannel *ch = Channel(a, handle);
    if (!ch) return -EINVAL;
    // Drain discards the queue instead of playing it out and returns the channel to READY, so it
    // must be prepared again before the next write.
    ch->queue.clear();
    if (ch->state != SND_PCM_STATUS_NOTREADY) ch->state = SND_PCM_STATUS_READY;
    return 0;
}

int snd_mixer_open(snd_mixer_t **handle, int card, int device) {
    detail::RecordCallWhenOn("snd_mixer_open", detail::Args(card, device));
    if (detail::ConsumeAudioFailure("snd_mixer_open")) return -EIO;
    if (!handle || card != 0 || device != 0) return -EINVAL;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    const int id = a.next_id++;
    // Each mixer handle has a counter of group changes not yet read, starting at 0.
    a.mixer_notices[id] = 0;
    *handle = new snd_mixer_t{id};
    return 0;
}

int snd_mixer_close(snd_mixer_t *handle) {
    detail::RecordCallWhenOn("snd_mixer_close", MixerText(handle));
    if (!handle) return 0;
    AudioState &a = Audio();
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        a.mixer_notices.erase(handle->id);
    }
    delete handle;
    return 0;
}

int snd_mixer_read(snd_mixer_t *handle, snd_mixer_callbacks_t *callbacks) {
    AudioState &a = Audio();
    int pending = 0;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        if (!MixerOpen(a, handle)) return -EINVAL;
        // The pending notices are taken and reset under the lock, and the callbacks run after it
        // is released, since a callback calling back into these functions would otherwise try to
        // take the mutex this thread already holds.
        pending = a.mixer_notices[handle->id];
        a.mixer_notices[handle->id] = 0;
    }
    if (callbacks && callbacks->group)
        for (int i = 0; i < pending; ++i) callbacks->group(callbacks->private_data, 0, nullptr);
    return pending;
}

int snd_mixer_group_read(snd_mixer_t *handle, snd_mixer_group_t *group) {
    detail::RecordCallWhenOn("snd_mixer_group_read", MixerText(handle) + ", " +
                                       (group ? detail::ArgText(static_cast<const char *>(group->gid.name)) : "null"));
    if (detail::ConsumeAudioFailure("snd_mixer_group_read")) return -EIO;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    if (!MixerOpen(a, handle) || !group) return -EINVAL;
    // The name is terminated in the caller's struct, overwriting its last byte, before it is
    // matched.
    group->gid.name[sizeof group->gid.name - 1] = 0;
    PcmChannel *ch = GroupChannel(a, group->gid.name);
    if (!ch) return -ENOENT;
    group->channels = SND_MIXER_CHN_MASK_FRONT_LEFT | SND_MIXER_CHN_MASK_FRONT_RIGHT;
    group->min = 0;
    group->max = detail::kGroupMax;
    group->volume.names.front_left = ch->group_left;
    group->volume.names.front_right = ch->group_right;
    return 0;
}

int snd_mixer_group_write(snd_mixer_t *handle, const snd_mixer_group_t *group) {
    detail::RecordCallWhenOn("snd_mixer_group_write",
           MixerText(handle) + ", " +
               (group ? detail::Args(static_cast<const char *>(group->gid.name), group->volume.names.front_left,
                                     group->volume.names.front_right)
                      : std::string("null")));
    if (detail::ConsumeAudioFailure("snd_mixer_group_write")) return -EIO;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    if (!MixerOpen(a, handle) || !group) return -EINVAL;
    // The group is const here, so its name is copied with a terminator added instead.
    char name[sizeof group->gid.name + 1];
    std::memcpy(name, group->gid.name, sizeof group->gid.name);
    name[sizeof group->gid.name] = 0;
    PcmChannel *ch = GroupChannel(a, name);
    if (!ch) return -ENOENT;
    // Out-of-range levels are clamped, e.g. -5 becomes 0 and any level above kGroupMax becomes
    // kGroupMax.
    ch->group_left = std::clamp(group->volume.names.front_left, 0, detail::kGroupMax);
    ch->group_right = std::clamp(group->volume.names.front_right, 0, detail::kGroupMax);
    // Every open mixer handle, the writer's included, gets a notice, even when the levels did not
    // change.
    for (auto &notice : a.mixer_notices) notice.second++;
    return 0;
}

}  // namespace ovdev
