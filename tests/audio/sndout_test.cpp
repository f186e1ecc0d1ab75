// Sound output: the write/completion handshake, underflow fill, lengths,
// time-out and withdrawal, pause, resume and close, against a test device.
#include "audio/sndout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;
using Block = std::vector<int16_t>;

// A wave-output device whose "audio thread" is whoever calls CompleteOne:
// it plays the head buffer (records its samples) and reports it done, under
// the device lock, as the real device does.
class TestWaveOut final : public WaveOut {
public:
    int openResult = 0;

    int Open(int, WaveOutDone done, void* instance) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (openResult != 0) return openResult;
        done_ = done;
        instance_ = instance;
        ++opens_;
        return 0;
    }
    int Submit(WaveOutBuffer* b) override {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (b == nullptr || b->bytes < 2) return kWaveOutInvalidParam;
        if (std::find(queue_.begin(), queue_.end(), b) != queue_.end()) return kWaveOutStillPlaying;
        queue_.push_back(b);
        return 0;
    }
    void Pause() override { std::lock_guard<std::recursive_mutex> lock(mutex_); paused_ = true; }
    void Restart() override { std::lock_guard<std::recursive_mutex> lock(mutex_); paused_ = false; }
    void Reset() override { std::lock_guard<std::recursive_mutex> lock(mutex_); queue_.clear(); }
    void Close() override { std::lock_guard<std::recursive_mutex> lock(mutex_); ++closes_; }

    bool CompleteOne() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (paused_ || queue_.empty()) return false;
        WaveOutBuffer* b = queue_.front();
        queue_.pop_front();
        played_.emplace_back(b->data, b->data + b->bytes / 2);
        done_(instance_, b);
        return true;
    }
    std::vector<Block> Played() { std::lock_guard<std::recursive_mutex> lock(mutex_); return played_; }
    size_t PlayedCount() { std::lock_guard<std::recursive_mutex> lock(mutex_); return played_.size(); }
    size_t Queued() { std::lock_guard<std::recursive_mutex> lock(mutex_); return queue_.size(); }
    int Closes() { std::lock_guard<std::recursive_mutex> lock(mutex_); return closes_; }
    int Opens() { std::lock_guard<std::recursive_mutex> lock(mutex_); return opens_; }

private:
    std::recursive_mutex mutex_;
    WaveOutDone done_ = nullptr;
    void* instance_ = nullptr;
    std::deque<WaveOutBuffer*> queue_;
    std::vector<Block> played_;
    bool paused_ = false;
    int closes_ = 0;
    int opens_ = 0;
};

