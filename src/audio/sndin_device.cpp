// The capture device: thread, ring, overflow stop and restart.
#include "audio/sndin_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

namespace qx {
namespace {

bool SupportedRate(uint32_t rate) {
    return rate == 8000 || rate == 11025 || rate == 22050 || rate == 44100;
}

}  // namespace

SndinDevice::SndinDevice(WaveIn* host) : host_(host) {}

SndinDevice::~SndinDevice() {
    Stop();
    // A thread still stuck when the object goes (at exit) is let go for
    // good; its blocks are never freed, so it cannot write freed memory.
    if (Orphaned()) orphan_.detach();
}

bool SndinDevice::SetHost(WaveIn* host) {
    if (Running()) return false;
    host_ = host;
    return true;
}

// The priority level is validated and kept, not applied: on Linux an
// unprivileged thread cannot get back a priority it once gave up, so the
// capture thread always runs at the default scheduling, which is level 3,
// the level capture asks for.
int SndinDevice::Configure(SndinNotify notify, int priority, uint16_t bufferCount,
                           int32_t bufferBytes, uint16_t channels, uint32_t samplesPerSecond,
                           uint16_t bitsPerSample) {
    if (configured_ || priority < 0 || priority > 7 || bufferCount < 4 || bufferBytes < 80 ||
        (channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16) ||
        !SupportedRate(samplesPerSecond)) {
        return 0;
    }
    // The ring's size must fit its 32-bit field: a product that wrapped would
    // give a ring smaller than the buffers copied into it.
    if (static_cast<int64_t>(bufferCount) * bufferBytes > INT32_MAX) return 0;
    notify_ = notify;
    priority_ = priority;
    bufferCount_ = bufferCount;
    bufferBytes_ = static_cast<uint32_t>(bufferBytes);
    format_.formatTag = kFormatPcm;
    format_.channels = channels;
    format_.samplesPerSecond = samplesPerSecond;
    format_.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    format_.avgBytesPerSecond = samplesPerSecond * format_.blockAlign;
    format_.bitsPerSample = bitsPerSample;
    format_.extraSize = 0;
    ringBytes_ = bufferCount_ * bufferBytes_;
    configured_ = true;
    return 1;
}

int SndinDevice::Start() {
    if (Running() || !configured_) return 0;
    // A stuck thread from the last stop still owns the blocks, the device and
    // the stop event: a new thread must not share them.
    if (Orphaned()) {
        lastError_ = kWaveInStillRecording;
        return 0;
    }
    // The thread's own queue starts empty, without the last Stop's quit:
    // messages a closed device posted during the last Stop name buffers that
    // no longer exist. It has room for every buffer plus the open and close
    // messages.
    if (!messages_.Reserve(bufferCount_ + 4u)) {
        lastError_ = kWaveInNoMemory;
        return 0;
    }
    exitEvent_.Reset();
    try {
        thread_ = std::thread(CaptureThread, this);
    } catch (const std::system_error& e) {
        lastError_ = e.code().value();
        Stop();
        return 0;
    }
    if (device_) {
        Stop();
        return 0;
    }

    deviceBlock_ = new (std::nothrow) uint8_t[ringBytes_]();
    ring_ = deviceBlock_ ? new (std::nothrow) uint8_t[ringBytes_]() : nullptr;
    descriptors_ = ring_ ? new (std::nothrow) WaveInBuffer[bufferCount_]() : nullptr;
    if (!descriptors_) {
        lastError_ = kWaveInNoMemory;
        FreeBlocks();
        Stop();
        return 0;
    }

    const unsigned count = host_ ? host_->DeviceCount() : 0;
    lastError_ = kWaveInNoDevice;
    for (unsigned d = 0; d < count && !device_; ++d) {
        const int result = host_->Open(d, format_, &messages_);
        if (result == 0) {
            device_ = host_;
        } else {
            lastError_ = result;
        }
    }
    if (!device_) {
        FreeBlocks();
        Stop();
        return 0;
    }
    lastError_ = 0;

    for (uint32_t j = 0; j < bufferCount_; ++j) {
        WaveInBuffer& b = descriptors_[j];
        b.data = deviceBlock_ + j * bufferBytes_;
        b.length = bufferBytes_;
        b.user = j;
        device_->Prepare(&b);
        device_->AddBuffer(&b);
    }
    RewindRead();
    {
        std::lock_guard<std::mutex> lock(lock_);
        stopped_ = false;
    }
    device_->Start();
    return 1;
}

int SndinDevice::Stop() {
    if (!Running()) return 0;
    messages_.Quit();
    if (device_) device_->Stop();
    if (!exitEvent_.Wait(std::chrono::milliseconds(stopWaitMs_))) {
        // A thread cannot be ended safely from outside, and this one may
        // still be inside StoreBuffer, holding the lock and writing the ring
        // and the descriptors. So it keeps all of them: nothing is freed or
        // closed, and Start refuses until the thread has ended (Orphaned).
        std::fprintf(stderr, "quillorax: the capture thread did not end within %d ms; "
                     "capture stays closed until it does\n", stopWaitMs_);
        orphan_ = std::move(thread_);
        return 1;
    }
    thread_.join();
    CloseDevice();
    return 1;
}

bool SndinDevice::Orphaned() {
    if (!orphan_.joinable()) return false;
    if (!exitEvent_.TryWait()) return true;
    orphan_.join();
    CloseDevice();
    return false;
}

void SndinDevice::CloseDevice() {
    if (device_) {
        device_->Reset();
        for (uint32_t j = 0; j < bufferCount_; ++j) device_->Unprepare(&descriptors_[j]);
        device_->Close();
        device_ = nullptr;
    }
    FreeBlocks();
    messages_.Release();
    // The ring is gone: nothing is unread any more. (A count kept here would
    // show data that no read can return, and a reader waiting for it to
    // shrink would wait until the next start's first buffer.)
    std::lock_guard<std::mutex> lock(lock_);
    readPos_ = nullptr;
    writePos_ = nullptr;
    available_ = 0;
}

bool SndinDevice::CopyUnread(uint8_t* out, uint32_t n) const {
    if (!out || !readPos_ || available_ < n) return false;
    const uint32_t offset = static_cast<uint32_t>(readPos_ - ring_);
    const uint32_t first = std::min(n, ringBytes_ - offset);
    std::memcpy(out, readPos_, first);
    if (first < n) std::memcpy(out + first, ring_, n - first);
    return true;
}

int SndinDevice::Read(uint8_t* out, uint32_t n) {
    if (orphan_.joinable()) return 0;  // the stuck thread may hold the lock for good
    std::lock_guard<std::mutex> lock(lock_);
    if (!CopyUnread(out, n)) return 0;
    const uint32_t offset = static_cast<uint32_t>(readPos_ - ring_);
    // May stop exactly at the ring's end.
    readPos_ = offset + n > ringBytes_ ? ring_ + (offset + n - ringBytes_) : readPos_ + n;
    available_ -= n;
    if (stopped_ && available_ + ringBytes_ / bufferCount_ <= ringBytes_) RestartInput();
    return 1;
}

int SndinDevice::Peek(uint8_t* out, uint32_t n) {
    if (orphan_.joinable()) return 0;
    std::lock_guard<std::mutex> lock(lock_);
    return CopyUnread(out, n) ? 1 : 0;
}

uint32_t SndinDevice::AvailableBytes() {
    if (orphan_.joinable()) return 0;
    std::lock_guard<std::mutex> lock(lock_);
    return available_;
}

void SndinDevice::RewindRead() {
    if (orphan_.joinable()) return;
    std::lock_guard<std::mutex> lock(lock_);
    readPos_ = nullptr;
    available_ = 0;  // what was unread is skipped, so it is not counted either
    if (stopped_) RestartInput();
}

void SndinDevice::RestartInput() {
    if (device_) device_->Start();
    stopped_ = false;
}

void SndinDevice::FreeBlocks() {
    delete[] descriptors_;
    delete[] ring_;
    delete[] deviceBlock_;
    descriptors_ = nullptr;
    ring_ = nullptr;
    deviceBlock_ = nullptr;
}

void SndinDevice::CaptureThread(SndinDevice* self) {
    if (!self) return;
    // Sleeps until the device hands a buffer back or Stop quits the queue:
    // a capture that is stopped, or waiting for a slow device, costs nothing.
    uint32_t message = 0;
    void* param = nullptr;
    while (self->messages_.Wait(message, param)) {
        if (message != kWaveInData || !param) continue;
        const int code = self->StoreBuffer(static_cast<WaveInBuffer*>(param));
        if (code != 0 && self->notify_) self->notify_(code);
    }
    self->exitEvent_.Set();
}

// Stores one returned buffer and queues it again; kSndinStored,
// kSndinDropped, or 0 for a descriptor that is not one of ours.
int SndinDevice::StoreBuffer(WaveInBuffer* buffer) {
    std::lock_guard<std::mutex> lock(lock_);
    if (!device_ || buffer < descriptors_ || buffer >= descriptors_ + bufferCount_) return 0;
    device_->Unprepare(buffer);
    const uint32_t j = static_cast<uint32_t>(buffer - descriptors_);

    if (!readPos_) {  // first buffer since the last start: reading begins here
        available_ = 0;
        readPos_ = writePos_ = ring_ + bufferBytes_ * j;
    }
    int code;
    if (available_ + bufferBytes_ > ringBytes_) {
        device_->Stop();  // the part-filled buffer comes back and is dropped too
        stopped_ = true;
        code = kSndinDropped;
    } else {
        const uint32_t recorded = std::min(buffer->bytesRecorded, bufferBytes_);
        std::memcpy(writePos_, buffer->data, recorded);
        std::memset(writePos_ + recorded, 0, bufferBytes_ - recorded);  // the whole slot counts
        available_ += bufferBytes_;
        writePos_ += bufferBytes_;
        if (writePos_ == ring_ + ringBytes_) writePos_ = ring_;
        code = kSndinStored;
    }

    *buffer = WaveInBuffer{};
    buffer->data = deviceBlock_ + j * bufferBytes_;
    buffer->length = bufferBytes_;
    buffer->user = j;
    device_->Prepare(buffer);
    device_->AddBuffer(buffer);
    return code;
}

}  // namespace qx
