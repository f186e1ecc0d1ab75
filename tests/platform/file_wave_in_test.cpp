// The recording source: a file reaches the capture frames at real-time pace,
// then silence; a file that cannot be read is refused with a reason.
#include "platform/file_wave_in.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/sndin.h"
#include "audio/test_wave_in.h"
#include "audio/thread_message_queue.h"
#include "audio/tick_count.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

constexpr int kFrame = 1024;

int16_t Pattern(size_t i) { return static_cast<int16_t>(1 + (i * 7919) % 30011); }

std::string TempPath(const char* suffix) {
    return testing::TempDir() + "qx_file_in_" +
           testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid()) + suffix;
}

std::string WriteRecording(size_t samples) {
    const std::string path = TempPath(".wav");
    std::vector<int16_t> data(samples);
    for (size_t i = 0; i < samples; ++i) data[i] = Pattern(i);
    EXPECT_TRUE(WriteWav(path, Sndin::kSampleRate, 1, data)) << path;
    return path;
}

TEST(ThreadedFileCapture, RecordingArrivesAtRealTimePaceThenSilence) {
    constexpr size_t kSamples = 3 * kFrame + 500;
    const std::string path = WriteRecording(kSamples);
    FileWaveIn file;
    ASSERT_TRUE(file.Load(path.c_str(), Sndin::kSampleRate)) << file.Error();
    Sndin::UseWaveIn(&file);
    const uint32_t start = TickCount();
    ASSERT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount), 0);

    std::vector<int16_t> got;
    std::vector<int16_t> frame(kFrame);
    ASSERT_TRUE(WaitUntil([&] {
        while (got.size() < kSamples + kFrame && Sndin::ReadFrame(frame.data(), kFrame)) {
            got.insert(got.end(), frame.begin(), frame.end());
        }
        return got.size() >= kSamples + kFrame;
    }));
    // A microphone cannot deliver faster than the sound plays.
    const uint32_t elapsed = TickCount() - start;
    EXPECT_GE(elapsed + 2, got.size() * 1000 / Sndin::kSampleRate);
    Sndin::Close();
    Sndin::UseWaveIn(nullptr);

    size_t wrong = 0;
    for (size_t i = 0; i < kSamples; ++i) wrong += got[i] != Pattern(i);
    EXPECT_EQ(wrong, 0u);
    for (size_t i = kSamples; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << i;
    std::remove(path.c_str());
}

TEST(FileCapture, UnreadableRecordingIsRefusedWithItsReason) {
    const std::string text = TempPath(".txt");
    FILE* f = std::fopen(text.c_str(), "w");
    std::fputs("not a sound\n", f);
    std::fclose(f);
    const std::string missing = TempPath(".missing.wav");
    for (const std::string& path : {missing, text, testing::TempDir()}) {
        FileWaveIn file;
        EXPECT_FALSE(file.Load(path.c_str(), Sndin::kSampleRate));
        EXPECT_EQ(file.Error().rfind(path, 0), 0u) << file.Error();
        EXPECT_EQ(file.Error().find('\n'), std::string::npos) << file.Error();
        EXPECT_EQ(file.DeviceCount(), 0u) << "nothing to start";
    }
    std::remove(text.c_str());
}

TEST(FileCapture, OpensOnlyInTheLoadedFormat) {
    const std::string path = WriteRecording(100);
    FileWaveIn file;
    ASSERT_TRUE(file.Load(path.c_str(), Sndin::kSampleRate));
    ThreadMessageQueue queue;
    ASSERT_TRUE(queue.Reserve(4));
    PcmFormat format;
    format.formatTag = kFormatPcm;
    format.channels = 1;
    format.bitsPerSample = 16;
    format.samplesPerSecond = 22050;
    EXPECT_EQ(file.Open(0, format, &queue), kWaveInBadFormat);
    format.samplesPerSecond = Sndin::kSampleRate;
    format.channels = 2;
    EXPECT_EQ(file.Open(0, format, &queue), kWaveInBadFormat);
    EXPECT_FALSE(file.IsOpen());
    std::remove(path.c_str());
}

}  // namespace
}  // namespace qx