// Plays one buffer every `period` on its own thread until destroyed.
class AudioThread {
public:
    AudioThread(TestWaveOut& device, std::chrono::microseconds period)
        : thread_([this, &device, period] {
              while (!stop_) {
                  device.CompleteOne();
                  std::this_thread::sleep_for(period);
              }
          }) {}
    ~AudioThread() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

bool WaitPlayed(TestWaveOut& device, size_t n) {
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (device.PlayedCount() < n) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

Block Ramp(int first, int count) {
    Block b(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) b[i] = static_cast<int16_t>(first + i);
    return b;
}

bool IsConstant(const Block& b, int16_t value) {
    return std::all_of(b.begin(), b.end(), [value](int16_t s) { return s == value; });
}

std::string Stats() {
    char text[160];
    Sndout::FormatStats(text, sizeof text);
    return text;
}

class SndoutTest : public ::testing::Test {
protected:
    void TearDown() override { Sndout::Close(); }
    TestWaveOut device;
};
using ThreadedSndout = SndoutTest;

TEST_F(SndoutTest, OpenFailureLeavesOutputClosedAndWritesReturnAtOnce) {
    device.openResult = 6;
    EXPECT_EQ(Sndout::Open(&device, 22050, 4410), 6);
    EXPECT_EQ(Sndout::Open(nullptr, 22050, 4410), kWaveOutNoDriver);
    EXPECT_EQ(Sndout::Open(&device, 22050, 0), kWaveOutInvalidParam);
    const Block block(4410, 5);
    const auto start = Clock::now();
    EXPECT_EQ(Sndout::Write(block.data(), 4410), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(Sndout::MaxBlock(), 0);
    EXPECT_EQ(Stats(), "Sndout not initialized or already closed");
    Sndout::Pause();   // all do nothing
    Sndout::Resume();
    Sndout::Close();
    EXPECT_EQ(device.Closes(), 0);
}

TEST_F(SndoutTest, OpenSubmitsTwoSilentBuffersAndUnderflowsRepeatThem) {
    ASSERT_EQ(Sndout::Open(&device, 22050, 8), 0);
    EXPECT_EQ(Sndout::Open(&device, 22050, 8), kWaveOutAllocated);
    EXPECT_EQ(Sndout::MaxBlock(), 8);
    EXPECT_EQ(Sndout::SampleRate(), 22050);
    EXPECT_EQ(device.Queued(), 2u);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(device.CompleteOne());
    EXPECT_EQ(device.Queued(), 2u);  // each buffer went straight back
    for (const Block& b : device.Played()) EXPECT_TRUE(IsConstant(b, 0) && b.size() == 8);
    EXPECT_EQ(Sndout::nSndoutUnderflow(), 5);
    EXPECT_EQ(Stats(), "nSndoutUnderflow = 5\nnSndoutWrite = 0\nLen = 0\nWaitFail = " +
                           std::to_string(Sndout::WaitFail()));
}

TEST_F(ThreadedSndout, BlocksArePlayedOnceInOrderWithHeldLevelBetween) {
    constexpr int kMax = 64;
    ASSERT_EQ(Sndout::Open(&device, 22050, kMax), 0);
    {
        AudioThread audio(device, std::chrono::microseconds(50));
        for (int i = 0; i < 100; ++i) {
            // Blocks of varying length, each sample distinct from its neighbours.
            const int count = (i % 3 == 0) ? kMax : 1 + (i * 7) % kMax;
            Block block = Ramp(1000 + i * 100, count);
            EXPECT_EQ(Sndout::Write(block.data(), count), kMax);
            EXPECT_EQ(Sndout::nSndoutWrite(), i + 1);
            std::fill(block.begin(), block.end(), int16_t{-9});  // reused at once: must not leak out
        }
        ASSERT_TRUE(WaitPlayed(device, device.PlayedCount() + 3));
    }
    // Every buffer is either the next block or the held level of the last one.
    int nextBlock = 0;
    int16_t held = 0;
    for (const Block& b : device.Played()) {
        if (nextBlock < 100 && b[0] == 1000 + nextBlock * 100) {  // held levels stay below
            const int count = (nextBlock % 3 == 0) ? kMax : 1 + (nextBlock * 7) % kMax;
            ASSERT_EQ(b, Ramp(1000 + nextBlock * 100, count));
            held = b.back();
            ++nextBlock;
        } else {
            ASSERT_TRUE(IsConstant(b, held)) << "after block " << nextBlock;
        }
    }
    EXPECT_EQ(nextBlock, 100);
}

TEST_F(ThreadedSndout, ShortBlockShortensItsBufferAndLongBlockIsCut) {
    ASSERT_EQ(Sndout::Open(&device, 22050, 8), 0);
    AudioThread audio(device, std::chrono::microseconds(100));
    const Block shortBlock = {1, 2, 3};
    EXPECT_EQ(Sndout::Write(shortBlock.data(), 3), 8);
    const size_t mark = device.PlayedCount();
    ASSERT_TRUE(WaitPlayed(device, mark + 4));
    std::vector<Block> played = device.Played();
    // The short buffer plays, and when it comes round again it keeps three
    // samples, all at the held level 3; the other buffer keeps eight.
    auto it = std::find(played.begin(), played.end(), shortBlock);
    ASSERT_NE(it, played.end());
    ASSERT_GE(played.end() - it, 3);
    EXPECT_EQ(*(it + 1), Block(8, 3));
    EXPECT_EQ(*(it + 2), Block(3, 3));
    EXPECT_EQ(Stats().find("Len = 3"), Stats().find("Len"));

    const Block longBlock = Ramp(100, 12);
    EXPECT_EQ(Sndout::Write(longBlock.data(), 12), 8);
    ASSERT_TRUE(WaitPlayed(device, device.PlayedCount() + 3));
    played = device.Played();
    EXPECT_NE(std::find(played.begin(), played.end(), Ramp(100, 8)), played.end());
}

TEST_F(ThreadedSndout, TimedOutBlockIsWithdrawnAndNeverPlayed) {
    ASSERT_EQ(Sndout::Open(&device, 22050, 8), 0);
    AudioThread audio(device, std::chrono::microseconds(200));
    ASSERT_TRUE(WaitPlayed(device, 2));
    Sndout::Pause();
    const int32_t fails = Sndout::WaitFail();
    const int32_t writes = Sndout::nSndoutWrite();
    Block block = Ramp(1000, 8);
    const auto start = Clock::now();
    EXPECT_EQ(Sndout::Write(block.data(), 8), 8);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(Sndout::kWriteWaitMs - 50));
    EXPECT_EQ(Sndout::WaitFail(), fails + 1);
    // The caller renders its next block into the same memory right away.
    std::fill(block.begin(), block.end(), int16_t{-7});
    const size_t mark = device.PlayedCount();
    Sndout::Resume();
    EXPECT_EQ(device.Queued() + (device.PlayedCount() - mark), 2u);  // no buffer doubled
    ASSERT_TRUE(WaitPlayed(device, mark + 6));
    for (const Block& b : device.Played()) EXPECT_TRUE(IsConstant(b, 0));
    EXPECT_EQ(Sndout::nSndoutWrite(), writes);

    // The handshake is clean afterwards: the next write is taken normally.
    const Block next = Ramp(2000, 8);
    EXPECT_EQ(Sndout::Write(next.data(), 8), 8);
    EXPECT_EQ(Sndout::nSndoutWrite(), writes + 1);
    EXPECT_EQ(Sndout::WaitFail(), fails + 1);
}

TEST_F(ThreadedSndout, CloseTakesTheBuffersBackAndStopsCompletions) {
    ASSERT_EQ(Sndout::Open(&device, 22050, 8), 0);
    {
        AudioThread audio(device, std::chrono::microseconds(100));
        const Block block = Ramp(1, 8);
        EXPECT_EQ(Sndout::Write(block.data(), 8), 8);
        Sndout::Close();
        const size_t played = device.PlayedCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(device.PlayedCount(), played);
    }
    EXPECT_EQ(device.Queued(), 0u);
    EXPECT_EQ(device.Closes(), 1);
    EXPECT_EQ(Stats(), "Sndout not initialized or already closed");
    const Block block(8, 1);
    EXPECT_EQ(Sndout::Write(block.data(), 8), 0);
    EXPECT_EQ(Sndout::MaxBlock(), 0);
    EXPECT_EQ(Sndout::SampleRate(), 22050);  // kept after closing
}

// A rested output holds no device and plays nothing; the next write opens
// it again with both buffers at the held level (not the tail of the last
// tone) and plays its block. While paused a write opens nothing. A quiet
// spell of kQuietMs rests it by itself.
TEST_F(ThreadedSndout, RestClosesTheDeviceUntilTheNextWrite) {
    ASSERT_EQ(Sndout::Open(&device, 22050, 8), 0);
    AudioThread audio(device, std::chrono::microseconds(100));
    const Block tone = Ramp(100, 8);
    EXPECT_EQ(Sndout::Write(tone.data(), 8), 8);
    ASSERT_TRUE(WaitPlayed(device, device.PlayedCount() + 3));
    Sndout::RestWhenQuiet();  // just written: not yet
    EXPECT_FALSE(Sndout::Resting());
    Sndout::Rest();
    EXPECT_TRUE(Sndout::Resting());
    EXPECT_EQ(device.Closes(), 1);
    EXPECT_EQ(device.Queued(), 0u);
    size_t mark = device.PlayedCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(device.PlayedCount(), mark);

    const Block next = Ramp(500, 8);
    Sndout::Pause();
    const int32_t fails = Sndout::WaitFail();
    EXPECT_EQ(Sndout::Write(next.data(), 8), 8);
    EXPECT_EQ(Sndout::WaitFail(), fails + 1);
    EXPECT_EQ(device.Opens(), 1);
    Sndout::Resume();
    EXPECT_TRUE(Sndout::Resting());  // Resume alone opens nothing

    const int32_t writes = Sndout::nSndoutWrite();
    mark = device.PlayedCount();
    EXPECT_EQ(Sndout::Write(next.data(), 8), 8);
    EXPECT_EQ(device.Opens(), 2);
    EXPECT_EQ(Sndout::nSndoutWrite(), writes + 1);
    ASSERT_TRUE(WaitPlayed(device, mark + 3));
    const std::vector<Block> played = device.Played();
    EXPECT_EQ(played[mark], Block(8, 107));  // the level where the tone ended
    EXPECT_EQ(played[mark + 1], Block(8, 107));
    EXPECT_EQ(played[mark + 2], next);  // after the other buffer, as after any quiet spell

    std::this_thread::sleep_for(std::chrono::milliseconds(Sndout::kQuietMs + 20));
    Sndout::RestWhenQuiet();
    EXPECT_TRUE(Sndout::Resting());
    EXPECT_EQ(device.Closes(), 2);
}

}  // namespace
}  // namespace qx
