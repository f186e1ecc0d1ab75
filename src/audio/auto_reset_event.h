// An auto-reset event on a mutex and a condition variable: Set wakes one
// waiter, and a successful wait clears the signal again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qx {

// A binary signal between two threads. Set on a signalled event does nothing
// more (signals do not count up). Each call takes the event's own mutex for a
// moment; Wait blocks, TryWait never does. Both give the waiter everything
// the setter wrote before Set (the mutex orders them). Not copyable.
class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            signalled_ = true;
        }
        cv_.notify_one();
    }

    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = false;
    }

    // Takes the signal if it is there; never blocks. True when taken.
    bool TryWait() {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool was = signalled_;
        signalled_ = false;
        return was;
    }

    // Waits until signalled or until the time-out (measured on the steady
    // clock) has passed. True when the signal was taken.
    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!cv_.wait_for(lock, timeout, [this] { return signalled_; })) return false;
        signalled_ = false;
        return true;
    }

    // Waits without a time-out; only for signals that are sure to come.
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return signalled_; });
        signalled_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_ = false;
};

}  // namespace qx
