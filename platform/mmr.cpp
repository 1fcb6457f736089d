// The media renderer calls (mmrenderer.h): connections, contexts with one output and
// one track, output parameters, state events, and the text dictionaries they take.
#include "platform/mmrenderer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ntextnumber.h"
#include "platform/audio_core.h"
#include "platform/call_trace.h"
#include "platform/event_queue.h"

namespace ovdev {
namespace {

using detail::Audio;
using detail::AudioState;
using detail::MediaContext;

std::string ConnText(const mmr_connection_t *c) { return c ? "conn" + std::to_string(c->id) : "null"; }
std::string CtxText(const mmr_context_t *c) { return c ? "mctx" + std::to_string(c->id) : "null"; }

// Renders a dictionary for the call log only: a dictionary holding volume set to 60 gives
// {"volume": "60"}, with a comma before every pair but the first.
std::string DictText(const strm_dict_t *d) {
    if (!d) return "null";
    std::string text = "{";
    for (const auto &kv : d->values) {
        if (text.size() > 1) text += ", ";
        text += "\"" + kv.first + "\": \"" + kv.second + "\"";
    }
    return text + "}";
}

// The context behind a handle (caller holds the audio lock); the handle is only
// compared, never read, so a stale one finds nothing.
MediaContext *Find(AudioState &a, const mmr_context_t *ctx) {
    if (!ctx) return nullptr;
    for (auto &c : a.contexts)
        if (c->handle.get() == ctx) return c.get();
    return nullptr;
}

// A null or disconnected handle never matches, since every stored connection comes from
// make_unique and mmr_disconnect erases it.
bool Connected(AudioState &a, const mmr_connection_t *conn) {
    for (auto &c : a.connections)
        if (c.get() == conn) return true;
    return false;
}

// Moves the context to a state, queueing the event when the state changes (or always,
// for play). error_code < 0: no error record.
void Transition(MediaContext &c, int state, int error_code, bool always) {
    // Because mmr_play passes always, play on a context already PLAYING still queues a fresh
    // PLAYING event; other callers queue only on a real change, e.g. mmr_input_attach on a STOPPED
    // context queues nothing.
    if (c.state == state && !always) return;
    c.state = state;
    detail::QueueMediaEvent(c, state, error_code);
}

int Err(int err) {
    errno = err;
    return -1;
}

}  // namespace

// The call is logged before the injected failure is consumed, so a refused connect still appears
// in the call log.
mmr_connection_t *mmr_connect(const char *name) {
    detail::RecordCallWhenOn("mmr_connect", detail::ArgText(name));
    if (detail::ConsumeAudioFailure("mmr_connect")) return nullptr;
    AudioState &a = Audio();
    mmr_connection_t *handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        // Ids come from the one next_id counter also used for contexts, event requests and mixers,
        // so no two handles of any kind share an id; the unique_ptr keeps the handle's address
        // fixed when the vector grows.
        a.connections.push_back(std::make_unique<mmr_connection_t>(mmr_connection_t{a.next_id++}));
        handle = a.connections.back().get();
    }
    // Each connect adds one audio user; mmr_disconnect removes one only for a connection it found,
    // so a repeated or unknown disconnect leaves the count as it was.
    detail::AddAudioUser();
    return handle;
}

void mmr_disconnect(mmr_connection_t *connection) {
    detail::RecordCallWhenOn("mmr_disconnect", ConnText(connection));
    AudioState &a = Audio();
    bool found = false;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        for (auto it = a.connections.begin(); it != a.connections.end(); ++it) {
            if (it->get() != connection) continue;
            // The connection's contexts go first, freeing their handles and decoders, so no
            // context is left pointing at the connection erased next; no state event is queued for
            // them.
            a.contexts.erase(std::remove_if(a.contexts.begin(), a.contexts.end(),
                                            [&](const std::unique_ptr<MediaContext> &c) {
                                                return c->connection == connection;
                                            }),
                             a.contexts.end());
            a.connections.erase(it);
            found = true;
            break;
        }
    }
    if (found) detail::RemoveAudioUser();
}

