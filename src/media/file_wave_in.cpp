// The recording source for --input: a file paced like a microphone.
#include "media/file_wave_in.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "os/printable_name.h"

namespace qx {
namespace {

int64_t NowUs() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(since).count();
}

}  // namespace

FileWaveIn::~FileWaveIn() {
    Reset();
    Close();
}

Status FileWaveIn::Load(const char* path, int sampleRate) {
    if (IsOpen()) return Status(kWaveInAllocated, "the device is open: close it before loading");
    rate_ = sampleRate;
    startUs_ = -1;
    played_ = 0;
    ended_ = false;
    failed_ = false;
    gain_.Reset(sampleRate);
    // A recording is played in a loop, so it must be a file that can be
    // read again: a FIFO would also block the open until someone writes
    // to it, before the window is there.
    struct stat st {};
    refused_ = Status();
    if (path != nullptr && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        reader_.Close();
        refused_ = Status(kExitFile, PrintableName(path) + ": not a regular file");
        return refused_;
    }
    return reader_.Open(path, sampleRate);
}

int64_t FileWaveIn::SamplesDue() const {
    const int64_t start = startUs_.load();
    return start < 0 ? 0 : (NowUs() - start) * rate_ / 1000000;
}

int FileWaveIn::Take(int count) {
    if (Failed()) return 0;
    const int got = ended_ ? 0 : reader_.Read(chunk_, count);
    if (got < count && reader_.Failed()) {
        ended_ = true;
        played_ += got;
        failed_.store(true, std::memory_order_release);
        if (report_) std::fprintf(report_, "quillorax: %s\n", reader_.Error().Message().c_str());
        return got;
    }
    if (got < count) {
        ended_ = true;
        std::fill(chunk_ + got, chunk_ + count, int16_t{0});
    }
    played_ += count;
    return count;
}

int FileWaveIn::OpenSource(unsigned device, const PcmFormat& format) {
    if (device != 0 || !reader_.IsOpen()) return kWaveInNoDevice;
    if (format.bitsPerSample != 16 || format.channels != 1 ||
        format.samplesPerSecond != static_cast<uint32_t>(rate_)) {
        return kWaveInBadFormat;
    }
    // The time the device was closed has passed unheard: passed over with
    // a seek where the file allows (a tuner may rest for an hour), else read.
    const int64_t due = SamplesDue();
    if (due > played_ && !ended_ && !Failed() && reader_.Skip(due - played_)) played_ = due;
    while (played_ < due && !ended_) {
        Take(static_cast<int>(std::min<int64_t>(kChunk, due - played_)));
    }
    if (Failed()) return 0;  // opens, but stays silent: nothing more to hear
    played_ = std::max(played_, due);
    lagging_ = false;
    stopping_ = false;
    wake_.Reset();
    try {
        thread_ = std::thread(&FileWaveIn::Pace, this);
    } catch (const std::system_error&) {
        return kWaveInNoMemory;
    }
    return 0;
}

void FileWaveIn::StartSource() {
    int64_t unset = -1;
    startUs_.compare_exchange_strong(unset, NowUs());
    wake_.Set();
}

void FileWaveIn::CloseSource() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    wake_.Set();
    thread_.join();
}

int FileWaveIn::MsUntilBufferDue() const {
    const int64_t start = startUs_.load();
    const int64_t wanted = static_cast<int64_t>(BytesUntilHandBack() / 2);
    if (start < 0 || wanted == 0 || Failed()) return kIdleWaitMs;
    // The sample that completes the buffer is due at this time (rounded up,
    // so that SamplesDue has reached it on waking).
    const int64_t dueUs = start + ((played_ + wanted) * 1000000 + rate_ - 1) / rate_;
    const int64_t waitUs = dueUs - NowUs();
    return static_cast<int>(std::clamp<int64_t>((waitUs + 999) / 1000, 0, kIdleWaitMs));
}

void FileWaveIn::Pace() {
    for (;;) {
        const int wait = MsUntilBufferDue();
        if (wait > 0) wake_.Wait(std::chrono::milliseconds(wait));
        if (stopping_) break;
        const int64_t due = SamplesDue();
        // While input is stopped (the ring is full because the tuner is
        // hidden, say) what falls due is lost, so it is not even decoded;
        // once a buffer is wanted again, one seek passes over it.
        const int64_t wanted = static_cast<int64_t>(BytesUntilHandBack() / 2);
        if (wanted == 0) {
            lagging_ = true;
            continue;
        }
        if (lagging_) {
            lagging_ = false;
            int64_t lost = due - played_ - wanted;
            if (lost > 0 && !ended_ && !Failed() && reader_.Skip(lost)) {
                played_ += lost;
                lost = 0;
            }
            while (lost > 0 && !Failed()) {  // a file that cannot seek is read instead
                const int n = Take(static_cast<int>(std::min<int64_t>(kChunk, lost)));
                if (n <= 0) break;
                lost -= n;
            }
        }
        while (played_ < due && !Failed()) {
            const int n = Take(static_cast<int>(std::min<int64_t>(kChunk, due - played_)));
            if (n <= 0) continue;
            gain_.Process(chunk_, n);
            Deliver(reinterpret_cast<const uint8_t*>(chunk_), static_cast<size_t>(n) * 2);
        }
    }
}

}  // namespace qx
