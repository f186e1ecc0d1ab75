// The recording source: a file reaches the capture frames at real-time pace,
// then silence; a file that cannot be read is refused with a reason, and
// one that breaks off partway stops the feed with its reason.
#include "media/file_wave_in.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "audio/sndin.h"
#include "audio/test_wave_in.h"
#include "audio/thread_message_queue.h"
#include "audio/tick_count.h"
#include "support/damaged_flac.h"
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
    ASSERT_TRUE(file.Load(path.c_str(), Sndin::kSampleRate).IsOk()) << file.Error().Message();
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

// A recording that loses sync halfway: everything before the fault comes
// through, then nothing (not silence, which would read as a recording that
// ended), Failed() turns true and one line goes to the report stream.
TEST(ThreadedFileCapture, DamagedRecordingStopsFeedingAndSaysWhy) {
    const std::string path = TempPath(".flac");
    std::vector<int16_t> data(Sndin::kSampleRate);
    for (size_t i = 0; i < data.size(); ++i) data[i] = Pattern(i);
    ASSERT_FALSE(WriteFlac(path, Sndin::kSampleRate, 1, data).empty());
    ASSERT_TRUE(BreakFlacSync(path));
    size_t decodable = 0;  // what the reader itself gets before the fault
    {
        AudioFileReader reader;
        ASSERT_TRUE(reader.Open(path.c_str(), Sndin::kSampleRate).IsOk());
        std::vector<int16_t> all(data.size());
        decodable = static_cast<size_t>(reader.Read(all.data(), static_cast<int>(all.size())));
        ASSERT_TRUE(reader.Failed());
        ASSERT_GE(decodable, static_cast<size_t>(kFrame));
    }

    std::FILE* report = std::tmpfile();
    ASSERT_NE(report, nullptr);
    FileWaveIn file;
    file.ReportFailuresTo(report);
    ASSERT_TRUE(file.Load(path.c_str(), Sndin::kSampleRate).IsOk()) << file.Error().Message();
    Sndin::UseWaveIn(&file);
    ASSERT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount), 0);
    std::vector<int16_t> got;
    std::vector<int16_t> frame(kFrame);
    const auto drain = [&] {
        while (Sndin::ReadFrame(frame.data(), kFrame)) got.insert(got.end(), frame.begin(), frame.end());
    };
    EXPECT_TRUE(WaitUntil([&] { drain(); return file.Failed(); }));
    // Past the fault's time by a few frames: still nothing more arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    drain();
    Sndin::Close();
    Sndin::UseWaveIn(nullptr);

    // Whole device buffers before the fault, read as whole frames; no silence after.
    const size_t buffered = decodable / Sndin::kBufferSamples * Sndin::kBufferSamples;
    EXPECT_EQ(got.size(), buffered / kFrame * kFrame);
    size_t wrong = 0;
    for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != Pattern(i);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(file.Error().Message().rfind(path + ": cannot decode past ", 0), 0u) << file.Error().Message();
    std::rewind(report);
    char line[512] = {};
    ASSERT_NE(std::fgets(line, sizeof line, report), nullptr);
    EXPECT_EQ(std::string(line), "quillorax: " + file.Error().Message() + "\n");
    EXPECT_EQ(std::fgets(line, sizeof line, report), nullptr) << "one line only";
    std::fclose(report);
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
        const Status loaded = file.Load(path.c_str(), Sndin::kSampleRate);
        EXPECT_EQ(loaded.Code(), kExitFile);
        EXPECT_EQ(loaded.Message().rfind(path, 0), 0u) << loaded.Message();
        EXPECT_EQ(loaded.Message().find('\n'), std::string::npos) << loaded.Message();
        EXPECT_EQ(file.DeviceCount(), 0u) << "nothing to start";
    }
    std::remove(text.c_str());
}

TEST(FileCapture, OpensOnlyInTheLoadedFormat) {
    const std::string path = WriteRecording(100);
    FileWaveIn file;
    ASSERT_TRUE(file.Load(path.c_str(), Sndin::kSampleRate).IsOk());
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
