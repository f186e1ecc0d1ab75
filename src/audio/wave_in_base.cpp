// The buffer queue shared by every wave-input source.
#include "audio/wave_in_base.h"

#include <algorithm>
#include <cstring>

#include "audio/thread_message_queue.h"

namespace qx {

int WaveInBase::Open(unsigned device, const PcmFormat& format, ThreadMessageQueue* target) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_) return kWaveInAllocated;
    }
    if (!target || format.formatTag != kFormatPcm) return kWaveInInvalidParam;
    const int result = OpenSource(device, format);
    if (result != 0) return result;
    std::lock_guard<std::mutex> lock(mutex_);
    target_ = target;
    head_ = tail_ = nullptr;
    open_ = true;
    running_ = false;
    target_->Post(kWaveInOpened, nullptr);
    return 0;
}

int WaveInBase::Prepare(WaveInBuffer* buffer) {
    if (!buffer || !buffer->data || buffer->length == 0) return kWaveInInvalidParam;
    std::lock_guard<std::mutex> lock(mutex_);
    buffer->flags |= kBufferPrepared;
    return 0;
}

int WaveInBase::Unprepare(WaveInBuffer* buffer) {
    if (!buffer) return kWaveInInvalidParam;
    std::lock_guard<std::mutex> lock(mutex_);
    if (buffer->flags & kBufferQueued) return kWaveInStillRecording;
    buffer->flags &= ~kBufferPrepared;
    return 0;
}

int WaveInBase::AddBuffer(WaveInBuffer* buffer) {
    if (!buffer || !buffer->data || buffer->length == 0) return kWaveInInvalidParam;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return kWaveInInvalidParam;
    if (!(buffer->flags & kBufferPrepared)) return kWaveInUnprepared;
    if (buffer->flags & kBufferQueued) return kWaveInStillRecording;
    buffer->flags = (buffer->flags & ~kBufferDone) | kBufferQueued;
    buffer->bytesRecorded = 0;
    buffer->next = nullptr;
    if (tail_) {
        tail_->next = buffer;
    } else {
        head_ = buffer;
    }
    tail_ = buffer;
    return 0;
}

int WaveInBase::Start() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) return kWaveInInvalidParam;
        running_ = true;
    }
    StartSource();
    return 0;
}

int WaveInBase::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) return kWaveInInvalidParam;
        running_ = false;
        if (head_ && head_->bytesRecorded > 0) HandBack(head_);
    }
    StopSource();
    return 0;
}

int WaveInBase::Reset() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) return kWaveInInvalidParam;
        running_ = false;
        while (head_) HandBack(head_);
    }
    StopSource();
    return 0;
}

int WaveInBase::Close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_) return kWaveInInvalidParam;
        if (head_) return kWaveInStillRecording;
        running_ = false;
    }
    CloseSource();
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    target_->Post(kWaveInClosed, nullptr);
    target_ = nullptr;
    return 0;
}

bool WaveInBase::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

void WaveInBase::Deliver(const uint8_t* bytes, std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    while (running_ && head_ && count > 0) {
        WaveInBuffer* b = head_;
        const std::size_t n = std::min<std::size_t>(count, b->length - b->bytesRecorded);
        std::memcpy(b->data + b->bytesRecorded, bytes, n);
        b->bytesRecorded += static_cast<uint32_t>(n);
        bytes += n;
        count -= n;
        if (b->bytesRecorded == b->length) HandBack(b);
    }
}

std::size_t WaveInBase::BytesUntilHandBack() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || !head_) return 0;
    return head_->length - head_->bytesRecorded;
}

// Takes the oldest buffer out of the queue and tells the owner. The queue is
// sized by the owner for every buffer it has queued, so the post succeeds.
void WaveInBase::HandBack(WaveInBuffer* buffer) {
    head_ = buffer->next;
    if (!head_) tail_ = nullptr;
    buffer->next = nullptr;
    buffer->flags = (buffer->flags & ~kBufferQueued) | kBufferDone;
    target_->Post(kWaveInData, buffer);
}

}  // namespace qx
