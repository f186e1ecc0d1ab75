// The capture thread's queue: order and bounds, and a sleeping owner woken
// by a post or by Quit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <thread>

#include "audio/thread_message_queue.h"

namespace qx {
namespace {

void* Param(uintptr_t n) { return reinterpret_cast<void*>(n); }

// What one Wait on another thread returned.
struct Woken {
    bool gotMessage = false;
    uint32_t message = 0;
    void* param = nullptr;
};

std::future<Woken> WaitOnAnotherThread(ThreadMessageQueue& queue) {
    return std::async(std::launch::async, [&queue] {
        Woken w;
        w.gotMessage = queue.Wait(w.message, w.param);
        return w;
    });
}

// Generous: only a Wait that never wakes comes near it.
constexpr auto kHang = std::chrono::seconds(10);

TEST(ThreadMessageQueue, KeepsOrderAcrossTheEndRefusesWhenFullAndTakesWithoutWaiting) {
    ThreadMessageQueue queue;
    uint32_t m = 0;
    void* p = nullptr;
    EXPECT_FALSE(queue.Post(1, nullptr)) << "no storage before Reserve";
    ASSERT_TRUE(queue.Reserve(3));
    EXPECT_FALSE(queue.Take(m, p));
    for (uintptr_t round = 0; round < 3; ++round) {  // the head walks round the storage
        EXPECT_TRUE(queue.Post(10, Param(round)));
        EXPECT_TRUE(queue.Post(11, Param(round)));
        EXPECT_TRUE(queue.Post(12, Param(round)));
        EXPECT_FALSE(queue.Post(13, nullptr)) << "full";
        for (uint32_t want = 10; want <= 12; ++want) {
            ASSERT_TRUE(queue.Take(m, p));
            EXPECT_EQ(m, want);
            EXPECT_EQ(p, Param(round));
        }
        EXPECT_TRUE(queue.Post(20, nullptr));
        ASSERT_TRUE(queue.Wait(m, p)) << "a queued message is taken without sleeping";
        EXPECT_EQ(m, 20u);
    }
    queue.Release();
    EXPECT_FALSE(queue.Post(1, nullptr));
}

TEST(ThreadedMessageQueue, ASleepingOwnerWakesForEachPostInOrder) {
    ThreadMessageQueue queue;
    ASSERT_TRUE(queue.Reserve(4));
    for (uintptr_t i = 1; i <= 3; ++i) {
        std::future<Woken> woken = WaitOnAnotherThread(queue);
        queue.Post(static_cast<uint32_t>(i), Param(i));
        ASSERT_EQ(woken.wait_for(kHang), std::future_status::ready) << "the post did not wake it";
        const Woken w = woken.get();
        EXPECT_TRUE(w.gotMessage);
        EXPECT_EQ(w.message, i);
        EXPECT_EQ(w.param, Param(i));
    }
}

TEST(ThreadedMessageQueue, QuitWakesASleepingOwnerWinsOverQueuedMessagesAndReserveWithdrawsIt) {
    ThreadMessageQueue queue;
    ASSERT_TRUE(queue.Reserve(4));
    std::future<Woken> woken = WaitOnAnotherThread(queue);
    queue.Quit();
    ASSERT_EQ(woken.wait_for(kHang), std::future_status::ready) << "Quit did not wake it";
    EXPECT_FALSE(woken.get().gotMessage);

    // Once quit, a stopping owner leaves even with buffers still posted.
    uint32_t m = 0;
    void* p = nullptr;
    EXPECT_TRUE(queue.Post(3, nullptr));
    EXPECT_FALSE(queue.Wait(m, p));

    // A new start begins empty and waits again.
    ASSERT_TRUE(queue.Reserve(4));
    EXPECT_FALSE(queue.Take(m, p)) << "the old message went with the old start";
    woken = WaitOnAnotherThread(queue);
    queue.Post(7, nullptr);
    ASSERT_EQ(woken.wait_for(kHang), std::future_status::ready);
    const Woken w = woken.get();
    EXPECT_TRUE(w.gotMessage);
    EXPECT_EQ(w.message, 7u);
}

}  // namespace
}  // namespace qx
