// Interrupting another thread's blocking wait with a harmless signal.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <thread>

namespace qx {

// The id of this process's thread named `name` (its comm, as set with
// pthread_setname_np), or 0 when none has that name.
pid_t FindThread(const char* name);

// While alive, sends `thread` a signal with an empty handler every
// kEveryMs (for at most kLongestMs), which ends a poll or select it is
// blocked in with EINTR; calls restarted by SA_RESTART are not disturbed.
// For a library thread that only notices a request to end after its wait
// returns, while the owner waits for that thread (SDL's PulseAudio capture
// waits for data in a blocking poll, so closing a stream that delivers
// nothing would wait for ever). Thread 0: does nothing.
class ThreadNudge {
public:
    static constexpr int kEveryMs = 20;
    static constexpr int kLongestMs = 5000;

    explicit ThreadNudge(pid_t thread);
    ~ThreadNudge();
    ThreadNudge(const ThreadNudge&) = delete;
    ThreadNudge& operator=(const ThreadNudge&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread nudger_;
};

}  // namespace qx
