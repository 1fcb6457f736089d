// Shared set-up of the audio tests (see audio_fixture.h).
#include "tests/audio/audio_fixture.h"

#include "tests/support/program_run.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <stdio.h>
#include <sys/stat.h>
#include <thread>

namespace audiotest {

namespace {

// Appends v as two bytes, low byte first.
void Put16(std::vector<uint8_t> &out, uint16_t v)
{
    out.push_back((uint8_t)(v & 0xff));
    out.push_back((uint8_t)(v >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void MakeDirs(const std::string &path)
{
    // Creates every directory prefix that ends before a '/' and ignores errors, such as a
    // directory that already exists: "a/b/c.wav" creates a and a/b but not the file. Starting at
    // index 1 keeps a leading '/' from producing an empty path.
    for (size_t i = 1; i < path.size(); i++)
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
}

// Engine time in ms, read by the audio thread while the test moves it; Install resets it to
// 100000.
std::atomic<uint32_t> s_clock_now{100000};
std::atomic<uint32_t> s_clock_step{0};

uint32_t ClockNow()
{
    // fetch_add returns the value from before the add, so with step 1 successive reads give
    // 100000, 100001 and so on, and with step 0 every read is the same.
    return s_clock_now.fetch_add(s_clock_step.load());
}
void ClockSleepS(unsigned s)
{
    s_clock_now += s * 1000;
    std::this_thread::sleep_for(std::chrono::seconds(s));
}
void ClockSleepUs(unsigned us)
{
    // Whole milliseconds only: a 999 us sleep moves the clock by 0 but still waits 999 us in real
    // time.
    s_clock_now += us / 1000;
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}
const ov_time_source_t kTestClock = {ClockNow, ClockSleepS, ClockSleepUs, nullptr};

}  // namespace

void TestClock::Install()
{
    // Both counters are reset before the source is installed, so each test starts at the same time
    // whatever an earlier test left behind.
    s_clock_now = 100000;
    s_clock_step = 0;
    OVT_SetTimeSource(&kTestClock);
}

void TestClock::Advance(uint32_t ms)
{
    s_clock_now += ms;
}

uint32_t TestClock::Now()
{
    return s_clock_now.load();
}

void TestClock::SetStepPerRead(uint32_t step)
{
    s_clock_step = step;
}

std::vector<uint8_t> MakeWav(const WavFormat &format, const std::vector<uint8_t> &data)
{
    std::vector<uint8_t> out;
    // A byte_rate of 0 means it is derived: 22050 Hz, mono, 16 bits gives 44100.
    const uint32_t byte_rate = format.byte_rate ? format.byte_rate : format.rate * format.channels * format.bits / 8;
    // A negative data_size declares the real byte count; any other value is written as given, so a
    // header can declare a size unlike the bytes that follow. The RIFF size always uses the real
    // count, 36 + data bytes.
    const uint32_t data_size = format.data_size < 0 ? (uint32_t)data.size() : (uint32_t)format.data_size;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put32(out, (uint32_t)(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, format.fmt_size);
    // Format tag 1 is uncompressed PCM.
    Put16(out, 1);
    Put16(out, format.channels);
    Put32(out, format.rate);
    Put32(out, byte_rate);
    // The block alignment is channels * bits / 8: 2 for mono 16-bit.
    Put16(out, (uint16_t)(format.channels * format.bits / 8));
    Put16(out, format.bits);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, data_size);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> Pcm16(const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> out;
    // Casting to uint16_t keeps the two's-complement bits, so -2 is stored as FE FF.
    for (int16_t s : samples)
        Put16(out, (uint16_t)s);
    return out;
}

std::vector<int16_t> Ramp(int n, int16_t start)
{
    std::vector<int16_t> out;
    for (int i = 0; i < n; i++)
        out.push_back((int16_t)(start + (i % 30000)));
    return out;
}

void WriteFileBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    MakeDirs(path);
    std::ofstream f(path, std::ios::binary);
    f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

bool WaitFor(const std::function<bool()> &cond, int timeout_ms)
{
    // A negative timeout uses the test's overall deadline; the condition is polled every
    // millisecond.
    const double seconds = timeout_ms < 0 ? testsupport::TestDeadline::WaitSeconds() : timeout_ms / 1000.0;
    return testsupport::WaitUntil(seconds, cond, std::chrono::milliseconds(1));
}

std::string GroupName(int n)
{
    char name[32];
    // %.2d pads to two digits: 3 gives "ovChannel03" and 12 gives "ovChannel12".
    snprintf(name, sizeof name, "ovChannel%.2d", n);
    return name;
}

std::vector<uint8_t> WrittenBytes(const std::string &group)
{
    std::vector<uint8_t> out;
    for (const hl::PcmWrite &w : hl::pcm_writes())
        if (w.group == group)
            out.insert(out.end(), w.data.begin(), w.data.end());
    return out;
}

int AcceptedBytes(const std::string &group)
{
    int n = 0;
    // Only positive accepted counts are added, so writes the device refused are skipped.
    for (const hl::PcmWrite &w : hl::pcm_writes())
        if (w.group == group && w.accepted > 0)
            n += w.accepted;
    return n;
}

std::vector<std::string> BusyGroups()
{
    std::vector<std::string> out;
    // StartAudio asserts 12 channels, so channel 12 is the silence channel left out here.
    const std::string silence = GroupName(12);
    for (const hl::PcmWrite &w : hl::pcm_writes()) {
        if (w.accepted <= 0 || w.group == silence)
            continue;
        bool known = false;
        // Each group appears once, in the order it first took bytes.
        for (const std::string &g : out)
            known = known || g == w.group;
        if (!known)
            out.push_back(w.group);
    }
    return out;
}

void AudioTest::SetUp()
{
    EngineTest::SetUp();
    // Sound is turned on and audio is set to manual mode, so output is mixed only when a test
    // calls mix_audio; the test clock is installed before the engine starts.
    harness::record.parms.no_sound = 0;
    harness::switches.developer_mode = true;
    ASSERT_TRUE(hl::set_audio_mode(hl::AudioMode::Manual));
    TestClock::Install();
}

void AudioTest::TearDown()
{
    // Shuts the engine down (the audio thread ends first), then restores real time.
    EngineTest::TearDown();
    ovdev::UseHeadlessBackend();
}

void AudioTest::StartAudio()
{
    StartEngine();
    // Exactly 12 channels are expected, which is what BusyGroups' silence group relies on.
    ASSERT_EQ(channel_count(), 12);
    hl::set_audio_capture(true);
}

void AudioTest::Advance(uint32_t ms)
{
    TestClock::Advance(ms);
}

void AudioTest::PumpPlay(const std::string &group, int total, int max_steps)
{
    for (int step = 0; step < max_steps; step++) {
        // Skipping the 9 characters of "ovChannel" leaves the channel number: "ovChannel03" gives
        // 3.
        const int sub = std::stoi(group.substr(9));
        // Each step waits until one 2048-byte fragment is queued or the whole total has been
        // taken, then returns once all is taken and the queue is empty, and otherwise mixes 1024
        // frames.
        WaitFor([&] { return hl::queued_bytes(sub) >= 2048 || AcceptedBytes(group) >= total; });
        if (AcceptedBytes(group) >= total && hl::queued_bytes(sub) == 0)
            return;
        hl::mix_audio(1024);
    }
}

bool AudioTest::AwaitFeedingPass(int timeout_ms)
{
    SoundImpQNX *sound = imp();
    if (!sound)
        return false;
    const unsigned start = sound->passes.load();
    return WaitFor(
        [&] {
            // The thread is woken on every poll, so a resting thread doesn't stall the wait.
            sound->WakeAudioThread();
            return sound->passes.load() - start >= 2;
        },
        timeout_ms);
}

void AudioTest::MixAndSettle(int frames)
{
    for (int left = frames; left > 0; left -= 1024) {
        // The last step mixes the remainder: 2500 frames are mixed as 1024, 1024 and 452. The
        // failure message counts the frames mixed so far.
        hl::mix_audio(left < 1024 ? left : 1024);
        EXPECT_TRUE(AwaitFeedingPass()) << "the audio thread made no feeding pass after " << frames - left + 1024
                                        << " of " << frames << " frames were mixed";
    }
}

SoundImpQNX *AudioTest::imp()
{
    return ORVEX_SoundImp_GetInterface();
}

int AudioTest::channel_count()
{
    // This dereferences imp(), so it needs the engine started.
    return (int)imp()->channels.size();
}

std::string AudioTest::silence_group()
{
    return GroupName(channel_count());
}

}  // namespace audiotest
