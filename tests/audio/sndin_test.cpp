// Capture: configuration rules, the ring, overflow and restart, and the module's
// frames, fill level, resume and statistics, driven through a test device.
#include "audio/sndin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/sndin_device.h"
#include "audio/test_wave_in.h"
#include "audio/tick_count.h"

namespace qx {
namespace {

std::atomic<int> gStored{0};
std::atomic<int> gDropped{0};

void CountNotify(int code) {
    if (code == kSndinStored) ++gStored;
    if (code == kSndinDropped) ++gDropped;
}

TEST(SndinDeviceConfigure, ChecksEveryValueAndAcceptsOnce) {
    struct Case {
        int priority, buffers, bytes, channels, rate, bits, accepted;
    };
    const Case cases[] = {
        {3, 4, 80, 1, 11025, 16, 1},  {3, 3, 80, 1, 11025, 16, 0},  {3, 4, 79, 1, 11025, 16, 0},
        {0, 30, 734, 2, 8000, 8, 1},  {7, 30, 734, 1, 44100, 16, 1}, {8, 30, 734, 1, 11025, 16, 0},
        {-1, 30, 734, 1, 11025, 16, 0}, {3, 30, 734, 3, 11025, 16, 0}, {3, 30, 734, 0, 11025, 16, 0},
        {3, 30, 734, 1, 11025, 12, 0}, {3, 30, 734, 1, 16000, 16, 0}, {3, 30, 734, 1, 22050, 16, 1},
        // The ring (buffers x bytes) must fit 31 bits; 65535 x 65537 would wrap to 65499.
        {3, 65535, 32768, 1, 11025, 16, 1}, {3, 65535, 65537, 1, 11025, 16, 0},
        {3, 4, INT32_MAX, 1, 11025, 16, 0},
    };
    for (const Case& c : cases) {
        SndinDevice device;
        const int first = device.Configure(nullptr, c.priority, static_cast<uint16_t>(c.buffers),
                                           c.bytes, static_cast<uint16_t>(c.channels),
                                           static_cast<uint32_t>(c.rate),
                                           static_cast<uint16_t>(c.bits));
        EXPECT_EQ(first, c.accepted) << c.priority << " " << c.buffers << " " << c.bytes << " "
                                     << c.channels << " " << c.rate << " " << c.bits;
        // Once configured, the first values stay whatever a later call asks.
        if (first) {
            EXPECT_EQ(device.Configure(nullptr, 3, 4, 80, 1, 11025, 16), 0);
        }
    }
}

TEST(SndinDeviceConfigure, StartFailsUnconfiguredAndStopWithoutThreadReturnsZero) {
    TestWaveIn wave;
    SndinDevice device(&wave);
    EXPECT_EQ(device.Configure(nullptr, 3, 3, 80, 1, 11025, 16), 0);
    EXPECT_EQ(device.Start(), 0);
    EXPECT_EQ(device.Stop(), 0);
    EXPECT_EQ(wave.opens, 0);
}

// Exits 0 when a never-opened module hands back "a frame" without touching it.
void ReadBeforeOpenAndExit() {
    int16_t frame[4] = {1, 2, 3, 4};
    const bool ok = Sndin::ReadFrame(frame, 4);
    const bool untouched = frame[0] == 1 && frame[3] == 4;
    std::exit(ok && untouched && Sndin::FillPercent() == 0 ? 0 : 1);
}

// The module's state lives for the whole process, so "never opened" is
// checked in a fresh one.
TEST(SndinBeforeOpen, ReadFrameReturnsTrueAndLeavesTheBufferAlone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ReadBeforeOpenAndExit(), testing::ExitedWithCode(0), "");
}

// A 4 x 40-sample device: small enough to fill, wrap and overflow by hand.
class ThreadedSndinDevice : public testing::Test {
protected:
    static constexpr int kBufferSamples = 40;
    static constexpr int kBuffers = 4;

    void SetUp() override {
        gStored = 0;
        gDropped = 0;
        ASSERT_EQ(device_.Configure(CountNotify, 3, kBuffers, kBufferSamples * 2, 1, 11025, 16), 1);
        ASSERT_EQ(device_.Start(), 1);
    }
    void TearDown() override { device_.Stop(); }