mmr_context_t *mmr_context_create(mmr_connection_t *connection, const char *name, unsigned flags, int mode) {
    detail::RecordCallWhenOn("mmr_context_create", ConnText(connection) + ", " + detail::Args(name, flags, mode));
    if (detail::ConsumeAudioFailure("mmr_context_create")) return nullptr;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    if (!Connected(a, connection) || !name || !name[0]) {
        errno = EINVAL;
        return nullptr;
    }
    // Names are unique across all open contexts, not only this connection's; flags and mode are
    // only logged.
    for (auto &c : a.contexts)
        if (c->name == name) {
            errno = EEXIST;
            return nullptr;
        }
    auto c = std::make_unique<MediaContext>();
    c->handle = std::make_unique<mmr_context_t>(mmr_context_t{a.next_id++});
    c->connection = connection;
    c->name = name;
    mmr_context_t *handle = c->handle.get();
    a.contexts.push_back(std::move(c));
    return handle;
}

int mmr_context_destroy(mmr_context_t *context) {
    detail::RecordCallWhenOn("mmr_context_destroy", CtxText(context));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    for (auto it = a.contexts.begin(); it != a.contexts.end(); ++it) {
        if ((*it)->handle.get() != context) continue;
        // Erasing frees the decoder and handle with the context; unlike mmr_stop, no state event
        // is queued.
        a.contexts.erase(it);
        return 0;
    }
    return Err(EINVAL);
}

int mmr_output_attach(mmr_context_t *context, const char *url, const char *type) {
    detail::RecordCallWhenOn("mmr_output_attach", CtxText(context) + ", " + detail::Args(url, type));
    if (detail::ConsumeAudioFailure("mmr_output_attach")) return -1;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    MediaContext *c = Find(a, context);
    // Only the URL's prefix is checked, so any audio: URL is taken, while the type must be exactly
    // audio; success returns 0, the only output id mmr_output_parameters accepts.
    if (!c || !url || !type || std::strncmp(url, "audio:", 6) != 0 || std::strcmp(type, "audio") != 0)
        return Err(EINVAL);
    c->output = true;
    return 0;
}

int mmr_output_parameters(mmr_context_t *context, int output_id, strm_dict_t *parameters) {
    // Taken at once, so the dictionary is freed on every return, the error ones included, yet
    // still alive for the logging below.
    std::unique_ptr<strm_dict_t> owned(parameters);
    detail::RecordCallWhenOn("mmr_output_parameters", CtxText(context) + ", " + std::to_string(output_id) + ", " + DictText(parameters));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    MediaContext *c = Find(a, context);
    if (!c || !c->output || output_id != 0 || !parameters) return Err(EINVAL);
    auto it = parameters->values.find("volume");
    if (it != parameters->values.end()) {
        int v = 0;
        // The value is read by nTextReadInt over the whole text between 0 and 100, and a blank at
        // either end is refused too; a refused value leaves the earlier volume, and a dictionary
        // without volume changes nothing and returns 0.
        if (nTextReadInt(it->second.c_str(), &v, 0, 100, NTEXT_WHOLE_TEXT) != NTEXT_NUMBER ||
            std::isspace(static_cast<unsigned char>(it->second[0])) ||
            std::isspace(static_cast<unsigned char>(it->second.back())))
            return Err(EINVAL);
        c->volume = v;
    }
    return 0;
}

int mmr_input_attach(mmr_context_t *context, const char *url, const char *type) {
    detail::RecordCallWhenOn("mmr_input_attach", CtxText(context) + ", " + detail::Args(url, type));
    if (detail::ConsumeAudioFailure("mmr_input_attach")) return -1;
    if (!url || !type || std::strcmp(type, "track") != 0 || std::strncmp(url, "file://", 7) != 0)
        return Err(EINVAL);
    const std::string path = url + 7;
    // The file is opened only to prove it can be read, before the audio lock is taken; any open
    // failure is reported as ENOENT.
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return Err(ENOENT);
    std::fclose(f);
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    MediaContext *c = Find(a, context);
    if (!c) return Err(EINVAL);
    // Any decoder of the previous track is dropped, so a context that was PLAYING becomes STOPPED
    // and queues a STOPPED event without an error record.
    c->decoder.reset();
    c->url = url;
    c->path = path;
    Transition(*c, MMR_STATE_STOPPED, -1, false);
    return 0;
}

int mmr_input_detach(mmr_context_t *context) {
    detail::RecordCallWhenOn("mmr_input_detach", CtxText(context));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    MediaContext *c = Find(a, context);
    if (!c) return Err(EINVAL);
    c->decoder.reset();
    c->url.clear();
    c->path.clear();
    Transition(*c, MMR_STATE_IDLE, -1, false);
    return 0;
}

