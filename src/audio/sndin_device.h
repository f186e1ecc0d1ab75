// A capture device: wave-input buffers, the capture thread and the ring it fills.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>

#include "audio/auto_reset_event.h"
#include "audio/thread_message_queue.h"
#include "audio/wave_in.h"

namespace qx {

// Notification codes passed to the notify function after each buffer.
constexpr int kSndinStored = 1;   // a buffer was copied into the ring
constexpr int kSndinDropped = 2;  // a buffer was dropped: the ring had no room

using SndinNotify = void (*)(int code);

// Keeps bufferCount device buffers queued on a WaveIn and, on its own
// capture thread, copies each buffer that comes back into a ring of the same
// total size and queues it again. The thread sleeps until the device posts a
// buffer to its queue or Stop quits the queue: one wake-up per buffer, none
// while input is stopped. When a buffer does
// not fit, input stops and the buffer is dropped; Read starts input again as
// soon as one whole buffer fits. All three blocks are allocated by Start and
// freed by Stop (or, when the capture thread outlived Stop's wait, once that
// thread has ended); nothing is allocated while running.
//
// Threads: Configure, Start, Stop, Read, Peek, AvailableBytes and RewindRead run on
// the owner's thread; one lock guards what the capture thread shares with
// them and is never held across a wait. The notify function runs on the
// capture thread with the lock released.
//
// The ring is written at its own write position, one whole buffer at a time
// in the order buffers come back. Until the first overflow that is the slot
// of the returned buffer's index. A dropped buffer uses up its index without
// filling its slot, so afterwards the index runs ahead of the stream: writing
// at the index's slot would skip stale slots into the unread data and could
// overwrite data not yet read. The write position keeps the unread data
// contiguous.
class SndinDevice {
public:
    static constexpr int kStopWaitMs = 10000;
    static constexpr int kNormalPriority = 3;

    explicit SndinDevice(WaveIn* host = nullptr);
    ~SndinDevice();
    SndinDevice(const SndinDevice&) = delete;
    SndinDevice& operator=(const SndinDevice&) = delete;

    // The wave-input device used by Start. Refused (false) while running.
    bool SetHost(WaveIn* host);
    WaveIn* Host() const { return host_; }

    // Accepts the parameters once in the object's life: 1 accepted, 0
    // refused (and nothing changed) when already configured or when a value
    // is out of range (priority 0..7, at least 4 buffers of 80 bytes, 1 or 2
    // channels, 8 or 16 bits, 8000/11025/22050/44100 Hz, a ring of at most
    // 2^31 - 1 bytes).
    int Configure(SndinNotify notify, int priority, uint16_t bufferCount, int32_t bufferBytes,
                  uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample);

    // 1 when the thread runs and input has started; 0 on failure, with
    // LastError() telling why (a device code, or kWaveInNoMemory). Refused
    // (kWaveInStillRecording) while a capture thread that outlived Stop's
    // wait has not ended.
    int Start();
    // 0 when no thread was running, else 1 (device closed). Waits up to the
    // stop wait (kStopWaitMs) for the capture thread to end. A thread that
    // does not end in time cannot be killed safely, so it is let go with a
    // message on stderr, and the ring, the buffers and the descriptors it may
    // still touch stay allocated until it has ended (see Start).
    int Stop();
    // True while a capture thread let go by Stop has not ended yet.
    bool Orphaned();
    // The stop wait in milliseconds; tests shorten it.
    void SetStopWaitMs(int ms) { stopWaitMs_ = ms; }
    // Copies n bytes of unread data to out: 1 copied, 0 when fewer are
    // unread or nothing was stored since the last start.
    int Read(uint8_t* out, uint32_t n);
    // Copies the first n bytes of unread data to out and leaves them
    // unread: 1 copied, 0 as Read.
    int Peek(uint8_t* out, uint32_t n);
    uint32_t AvailableBytes();
    // Reading starts again at the next buffer stored, and nothing counts as
    // unread until then; a stopped input restarts. (Stop also leaves nothing
    // unread: the ring is freed.)
    void RewindRead();

    int LastError() const { return lastError_; }
    void ClearLastError() { lastError_ = 0; }
    bool Running() const { return thread_.joinable(); }

private:
    static void CaptureThread(SndinDevice* self);
    int StoreBuffer(WaveInBuffer* buffer);  // the capture thread's work per buffer
    void RestartInput();                    // with lock_ held
    // The first n unread bytes to out, nothing moved: false when fewer
    // are unread or nothing was stored since the last start. With lock_ held.
    bool CopyUnread(uint8_t* out, uint32_t n) const;
    void FreeBlocks();
    void CloseDevice();                     // after the capture thread has ended

    // Set by Configure, read-only afterwards.
    bool configured_ = false;
    int priority_ = kNormalPriority;  // kept for the diagnostics; see Configure
    uint16_t bufferCount_ = 0;
    uint32_t bufferBytes_ = 0;
    uint32_t ringBytes_ = 0;
    PcmFormat format_;
    SndinNotify notify_ = nullptr;

    // Owner's thread only.
    WaveIn* host_ = nullptr;
    std::thread thread_;
    std::thread orphan_;  // a capture thread that outlived Stop's wait
    int lastError_ = 0;
    int stopWaitMs_ = kStopWaitMs;

    AutoResetEvent exitEvent_;      // set by the capture thread as it ends
    ThreadMessageQueue messages_;   // the capture thread's own queue; Quit stops it

    // Written by Start and Stop while no buffer can come back; the capture
    // thread reads them under lock_.
    WaveIn* device_ = nullptr;      // the open device; null when closed
    uint8_t* deviceBlock_ = nullptr;
    uint8_t* ring_ = nullptr;
    WaveInBuffer* descriptors_ = nullptr;

    std::mutex lock_;
    uint32_t available_ = 0;        // unread bytes, from readPos_ on, wrapping
    uint8_t* readPos_ = nullptr;    // null: nothing stored since the last start
    uint8_t* writePos_ = nullptr;   // start of the slot the next stored buffer fills
    bool stopped_ = false;          // input stopped because the ring was full
};

}  // namespace qx