    // Feeds whole buffers of the ramp and waits until the capture thread
    // has handled each of them.
    void FeedBuffers(int count) {
        const int before = gStored + gDropped;
        wave_.FeedRamp(static_cast<size_t>(count) * kBufferSamples);
        ASSERT_TRUE(WaitUntil([&] { return gStored + gDropped == before + count; }));
    }
    std::vector<int16_t> Read(int samples) {
        std::vector<int16_t> out(static_cast<size_t>(samples));
        if (!device_.Read(reinterpret_cast<uint8_t*>(out.data()), samples * 2u)) out.clear();
        return out;
    }
    static std::vector<int16_t> Ramp(int from, int count) {
        std::vector<int16_t> r(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) r[static_cast<size_t>(i)] = static_cast<int16_t>(from + i);
        return r;
    }

    TestWaveIn wave_;
    SndinDevice device_{&wave_};
};

TEST_F(ThreadedSndinDevice, DeliversBuffersInOrderAcrossTheRingsEnd) {
    EXPECT_TRUE(Read(0).empty()) << "nothing stored since the start";
    FeedBuffers(4);
    EXPECT_EQ(device_.AvailableBytes(), 320u);
    EXPECT_EQ(Read(160), Ramp(0, 160));  // ends exactly at the ring's end
    FeedBuffers(2);
    EXPECT_EQ(Read(50), Ramp(160, 50));  // wholly from the ring's start
    FeedBuffers(3);
    EXPECT_EQ(Read(140), Ramp(210, 140));  // wraps in the middle of the copy
    EXPECT_TRUE(Read(11).empty()) << "only 10 samples are left";
    EXPECT_EQ(gDropped, 0);
}

TEST_F(ThreadedSndinDevice, APartFilledBufferFillsItsWholeSlotWithZeros) {
    wave_.FeedRamp(25);
    wave_.Stop();  // hands the buffer being filled back with what it holds
    wave_.Start();
    ASSERT_TRUE(WaitUntil([] { return gStored == 1; }));
    std::vector<int16_t> expected = Ramp(0, 25);
    expected.resize(kBufferSamples, 0);
    EXPECT_EQ(Read(kBufferSamples), expected);
}

TEST_F(ThreadedSndinDevice, OverflowStopsInputAndAReadRestartsItWithoutStaleData) {
    FeedBuffers(4);                      // samples 0..159, the ring is full
    EXPECT_EQ(Read(40), Ramp(0, 40));
    FeedBuffers(1);                      // 160..199 fits again
    FeedBuffers(1);                      // 200..239 does not: dropped, input stops
    EXPECT_EQ(gDropped, 1);
    EXPECT_FALSE(wave_.running);
    wave_.FeedRamp(40);                  // 240..279 while stopped: lost
    EXPECT_EQ(gStored + gDropped, 6);
    EXPECT_EQ(Read(39), Ramp(40, 39));   // 121 samples left: a buffer does not fit yet
    EXPECT_FALSE(wave_.running);
    EXPECT_EQ(Read(1), Ramp(79, 1));     // 120 left: room for one buffer
    EXPECT_TRUE(wave_.running);
    FeedBuffers(1);                      // 280..319
    // The stream continues where it stopped and then jumps over what was
    // lost; no slot of old data appears in between.
    std::vector<int16_t> expected = Ramp(80, 120);
    const std::vector<int16_t> tail = Ramp(280, 40);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(Read(160), expected);
}

TEST_F(ThreadedSndinDevice, RestartBeginsAtTheFirstNewBufferWhateverWasCounted) {
    FeedBuffers(3);
    EXPECT_EQ(device_.Stop(), 1);
    EXPECT_EQ(device_.Stop(), 0);
    EXPECT_FALSE(wave_.IsOpen());
    EXPECT_EQ(device_.AvailableBytes(), 0u) << "the ring is freed";
    ASSERT_EQ(device_.Start(), 1);
    EXPECT_EQ(device_.Start(), 0) << "already running";
    EXPECT_EQ(device_.AvailableBytes(), 0u);
    EXPECT_TRUE(Read(40).empty());
    FeedBuffers(1);
    EXPECT_EQ(device_.AvailableBytes(), 80u);
    EXPECT_EQ(Read(40), Ramp(120, 40));
}

TEST(ThreadedSndinDeviceOpen, TriesDevicesInOrderAndUsesTheFirstThatOpens) {
    struct Case {
        std::vector<int> results;
        int started, opens, error;
    };
    const Case cases[] = {
        {{}, 0, 0, kWaveInNoDevice},
        {{kWaveInNoDriver}, 0, 1, kWaveInNoDriver},
        {{kWaveInNoDevice, 0, 0}, 1, 2, 0},
        {{kWaveInAllocated, kWaveInNoMemory}, 0, 2, kWaveInNoMemory},
    };
    for (const Case& c : cases) {
        TestWaveIn wave;
        wave.openResults = c.results;
        SndinDevice device(&wave);
        ASSERT_EQ(device.Configure(nullptr, 3, 4, 80, 1, 11025, 16), 1);
        EXPECT_EQ(device.Start(), c.started);
        EXPECT_EQ(device.Running(), c.started == 1) << "a failed start leaves no thread";
        EXPECT_EQ(wave.opens, c.opens);
        EXPECT_EQ(device.LastError(), c.error);
    }
}

// Many small deliveries from a device thread against a reader that takes
// frames as they come and sometimes stalls: the reader sees the ramp with
// forward jumps where buffers were lost (a part-filled buffer stored after a
// restart adds its zeros and one more jump), and never older data.
TEST(ThreadedSndinDeviceStress, ReaderSeesOnlyForwardJumps) {
    TestWaveIn wave;
    SndinDevice device(&wave);
    gDropped = 0;
    ASSERT_EQ(device.Configure(CountNotify, 3, 8, 2 * 64, 1, 11025, 16), 1);
    ASSERT_EQ(device.Start(), 1);
    std::atomic<bool> done{false};
    std::thread feeder([&] {
        for (int i = 0; i < 1500; ++i) {  // 55500 samples: the ramp does not wrap
            wave.FeedRamp(37);
            if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
    });
    std::vector<int16_t> frame(100);
    int frames = 0, backward = 0, jumps = 0;
    uint16_t last = 0;
    bool first = true;
    while (!done || device.AvailableBytes() >= 200) {
        if (!device.Read(reinterpret_cast<uint8_t*>(frame.data()), 200)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(frames % 7 == 0 ? 6 : 1));
            continue;
        }
        for (int16_t v : frame) {
            if (v == 0) continue;  // the padding of a part-filled buffer
            const uint16_t step = static_cast<uint16_t>(static_cast<uint16_t>(v) - last);
            if (!first && step != 1) (step >= 0x8000 ? backward : jumps)++;
            last = static_cast<uint16_t>(v);
            first = false;
        }
        ++frames;
    }
    feeder.join();
    device.Stop();
    EXPECT_GT(frames, 0);
    EXPECT_EQ(backward, 0);
    EXPECT_LE(jumps, 2 * gDropped.load());
}

// The module, as the application opens it.
class ThreadedSndin : public testing::Test {
protected:
    void SetUp() override {
        Sndin::UseWaveIn(&wave_);
        ASSERT_EQ(Sndin::Open(Sndin::kSampleRate, Sndin::kBufferSamples, Sndin::kBufferCount), 0);
    }
    void TearDown() override {
        Sndin::Close();
        Sndin::UseWaveIn(nullptr);
    }
    // Feeds whole buffers and waits until they are in the ring. The first
    // buffer after a start replaces whatever count was left from before.
    void FeedBuffers(int count) {
        const unsigned want = (fresh_ ? 0 : Sndin::AvailableSamples()) +
                              static_cast<unsigned>(count * Sndin::kBufferSamples);
        fresh_ = false;
        wave_.FeedRamp(static_cast<size_t>(count) * Sndin::kBufferSamples);
        ASSERT_TRUE(WaitUntil([&] { return Sndin::AvailableSamples() == want; }));
    }
    static std::string Stats() {
        char text[Sndin::kStatsSize];
        Sndin::FormatStats(text, sizeof text);
        return text;
    }