int mmr_play(mmr_context_t *context) {
    detail::RecordCallWhenOn("mmr_play", CtxText(context));
    if (detail::ConsumeAudioFailure("mmr_play")) return -1;
    AudioState &a = Audio();
    std::string path;
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        MediaContext *c = Find(a, context);
        if (!c || c->path.empty()) return Err(EINVAL);
        // Already playing: the track goes on from where it is, and only another PLAYING event is
        // queued.
        if (c->state == MMR_STATE_PLAYING) {
            Transition(*c, MMR_STATE_PLAYING, -1, true);
            return 0;
        }
        // The path is copied so the file can be read and decoded below without holding the audio
        // lock.
        path = c->path;
    }
    // Decoding starts from the beginning; a track that cannot be decoded still plays,
    // and the mixer ends it at once with an error code.
    std::string why;
    std::unique_ptr<detail::TrackDecoder> decoder = detail::OpenTrack(path, &why);
    if (!decoder) std::fprintf(stderr, "media renderer: %s: %s\n", path.c_str(), why.c_str());
    std::lock_guard<std::mutex> lock(a.mutex);
    MediaContext *c = Find(a, context);
    // The lock was released while decoding, so the context may have been destroyed or given
    // another track meanwhile; then the new decoder is discarded and play fails.
    if (!c || c->path != path) return Err(EINVAL);
    c->decoder = std::move(decoder);
    Transition(*c, MMR_STATE_PLAYING, -1, true);
    return 0;
}

int mmr_stop(mmr_context_t *context) {
    detail::RecordCallWhenOn("mmr_stop", CtxText(context));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    MediaContext *c = Find(a, context);
    if (!c) return Err(EINVAL);
    // Dropping the decoder is what makes the next mmr_play start over; a context that was not
    // PLAYING gets no event and still returns 0.
    c->decoder.reset();
    if (c->state == MMR_STATE_PLAYING) Transition(*c, MMR_STATE_STOPPED, -1, false);
    return 0;
}

strm_dict_t *strm_dict_new() { return new strm_dict_t; }

strm_dict_t *strm_dict_set(strm_dict_t *dict, const char *key, const char *value) {
    // The dictionary passed in is owned from here and freed on every path; the result is always a
    // new copy, so that pointer must not be used again. An empty key is refused.
    std::unique_ptr<strm_dict_t> old(dict);
    if (!dict || !key || !key[0] || !value) return nullptr;
    auto next = std::make_unique<strm_dict_t>(*dict);
    next->values[key] = value;
    return next.release();
}

const char *strm_dict_find_value(const strm_dict_t *dict, const char *key) {
    // The result points into the dictionary's own string, so it dies when strm_dict_set or
    // strm_dict_destroy consumes that dictionary.
    if (!dict || !key) return nullptr;
    auto it = dict->values.find(key);
    return it == dict->values.end() ? nullptr : it->second.c_str();
}

void strm_dict_destroy(strm_dict_t *dict) { delete dict; }

int mmrenderer_get_domain() { return DOMAIN_MEDIA_RENDERER; }

int mmrenderer_request_events(const char *context_name, unsigned flags, int user_data) {
    detail::RecordCallWhenOn("mmrenderer_request_events", detail::Args(context_name, flags, user_data));
    if (detail::ConsumeAudioFailure("mmrenderer_request_events")) return 0;
    if (!context_name || !context_name[0]) return 0;
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    // Each call gets its own id even for a name already requested; flags and user_data are only
    // logged.
    const int id = a.next_id++;
    a.event_requests[id] = context_name;
    return id;
}

int mmrenderer_stop_events(int request) {
    detail::RecordCallWhenOn("mmrenderer_stop_events", detail::Args(request));
    AudioState &a = Audio();
    std::lock_guard<std::mutex> lock(a.mutex);
    return a.event_requests.erase(request) ? 0 : -1;
}

int mmrenderer_event_get_state(bps_event_t *event) {
    if (!event || event->domain != DOMAIN_MEDIA_RENDERER) return -1;
    const EventProperty *p = event->payload.find(MMRENDERER_PROPERTY_STATE);
    // The state is the first value of the state property; an event without one gives -1, like an
    // event of another domain.
    return p && !p->values.empty() ? p->values[0] : -1;
}

const mmr_error_info_t *mmrenderer_event_get_error(bps_event_t *event) {
    thread_local mmr_error_info_t info;
    if (!event || event->domain != DOMAIN_MEDIA_RENDERER) return nullptr;
    const EventProperty *p = event->payload.find(MMRENDERER_PROPERTY_ERROR_CODE);
    if (!p || p->values.empty()) return nullptr;
    info.error_code = static_cast<unsigned>(p->values[0]);
    return &info;
}

}  // namespace ovdev
