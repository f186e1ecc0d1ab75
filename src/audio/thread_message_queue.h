// A thread's own message queue: other threads post, the owner takes or sleeps until one comes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

namespace qx {

// A bounded first-in first-out queue of (message, parameter) pairs. Any
// thread may Post; the owning thread takes them with Take, which never
// blocks, or with Wait, which sleeps until a message is posted or another
// thread calls Quit, so an idle owner costs no wake-ups at all. Storage is
// allocated by Reserve and never while posting, so a device callback may
// post. Each call holds the queue's own mutex for a few instructions; Post
// and Quit also wake the owner (one futex call when it sleeps). Leaves to
// the caller: sizing it for the most messages that can be outstanding (a
// post to a full queue is refused, not lost silently).
class ThreadMessageQueue {
public:
    ThreadMessageQueue() = default;
    ThreadMessageQueue(const ThreadMessageQueue&) = delete;
    ThreadMessageQueue& operator=(const ThreadMessageQueue&) = delete;

    // Empties the queue, withdraws a Quit and gives it room for `capacity`
    // messages. False (and no room at all) when the memory cannot be had.
    // Only while no thread waits.
    bool Reserve(std::size_t capacity) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.reset(capacity ? new (std::nothrow) Entry[capacity] : nullptr);
        capacity_ = entries_ ? capacity : 0;
        head_ = count_ = 0;
        quit_ = false;
        return entries_ != nullptr;
    }

    // Drops every message and the storage; posts are refused afterwards.
    void Release() { Reserve(0); }

    // Appends a message. False when the queue is full or has no storage.
    bool Post(uint32_t message, void* param) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (count_ == capacity_) return false;
            entries_[(head_ + count_) % capacity_] = Entry{message, param};
            ++count_;
        }
        posted_.notify_one();
        return true;
    }

    // Tells the owner to stop: a Wait in progress, and every later one until
    // the next Reserve, returns false at once, even with messages queued.
    void Quit() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            quit_ = true;
        }
        posted_.notify_one();
    }

    // Sleeps until a message is there or Quit was called, with no time-out.
    // True with the oldest message removed; false after Quit.
    bool Wait(uint32_t& message, void*& param) {
        std::unique_lock<std::mutex> lock(mutex_);
        posted_.wait(lock, [this] { return quit_ || count_ > 0; });
        if (quit_) return false;
        TakeLocked(message, param);
        return true;
    }

    // Removes the oldest message. False when there is none.
    bool Take(uint32_t& message, void*& param) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (count_ == 0) return false;
        TakeLocked(message, param);
        return true;
    }

private:
    struct Entry {
        uint32_t message;
        void* param;
    };

    void TakeLocked(uint32_t& message, void*& param) {
        message = entries_[head_].message;
        param = entries_[head_].param;
        head_ = (head_ + 1) % capacity_;
        --count_;
    }

    std::mutex mutex_;
    std::condition_variable posted_;  // a message was posted, or Quit was called
    bool quit_ = false;
    std::unique_ptr<Entry[]> entries_;
    std::size_t capacity_ = 0;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace qx