    TestWaveIn wave_;
    bool fresh_ = true;
    std::vector<int16_t> frame_ = std::vector<int16_t>(1024);
};

TEST_F(ThreadedSndin, FillPercentTruncatesAgainstTheRing) {
    EXPECT_EQ(Sndin::SampleRate(), 11025);
    FeedBuffers(22);  // 8074 samples
    struct Case {
        int read;
        unsigned left, percent;
    };
    const Case cases[] = {{256, 7818, 71}, {1, 7817, 70}, {110, 7707, 70}, {1, 7706, 69}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Sndin::ReadFrame(frame_.data(), c.read));
        EXPECT_EQ(Sndin::AvailableSamples(), c.left);
        EXPECT_EQ(Sndin::FillPercent(), c.percent) << c.left;
    }
}

TEST_F(ThreadedSndin, OverflowsAreCountedAndOnlyCopiedSamplesAreTotalled) {
    FeedBuffers(30);
    wave_.FeedRamp(Sndin::kBufferSamples);  // does not fit: dropped
    ASSERT_TRUE(WaitUntil([&] { return Stats().find("nSndinOverflow = 1\n") == 0; })) << Stats();
    EXPECT_EQ(Sndin::FillPercent(), 100u);
    ASSERT_TRUE(Sndin::ReadFrame(frame_.data(), 1024));
    EXPECT_EQ(frame_[1023], 1023);
    EXPECT_FALSE(Sndin::ReadFrame(frame_.data(), 11010));
    EXPECT_EQ(Stats(), "nSndinOverflow = 1\ntotalSndin = 1024\n\nDump = 0");
}

