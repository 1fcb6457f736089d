// Decoding of the media renderer's tracks: MP3 files through libmpg123, delivered as
// stereo 16-bit frames at the mixer's rate (mono tracks go to both sides; tracks at
// other rates, 44100 or 48000 Hz, are resampled by the decoder). A track is read whole
// into memory and judged (decoded to its end) before it is played, by the same reading
// the start's check of the program's files runs (mmr_track_damage), so the two give one
// verdict on every file.
#include <mpg123.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio_core.h"
#include "platform/mmrenderer.h"

namespace ovdev {
namespace detail {
namespace {

// The bytes a handle reads, and where it stands in them.
struct Mp3Bytes {
    std::string bytes;
    std::size_t at = 0;
};

mpg123_ssize_t ReadBytes(void *source, void *out, size_t want) {
    Mp3Bytes *m = static_cast<Mp3Bytes *>(source);
    const std::size_t left = m->bytes.size() - m->at;
    const std::size_t n = want < left ? want : left;
    std::memcpy(out, m->bytes.data() + m->at, n);
    m->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekBytes(void *source, off_t offset, int whence) {
    Mp3Bytes *m = static_cast<Mp3Bytes *>(source);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(m->at)
                                                                   : static_cast<off_t>(m->bytes.size());
    const off_t to = base + offset;
    if (to < 0 || to > static_cast<off_t>(m->bytes.size())) return -1;
    m->at = static_cast<std::size_t>(to);
    return to;
}

// A decoder over the bytes, at the mixer's format, its first frame read; null and why
// when it cannot be had.
mpg123_handle *OpenBytes(Mp3Bytes *source, std::string *error) {
    int err = MPG123_OK;
    mpg123_handle *h = mpg123_new(nullptr, &err);
    if (!h) {
        if (error) *error = mpg123_plain_strerror(err);
        return nullptr;
    }
    // Tags are skipped unread (nothing here shows them, and a tag may declare far more
    // than the file holds); junk before a frame is searched for a bounded stretch only.
    // The flags are added to the decoder's own: setting them whole would drop its
    // automatic resampling, and every track not at the mixer's rate would be refused.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_FORCE_STEREO | MPG123_QUIET | MPG123_SKIP_ID3V2, 0.0);
    mpg123_param(h, MPG123_RESYNC_LIMIT, 1024, 0.0);
    mpg123_format_none(h);
    source->at = 0;
    if (mpg123_format(h, kMixRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_replace_reader_handle(h, ReadBytes, SeekBytes, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, source) != MPG123_OK) {
        if (error) *error = mpg123_strerror(h);
        mpg123_delete(h);
        return nullptr;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    const bool read = mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK;
    if (!read || rate != kMixRate || channels != 2 || encoding != MPG123_ENC_SIGNED_16) {
        // A stream that cannot be read says why; one that reads but does not fit says so.
        if (error) *error = read ? "it is not an MP3 track the mixer can play" : mpg123_strerror(h);
        mpg123_close(h);
        mpg123_delete(h);
        return nullptr;
    }
    return h;
}

// Why the bytes are no track the mixer plays to its end, in the decoder's words; empty
// when they are: its first frame found, every frame after it decoded, some sound.
std::string TrackDamage(Mp3Bytes *source) {
    std::string why;
    mpg123_handle *h = OpenBytes(source, &why);
    if (!h) return why.empty() ? "it does not decode" : why;
    std::vector<unsigned char> out(16384);
    std::size_t total = 0;
    for (;;) {
        std::size_t done = 0;
        const int rc = mpg123_read(h, out.data(), out.size(), &done);
        total += done;
        if (rc == MPG123_DONE) break;
        if (rc == MPG123_NEW_FORMAT || (rc == MPG123_OK && done > 0)) continue;
        if (rc == MPG123_OK) break;
        why = rc == MPG123_NEED_MORE ? "it ends inside a frame" : mpg123_strerror(h);
        break;
    }
    mpg123_close(h);
    mpg123_delete(h);
    if (why.empty() && total == 0) why = "it holds no sound";
    return why;
}

class Mp3Track : public TrackDecoder {
public:
    Mp3Track(std::unique_ptr<Mp3Bytes> source, mpg123_handle *handle)
        : source_(std::move(source)), handle_(handle) {}

    ~Mp3Track() override {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }

    int Read(int16_t *stereo, int frames) override {
        unsigned char *out = reinterpret_cast<unsigned char *>(stereo);
        const std::size_t want = static_cast<std::size_t>(frames) * 4;
        std::size_t have = 0;
        while (have < want) {
            std::size_t done = 0;
            const int rc = mpg123_read(handle_, out + have, want - have, &done);
            have += done;
            if (rc == MPG123_DONE) break;
            if (rc == MPG123_NEW_FORMAT || rc == MPG123_NEED_MORE) continue;
            if (rc != MPG123_OK) return have >= 4 ? static_cast<int>(have / 4) : -1;
            if (done == 0) break;
        }
        return static_cast<int>(have / 4);
    }

private:
    std::unique_ptr<Mp3Bytes> source_;
    mpg123_handle *handle_;
};

}  // namespace

std::unique_ptr<TrackDecoder> OpenTrack(const std::string &path, std::string *error) {
    auto source = std::make_unique<Mp3Bytes>();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "it cannot be opened";
        return nullptr;
    }
    source->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "it cannot be read";
        return nullptr;
    }
    const std::string why = TrackDamage(source.get());
    if (!why.empty()) {
        if (error) *error = why;
        return nullptr;
    }
    mpg123_handle *h = OpenBytes(source.get(), error);
    if (!h) return nullptr;
    return std::make_unique<Mp3Track>(std::move(source), h);
}

}  // namespace detail

bool mmr_track_damage(const void *data, std::size_t size, std::string *why) {
    detail::Mp3Bytes source;
    source.bytes.assign(static_cast<const char *>(data), size);
    const std::string damage = detail::TrackDamage(&source);
    if (why) *why = damage;
    return !damage.empty();
}

}  // namespace ovdev
