// FeedWriter: the ring, the writer thread and its waits.
#include "os/feed_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace qx {
namespace {

constexpr int kIdleWaitMs = 50;     // the writer's longest sleep with nothing to do
constexpr int kPollSliceMs = 50;    // how long one wait for the descriptor lasts
constexpr size_t kLineSize = 512;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void FeedWriter::Start(int fd, OscSender* osc) {
    if (thread_.joinable()) return;
    ring_.reset(new FeedRecord[kFeedRingRecords]);
    fd_ = fd;
    osc_ = osc;
    // A reader that goes away must end the feed, not the tuner.
    if (fd_ >= 0) std::signal(SIGPIPE, SIG_IGN);
    stopping_ = false;
    thread_ = std::thread(&FeedWriter::Run, this);
}

bool FeedWriter::Push(const FeedRecord& record) {
    if (!ring_) return false;
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail >= static_cast<uint32_t>(kFeedRingRecords)) {
        lost_.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    ring_[head % kFeedRingRecords] = record;
    head_.store(head + 1, std::memory_order_release);
    // Only wake the writer when its lock is free at once: a writer between
    // its check and its wait is woken by its own time-out instead.
    if (mutex_.try_lock()) {
        mutex_.unlock();
        wake_.notify_one();
    }
    return true;
}

void FeedWriter::Stop(int waitMs) {
    if (!thread_.joinable()) return;
    stopBy_ = NowMs() + waitMs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    // What the writer left in the ring is lost.
    lost_.fetch_add(head_.load() - tail_.load(), std::memory_order_relaxed);
    tail_.store(head_.load());
}

bool FeedWriter::WriteLine(const char* line, size_t length, int64_t deadlineMs) {
    size_t done = 0;
    while (done < length) {
        if (stopping_ && NowMs() >= deadlineMs) return false;
        pollfd p{fd_, POLLOUT, 0};
        const int ready = poll(&p, 1, kPollSliceMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (p.revents & (POLLERR | POLLNVAL)) != 0) {
            linesFailed_ = true;
            return false;
        }
        if (ready == 0) continue;  // still full: the ring fills meanwhile, and the tuner loses lines
        const ssize_t n = write(fd_, line + done, length - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            linesFailed_ = true;  // EPIPE: the reader has gone
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void FeedWriter::Run() {
    char line[kLineSize];
    for (;;) {
        const uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) {
            std::unique_lock<std::mutex> lock(mutex_);
            if (stopping_) return;
            wake_.wait_for(lock, std::chrono::milliseconds(kIdleWaitMs));
            continue;
        }
        if (stopping_ && NowMs() >= stopBy_) return;
        const FeedRecord record = ring_[tail % kFeedRingRecords];
        tail_.store(tail + 1, std::memory_order_release);
        bool delivered = false;
        if (osc_ != nullptr) delivered = osc_->Send(record);
        if (fd_ >= 0 && !linesFailed_) {
            const size_t length = FormatFeedJson(line, sizeof line, record);
            delivered = (length > 0 && WriteLine(line, length, stopBy_)) || delivered;
        }
        if (delivered) {
            written_.fetch_add(1, std::memory_order_relaxed);
        } else {
            lost_.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

}  // namespace qx
