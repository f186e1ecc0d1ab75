// Capture with a device that never hands control back: Stop lets the stuck
// thread go without freeing what it may still write, and Start waits for it.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "audio/sndin_device.h"
#include "audio/test_wave_in.h"
#include "audio/thread_message_queue.h"

namespace qx {
namespace {

// A wave-input device whose Unprepare blocks while the gate is shut, as a
// driver that hangs would. It hands back the oldest queued buffer, full, when
// the test calls HandBack.
class StuckWaveIn final : public WaveIn {
public:
    unsigned DeviceCount() override { return 1; }
    int Open(unsigned, const PcmFormat&, ThreadMessageQueue* target) override {
        std::lock_guard<std::mutex> lock(mutex_);
        target_ = target;
        return 0;
    }
    int Prepare(WaveInBuffer*) override { return 0; }
    int Unprepare(WaveInBuffer*) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++unprepares_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !shut_; });
        return 0;
    }
    int AddBuffer(WaveInBuffer* buffer) override {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.push_back(buffer);
        return 0;
    }
    int Start() override { return 0; }
    int Stop() override { return 0; }
    int Reset() override {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.clear();
        return 0;
    }
    int Close() override {
        std::lock_guard<std::mutex> lock(mutex_);
        target_ = nullptr;
        return 0;
    }

    void HandBack() {
        std::lock_guard<std::mutex> lock(mutex_);
        WaveInBuffer* b = queued_.front();
        queued_.pop_front();
        b->bytesRecorded = b->length;
        for (uint32_t i = 0; i < b->length; ++i) b->data[i] = 0x11;
        target_->Post(kWaveInData, b);
    }
    void Shut(bool shut) {
        std::lock_guard<std::mutex> lock(mutex_);
        shut_ = shut;
        changed_.notify_all();
    }
    // Waits until the capture thread is blocked in Unprepare.
    bool WaitStuck() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [this] { return unprepares_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<WaveInBuffer*> queued_;
    ThreadMessageQueue* target_ = nullptr;
    bool shut_ = false;
    int unprepares_ = 0;
};

TEST(ThreadedSndinStuckThread, StopKeepsTheBlocksAndStartWaitsForTheThreadToEnd) {
    StuckWaveIn wave;
    SndinDevice device(&wave);
    device.SetStopWaitMs(50);
    ASSERT_EQ(device.Configure(nullptr, 3, 4, 80, 1, 11025, 16), 1);
    ASSERT_EQ(device.Start(), 1);

    wave.Shut(true);
    wave.HandBack();
    ASSERT_TRUE(wave.WaitStuck());  // the thread now holds the ring's lock

    EXPECT_EQ(device.Stop(), 1);
    EXPECT_TRUE(device.Orphaned());
    EXPECT_EQ(device.Start(), 0) << "a new thread would share the stuck one's blocks";
    EXPECT_EQ(device.LastError(), kWaveInStillRecording);
    // The reader's calls do not wait on the lock the stuck thread holds.
    uint8_t out[80];
    EXPECT_EQ(device.AvailableBytes(), 0u);
    EXPECT_EQ(device.Read(out, 80), 0);
    device.RewindRead();

    // The driver comes back: the thread copies into the ring it still owns
    // (freed memory here would be caught by the address sanitizer) and ends.
    wave.Shut(false);
    ASSERT_TRUE(WaitUntil([&] { return !device.Orphaned(); }));
    ASSERT_EQ(device.Start(), 1);
    wave.HandBack();
    // (AvailableBytes still shows the stuck buffer: reading starts anew.)
    ASSERT_TRUE(WaitUntil([&] { return device.Read(out, 80) == 1; }));
    EXPECT_EQ(out[0], 0x11);
    EXPECT_EQ(device.Stop(), 1);
    EXPECT_FALSE(device.Orphaned());
}

}  // namespace
}  // namespace qx
