// Music tracks from hostile files: a tag or junk that declares far more than the file
// holds is refused for what the file is, within a small address-space allowance (the
// decoder once reserved every byte a tag declared: 256 MB for a file of 30 bytes).
#include "platform/audio_core.h"
#include "tests/support/address_space_cap.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

std::string WriteTemp(const Bytes &bytes)
{
    char name[] = "/tmp/orvex-mp3-XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    if (fd < 0)
        return "";
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);
    return name;
}

// An ID3v2 tag whose size field (7 bits a byte) declares `size7` in each of its four bytes.
Bytes TagDeclaring(unsigned char version, unsigned char size7)
{
    Bytes b = {'I', 'D', '3', version, 0, 0, size7, size7, size7, size7};
    const char frame[] = "TIT2\0\0\0\x10\0\0\x03" "abc";
    b.insert(b.end(), frame, frame + sizeof frame - 1);
    return b;
}

TEST(Mp3Track, DeclaredLengthsPastTheFileAreRefusedInLittleMemory)
{
    struct Case {
        const char *what;
        Bytes bytes;
    };
    Bytes junk(20000, 0xFF);
    junk[0] = 0;
    Case cases[] = {
        {"an ID3v2.4 tag declaring 256 MB", TagDeclaring(4, 0x7F)},
        {"an ID3v2.3 tag declaring 256 MB", TagDeclaring(3, 0x7F)},
        {"an ID3v2.2 tag declaring 32 MB", TagDeclaring(2, 0x10)},
        {"20000 bytes of sync-like junk", junk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = WriteTemp(c.bytes);
        std::string error;
        {
            testsupport::AddressSpaceCap cap((size_t)64 << 20);
            EXPECT_EQ(ovdev::detail::OpenTrack(path, &error), nullptr);
        }
        // Refused for what the file is, not for memory it could not get.
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find("malloc"), std::string::npos) << error;
        EXPECT_EQ(error.find("memory"), std::string::npos) << error;
        unlink(path.c_str());
    }
}

// ---- Tracks bounded by their files: tiny files, cut frames and junk open and decode
// within a small address-space allowance, never giving more sound than the frames they
// hold; the largest legal frames decode whole within the same allowance.

// The allowance of one track: the decoder's tables and buffers, whatever its file.
constexpr size_t kTrackAllowance = (size_t)16 << 20;
// The most frames a read is asked for.
constexpr int kBlock = 1024;
// One MPEG-1 Layer III frame of the highest bitrate at the highest rate (320 kbps at
// 48 kHz): 960 bytes, its side information and data all zero (silence).
constexpr size_t kFrameBytes = 960;
// Stereo frames at the mixer's rate that one such frame can give: 1152 samples at 48 kHz.
constexpr long kFramesPerFrame = 1152L * ovdev::detail::kMixRate / 48000 + 1;

double Now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// A deadline that only says a decode is stuck (each row takes milliseconds).
constexpr double kStuck = 30.0;

Bytes SilentFrames(int frames)
{
    Bytes b;
    for (int i = 0; i < frames; i++) {
        b.insert(b.end(), {0xFF, 0xFB, 0xE4, 0x00});
        b.insert(b.end(), kFrameBytes - 4, 0);
    }
    return b;
}

// Bytes no encoder wrote, from a fixed seed.
Bytes Junk(size_t n, uint32_t seed)
{
    Bytes b(n);
    for (unsigned char &c : b) {
        seed = seed * 1103515245u + 12345u;
        c = (unsigned char)(seed >> 16);
    }
    return b;
}

// Opens and reads a track under the allowance until it ends, fails or has given more
// than `most` frames (a bound past which the reading stops, so that a decoder giving
// sound its file does not hold fails here rather than reading on). The frames given, or
// -1 when it did not open (the reason in `error`).
long DecodeWithin(const std::string &path, long most, std::string *error)
{
    testsupport::AddressSpaceCap cap(kTrackAllowance);
    std::unique_ptr<ovdev::detail::TrackDecoder> track = ovdev::detail::OpenTrack(path, error);
    if (!track)
        return -1;
    static int16_t block[kBlock * 2];
    long total = 0;
    while (total <= most) {
        const int got = track->Read(block, kBlock);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

TEST(Mp3Track, TinyCutAndJunkFilesGiveNoMoreThanTheirFramesHoldInLittleMemory)
{
    struct Case {
        std::string what;
        Bytes bytes;
        int frames_held;  // whole frames in the file
    };
    std::vector<Case> cases;
    const Bytes frames = SilentFrames(16);
    // Every cut of a frame's header, the frame one byte short and whole, the second frame
    // one byte short and whole, and more whole frames.
    for (size_t cut : {(size_t)0, (size_t)1, (size_t)2, (size_t)3, (size_t)4, (size_t)100, kFrameBytes - 1,
                       kFrameBytes, 2 * kFrameBytes - 1, 2 * kFrameBytes, 4 * kFrameBytes, 16 * kFrameBytes}) {
        cases.push_back({std::to_string(cut) + " bytes of 320 kbps frames", Bytes(frames.begin(), frames.begin() + cut),
                         (int)(cut / kFrameBytes)});
    }
    for (size_t n : {(size_t)64, (size_t)20000, (size_t)1 << 20})
        cases.push_back({std::to_string(n) + " bytes of junk", Junk(n, (uint32_t)n), 0});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteTemp(c.bytes);
        std::string error;
        const long most = (c.frames_held + 1) * kFramesPerFrame;
        const double start = Now();
        const long given = DecodeWithin(path, most, &error);
        EXPECT_LT(Now() - start, kStuck);
        if (given < 0) {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find("memory"), std::string::npos) << error;
        }
        // A file gives no more sound than its whole frames hold (a frame's worth of the
        // resampler's delay allowed).
        EXPECT_LE(given, most) << given << " frames";
        unlink(path.c_str());
    }
}

#ifdef ORVEX_LARGEST_TRACK
// Our test tone at the highest bitrate and rate a track may have (320 kbps, 48 kHz)
// decodes whole, one second of sound, within the same allowance as a tiny file.
TEST(Mp3Track, TheLargestLegalFramesDecodeWholeInLittleMemory)
{
    std::string error;
    const double start = Now();
    const long given = DecodeWithin(ORVEX_LARGEST_TRACK, 10L * ovdev::detail::kMixRate, &error);
    EXPECT_LT(Now() - start, kStuck);
    ASSERT_GE(given, 0) << error;
    EXPECT_NEAR(given, ovdev::detail::kMixRate, ovdev::detail::kMixRate * 0.1);
}
#endif

}  // namespace
