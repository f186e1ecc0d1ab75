// Sound output end to end on a real SDL playback device: SDL's disk driver
// plays into a raw file, which must hold the rendered tone intact.
#include "host/sdl_wave_out.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixed/fixed_point.h"
#include "audio/sndout.h"
#include "audio/synth.h"

namespace qx {
namespace {

constexpr int kRate = 22050;
constexpr int kBlock = 4410;

std::vector<int16_t> ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return samples;
}

class ThreadedSdlSndout : public ::testing::Test {
protected:
    void SetUp() override {
        path = (std::filesystem::temp_directory_path() /
                ("quillorax-out-" + std::to_string(std::random_device{}()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw")).string();
        SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        SDL_setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        SDL_setenv("SDL_DISKAUDIODELAY", "5", 1);  // 512 samples per 5 ms: faster than real time
    }
    void TearDown() override {
        Sndout::Close();
        std::remove(path.c_str());
    }
    std::string path;
};

TEST_F(ThreadedSdlSndout, RenderedToneComesOutIntactAtItsFrequency) {
    BuildTables();
    Synth synth;
    synth.Init(kRate);
    synth.PlayNote(74, 120, 69, 1000, 440.0f);  // A4, a single partial
    std::vector<int16_t> rendered;
    std::vector<int16_t> block(kBlock);

    SdlWaveOut device;
    ASSERT_EQ(Sndout::Open(&device, kRate, kBlock), 0) << device.LastError().Message();
    for (int i = 0; i < 5; ++i) {
        synth.Render(block.data(), kBlock);
        rendered.insert(rendered.end(), block.begin(), block.end());
        ASSERT_EQ(Sndout::Write(block.data(), kBlock), kBlock);
    }
    EXPECT_EQ(Sndout::WaitFail(), 0);
    // Taken is not yet heard: wait until the file holds the whole tone after
    // the leading silence, or five seconds.
    const auto played = [&] {
        const std::vector<int16_t> out = ReadRaw(path);
        size_t first = 0;
        while (first < out.size() && out[first] == 0) ++first;
        return first < out.size() && out.size() - first >= rendered.size();
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!played() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    Sndout::Close();
    device.Close();

    const std::vector<int16_t> out = ReadRaw(path);
    size_t start = 0;
    while (start < out.size() && out[start] == 0) ++start;
    ASSERT_GE(out.size(), start + rendered.size()) << "tone not found in " << out.size() << " samples";
    // The synthesizer's first sample is 0 too: line the two up on the first
    // non-zero sample, then every sample must match.
    size_t first = 0;
    while (rendered[first] == 0) ++first;
    ASSERT_GE(start, first);
    const std::vector<int16_t> heard(out.begin() + (start - first), out.begin() + (start - first) + rendered.size());
    EXPECT_TRUE(heard == rendered);

    // And it is an A4: count zero crossings over the steady part.
    int crossings = 0;
    const size_t from = 4410, to = from + kRate / 2;
    for (size_t i = from; i < to; ++i) crossings += (heard[i] < 0) != (heard[i + 1] < 0);
    EXPECT_NEAR(crossings / 2.0 / 0.5, 440.0, 2.0);
}

void CountDone(void* instance, WaveOutBuffer* buffer) {
    static_cast<std::atomic<int>*>(instance)->fetch_add(1);
    buffer->bytes = 2 * 256;
}

bool WaitFor(const std::atomic<int>& value, int atLeast) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (value < atLeast) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(ThreadedSdlSndout, DevicePlaysBuffersInTurnAndPausesOnRequest) {
    std::vector<int16_t> a(256, 1), b(256, 2);
    WaveOutBuffer ba{a.data(), 512}, bb{b.data(), 512};
    std::atomic<int> done{0};
    SdlWaveOut device;
    ASSERT_EQ(device.Open(kRate, &CountDone, &done), 0) << device.LastError().Message();
    EXPECT_EQ(device.Open(kRate, &CountDone, &done), kWaveOutAllocated);
    ASSERT_EQ(device.Submit(&ba), 0);
    ASSERT_EQ(device.Submit(&bb), 0);
    EXPECT_EQ(device.Submit(&ba), kWaveOutStillPlaying);
    ASSERT_TRUE(WaitFor(done, 2));
    EXPECT_EQ(done, 2);  // nothing resubmitted: the device falls silent

    device.Pause();
    ASSERT_EQ(device.Submit(&ba), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(done, 2);
    device.Restart();
    ASSERT_TRUE(WaitFor(done, 3));
    device.Close();
}

TEST(SdlSndoutNoDevice, OpenFailsAndWritesReturnAtOnce) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    SdlWaveOut device;
    EXPECT_EQ(Sndout::Open(&device, kRate, kBlock), kWaveOutNoDriver);
    EXPECT_EQ(device.LastError().Code(), kWaveOutNoDriver);  // the device code, and why
    EXPECT_NE(device.LastError().Message(), "");
    std::vector<int16_t> block(kBlock, 100);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Sndout::Write(block.data(), kBlock), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    char text[100];
    Sndout::FormatStats(text, sizeof text);
    EXPECT_STREQ(text, "Sndout not initialized or already closed");
}

}  // namespace
}  // namespace qx
