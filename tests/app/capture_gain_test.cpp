// The gain stage in both capture sources: what reaches the frames is the
// recording through the same stage that --analyze uses, sample for sample.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/gain_stage.h"
#include "audio/sndin.h"
#include "audio/test_wave_in.h"
#include "media/file_wave_in.h"
#include "host/sdl_wave_in.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

constexpr int kFrame = 1024;

// A pause, then a quiet note (-40 dBFS) that the automatic gain lifts.
std::vector<int16_t> QuietNote(size_t samples) {
    std::vector<int16_t> s(samples);
    for (size_t i = 2000; i < samples; ++i) {
        s[i] = static_cast<int16_t>(std::lround(328.0 * std::sin(6.283185307179586 * 196.0 * i / Sndin::kSampleRate)));
    }
    return s;
}

// The recording, then a frame of silence, through one stage in one block.
std::vector<int16_t> Expected(std::vector<int16_t> s, GainSetting setting) {
    s.resize(s.size() + kFrame, 0);
    GainStage stage(Sndin::kSampleRate);
    stage.Set(setting);
    stage.Reset();
    stage.Process(s.data(), static_cast<int>(s.size()));
    return s;
}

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

std::string TempPath(const char* suffix) {
    return testing::TempDir() + "qx_gain_" + testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid()) + suffix;
}

constexpr size_t kSamples = 6 * kFrame + 100;

TEST(ThreadedCaptureGain, RecordingPassesTheStage) {
    const std::vector<int16_t> note = QuietNote(kSamples);
    const std::string path = TempPath(".wav");
    ASSERT_TRUE(WriteWav(path, Sndin::kSampleRate, 1, note));
    for (GainSetting setting : {GainSetting::Auto(), GainSetting::Fixed(24.0f)}) {
        FileWaveIn file;
        ASSERT_TRUE(file.Load(path.c_str(), Sndin::kSampleRate).IsOk()) << file.Error().Message();
        file.Gain().Set(setting);
        Sndin::UseWaveIn(&file);
        ASSERT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount), 0);
        const std::vector<int16_t> got = ReadSamples(kSamples + kFrame);
        Sndin::Close();
        Sndin::UseWaveIn(nullptr);
        ASSERT_GE(got.size(), kSamples + kFrame);
        const std::vector<int16_t> want = Expected(note, setting);
        size_t wrong = 0;
        for (size_t i = 0; i < want.size(); ++i) wrong += got[i] != want[i];
        EXPECT_EQ(wrong, 0u);
        EXPECT_GT(file.Gain().TakeLevel().peak, 3000);  // the meter saw the lifted note
    }
    std::remove(path.c_str());
}

TEST(ThreadedCaptureGain, MicrophonePassesTheStage) {
    const std::vector<int16_t> note = QuietNote(kSamples);
    const std::string path = TempPath(".raw");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int16_t v : note) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(static_cast<uint16_t>(v) & 0xFF),
                                        static_cast<unsigned char>(static_cast<uint16_t>(v) >> 8)};
        std::fwrite(bytes, 1, 2, f);
    }
    std::fclose(f);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    SdlWaveIn microphone;
    microphone.Gain().Set(GainSetting::Auto());
    Sndin::UseWaveIn(&microphone);
    ASSERT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount), 0);
    const std::vector<int16_t> got = ReadSamples(kSamples + kFrame);
    Sndin::Close();
    Sndin::UseWaveIn(nullptr);
    ASSERT_GE(got.size(), kSamples + kFrame);
    const std::vector<int16_t> want = Expected(note, GainSetting::Auto());
    size_t wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) wrong += got[i] != want[i];
    EXPECT_EQ(wrong, 0u);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace qx