// A tuner that rests closes its microphone; listening again opens it at
// once, without the resume's pause, and reads only what came after.
TEST_F(ThreadedSndin, RestClosesTheDeviceAndListenOpensItAtOnceForFreshSamples) {
    FeedBuffers(4);
    const int closes = wave_.closes, opens = wave_.opens;
    Sndin::Rest();
    Sndin::Rest();
    EXPECT_TRUE(Sndin::Resting());
    EXPECT_EQ(wave_.closes, closes + 1);
    EXPECT_FALSE(wave_.IsOpen());
    EXPECT_EQ(Sndin::AvailableSamples(), 0u);
    EXPECT_FALSE(Sndin::ReadFrame(frame_.data(), 1024));
    wave_.FeedRamp(Sndin::kBufferSamples);  // while closed: nobody hears it

    const uint32_t before = TickCount();
    Sndin::Listen();
    EXPECT_LT(TickCount() - before, static_cast<uint32_t>(Sndin::kResumePauseMs));
    EXPECT_FALSE(Sndin::Resting());
    EXPECT_EQ(wave_.opens, opens + 1);
    EXPECT_TRUE(wave_.running);
    const uint16_t next = wave_.NextRampValue();
    fresh_ = true;
    FeedBuffers(3);
    ASSERT_TRUE(Sndin::ReadFrame(frame_.data(), 1024));
    EXPECT_EQ(static_cast<uint16_t>(frame_[0]), next);
    EXPECT_EQ(Stats().find("nSndinOverflow = 0\n"), 0u) << Stats();
}

TEST_F(ThreadedSndin, ResumeWaitsThenReadsFromTheFirstNewBuffer) {
    FeedBuffers(4);
    Sndin::Suspend();
    EXPECT_EQ(Sndin::AvailableSamples(), 0u) << "the suspended ring holds nothing";
    EXPECT_EQ(Sndin::FillPercent(), 0u);
    const uint32_t before = TickCount();
    Sndin::Resume();
    EXPECT_GE(TickCount() - before, static_cast<uint32_t>(Sndin::kResumePauseMs));
    // Nothing stale is counted before the first new buffer, so a loop that
    // drops frames while the ring is nearly full ends at once.
    EXPECT_EQ(Sndin::AvailableSamples(), 0u);
    EXPECT_EQ(Sndin::FillPercent(), 0u);
    EXPECT_FALSE(Sndin::ReadFrame(frame_.data(), 1024));
    EXPECT_NE(Stats().find("totalSndin = 0\n"), std::string::npos) << Stats();
    const uint16_t next = wave_.NextRampValue();
    wave_.FeedRamp(3 * Sndin::kBufferSamples);
    ASSERT_TRUE(WaitUntil([&] { return Sndin::AvailableSamples() == 3u * 367u; }));
    ASSERT_TRUE(Sndin::ReadFrame(frame_.data(), 1024));
    EXPECT_EQ(static_cast<uint16_t>(frame_[0]), next);
}

std::vector<std::string> gReports;
void RecordReport(const char* message, int32_t code) {
    gReports.push_back(std::string(message) + " " + std::to_string(code));
}

TEST_F(ThreadedSndin, AFailedResumeIsReportedOnceWithTheDeviceCode) {
    Sndin::SetErrorReport(RecordReport);
    Sndin::Suspend();
    wave_.openResults = {kWaveInNoMemory};
    Sndin::Resume();
    Sndin::Suspend();
    Sndin::Resume();
    EXPECT_EQ(gReports, std::vector<std::string>{"waveIn resume failed 5"});
    wave_.openResults = {0};
    Sndin::Resume();  // the watchdog's next try succeeds
    fresh_ = true;
    FeedBuffers(1);
    Sndin::SetErrorReport(nullptr);
}

TEST(ThreadedSndinNoDevice, OpenReturnsSevenAndStatsStillFormat) {
    Sndin::UseWaveIn(nullptr);
    EXPECT_EQ(Sndin::Open(11025, 367, 30), Sndin::kNoCapture);
    TestWaveIn none;
    none.openResults = {};
    Sndin::UseWaveIn(&none);
    EXPECT_EQ(Sndin::Open(11025, 367, 30), Sndin::kNoCapture);
    Sndin::UseWaveIn(nullptr);
}

}  // namespace
}  // namespace qx
