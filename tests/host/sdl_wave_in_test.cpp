// Capture end to end through SDL's disk audio driver: a raw file as the
// microphone, a device that disappears, and no driver at all.
#include "host/sdl_wave_in.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sndin.h"
#include "audio/test_wave_in.h"

namespace qx {
namespace {

constexpr int kFrame = 1024;

// A distinct, never-zero value for each position of the recording.
int16_t Pattern(size_t i) { return static_cast<int16_t>(1 + (i * 7919) % 30011); }

// A raw signed 16-bit little-endian mono file, as the disk driver reads it.
std::string WriteMicrophone(size_t samples) {
    const std::string path = testing::TempDir() + "qx_mic_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                             std::to_string(getpid()) + ".raw";
    FILE* f = std::fopen(path.c_str(), "wb");
    for (size_t i = 0; i < samples; ++i) {
        const uint16_t v = static_cast<uint16_t>(Pattern(i));
        const unsigned char bytes[2] = {static_cast<unsigned char>(v & 0xFF),
                                        static_cast<unsigned char>(v >> 8)};
        std::fwrite(bytes, 1, 2, f);
    }
    std::fclose(f);
    return path;
}

// Reads frames until `count` samples have come (or five seconds pass).
std::vector<int16_t> ReadSamples(size_t count) {
    std::vector<int16_t> out;
    std::vector<int16_t> frame(kFrame);
    WaitUntil([&] {
        while (out.size() < count && Sndin::ReadFrame(frame.data(), kFrame)) {
            out.insert(out.end(), frame.begin(), frame.end());
        }
        return out.size() >= count;
    });
    return out;
}

class ThreadedSdlCapture : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        path_ = WriteMicrophone(kSamples);
        setenv("SDL_DISKAUDIOFILEIN", path_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "5", 1);  // 256 samples every 5 ms: 4.6 times real time
        Sndin::UseWaveIn(&wave_);
        ASSERT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount), 0);
    }
    void TearDown() override {
        Sndin::Close();
        Sndin::UseWaveIn(nullptr);
        EXPECT_FALSE(wave_.IsOpen());
        std::remove(path_.c_str());
    }
    static constexpr size_t kSamples = 8 * kFrame + 300;

    SdlWaveIn wave_;
    std::string path_;
};

TEST_F(ThreadedSdlCapture, RecordingArrivesIntactAndInOrderThenSilence) {
    const std::vector<int16_t> got = ReadSamples(kSamples + kFrame);
    ASSERT_GE(got.size(), kSamples + kFrame);
    size_t wrong = 0;
    for (size_t i = 0; i < kSamples; ++i) wrong += got[i] != Pattern(i);
    EXPECT_EQ(wrong, 0u);
    for (size_t i = kSamples; i < kSamples + kFrame; ++i) ASSERT_EQ(got[i], 0) << i;
    char stats[Sndin::kStatsSize];
    Sndin::FormatStats(stats, sizeof stats);
    EXPECT_EQ(std::string(stats).find("nSndinOverflow = 0\n"), 0u) << stats;
}

TEST_F(ThreadedSdlCapture, RemovedDeviceStopsFramesAndARestartRecovers) {
    ASSERT_EQ(ReadSamples(kFrame).size(), static_cast<size_t>(kFrame));
    wave_.OnDeviceRemoved(wave_.DeviceId() + 1);  // someone else's device
    EXPECT_FALSE(wave_.Lost());
    wave_.OnDeviceRemoved(wave_.DeviceId());
    EXPECT_TRUE(wave_.Lost());

    // Whatever was already recorded drains; then nothing more comes.
    std::vector<int16_t> frame(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (Sndin::ReadFrame(frame.data(), kFrame)) {
    }
    const unsigned left = Sndin::AvailableSamples();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Sndin::AvailableSamples(), left);
    EXPECT_FALSE(Sndin::ReadFrame(frame.data(), kFrame));

    // The main loop's watchdog: stop, then reopen after the pause.
    Sndin::Suspend();
    Sndin::Resume();
    EXPECT_FALSE(wave_.Lost());
    const std::vector<int16_t> again = ReadSamples(kFrame);
    ASSERT_EQ(again.size(), static_cast<size_t>(kFrame));
    EXPECT_EQ(again[0], Pattern(0)) << "the disk driver starts its file again";
}

// No driver, or a driver without a card: capture is unavailable.
TEST(ThreadedSdlCaptureMissing, OpenReturnsSeven) {
    std::vector<const char*> drivers = {"no-such-driver"};
    if (!std::filesystem::exists("/dev/snd")) drivers.push_back("alsa");
    for (const char* driver : drivers) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        SdlWaveIn wave;
        Sndin::UseWaveIn(&wave);
        EXPECT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount),
                  Sndin::kNoCapture)
            << driver;
        EXPECT_FALSE(wave.IsOpen());
        // The device's own code travels with SDL's reason.
        const int code = wave.LastError().Code();
        EXPECT_TRUE(code == kWaveInNoDriver || code == kWaveInNoDevice) << driver << " " << code;
        EXPECT_NE(wave.LastError().Message(), "") << driver;
        Sndin::UseWaveIn(nullptr);
    }
}

}  // namespace
}  // namespace qx
