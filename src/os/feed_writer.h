// The live feed's writer thread: records in from the tuner, never waiting; lines out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "os/feed_record.h"
#include "os/osc_sender.h"

namespace qx {

constexpr int kFeedRingRecords = 256;  // about 12 s of readings (21.5 a second)
constexpr int kStandardOutputFd = 1;   // the descriptor --feed writes to

// FeedWriter: a bounded ring of records between one producer (the tuner's
// user-interface thread) and a writer thread of its own that turns them
// into JSON lines on a file descriptor and, when given, OSC messages. Push
// never blocks and allocates nothing: when the ring is full (a reader
// that does not read, a pipe that is full) the record is lost and
// counted. The writer waits for the descriptor to take a line (poll), so
// the tuner is never held by it; a descriptor whose reader has gone
// (EPIPE; SIGPIPE is ignored once started) or that fails ends the lines,
// and what follows is counted as lost. Stop drains what it can within its
// time and ends the thread.
class FeedWriter {
public:
    FeedWriter() = default;
    FeedWriter(const FeedWriter&) = delete;
    FeedWriter& operator=(const FeedWriter&) = delete;
    ~FeedWriter() { Stop(0); }

    // fd < 0: no lines; osc null: no messages. Starts the thread.
    void Start(int fd, OscSender* osc);
    // Producer only. False (and counted) when the record was lost.
    bool Push(const FeedRecord& record);
    // Lets the writer finish within `waitMs` (what is left is lost), then joins it.
    void Stop(int waitMs);

    uint64_t Lost() const { return lost_.load(std::memory_order_relaxed); }
    uint64_t Written() const { return written_.load(std::memory_order_relaxed); }

private:
    void Run();
    bool WriteLine(const char* line, size_t length, int64_t deadlineMs);

    std::unique_ptr<FeedRecord[]> ring_;
    std::atomic<uint32_t> head_{0};  // next to write, the producer's
    std::atomic<uint32_t> tail_{0};  // next to read, the writer's
    std::atomic<uint64_t> lost_{0};
    std::atomic<uint64_t> written_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<int64_t> stopBy_{0};  // monotonic ms after which Stop gives up
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    int fd_ = -1;
    bool linesFailed_ = false;
    OscSender* osc_ = nullptr;
};

}  // namespace qx
