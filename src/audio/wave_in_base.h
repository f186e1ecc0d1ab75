// The buffer queue that every wave-input source shares: queueing, filling in
// order, stop and reset, and the messages to the owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "audio/wave_in.h"

namespace qx {

// Implements the WaveIn buffer rules once; a source (a sound card, a file)
// only opens, starts, stops and closes its stream and calls Deliver from its
// own thread with recorded bytes. Deliver copies them into the queued
// buffers oldest first, hands each full buffer back with a kWaveInData
// message, and drops what arrives while input is stopped or no buffer is
// queued (as a sound card does). One mutex guards the queue; Deliver holds it
// for one copy of at most the bytes given. Never allocates.
// Leaves to the source: pacing, and that Deliver is not called after
// CloseSource returns.
class WaveInBase : public WaveIn {
public:
    WaveInBase() = default;
    WaveInBase(const WaveInBase&) = delete;
    WaveInBase& operator=(const WaveInBase&) = delete;

    int Open(unsigned device, const PcmFormat& format, ThreadMessageQueue* target) final;
    int Prepare(WaveInBuffer* buffer) final;
    int Unprepare(WaveInBuffer* buffer) final;
    int AddBuffer(WaveInBuffer* buffer) final;
    int Start() final;
    int Stop() final;
    int Reset() final;
    int Close() final;

    bool IsOpen() const;

protected:
    // Called from the source's thread: `count` bytes in the opened format.
    void Deliver(const uint8_t* bytes, std::size_t count);
    // The bytes that will complete the buffer being filled, so that a source
    // that paces itself can sleep until a buffer is due instead of delivering
    // in small steps; 0 while input is stopped or no buffer is queued.
    std::size_t BytesUntilHandBack() const;

    // The stream itself. OpenSource returns 0 or an error code; the stream
    // opens stopped. StartSource and StopSource only save the source work
    // while nothing is wanted: input is on or off by the queue's own flag.
    virtual int OpenSource(unsigned device, const PcmFormat& format) = 0;
    virtual void StartSource() = 0;
    virtual void StopSource() = 0;
    // After it returns the source calls Deliver no more.
    virtual void CloseSource() = 0;

private:
    void HandBack(WaveInBuffer* buffer);  // with mutex_ held

    mutable std::mutex mutex_;
    ThreadMessageQueue* target_ = nullptr;
    WaveInBuffer* head_ = nullptr;  // buffer being filled
    WaveInBuffer* tail_ = nullptr;
    bool open_ = false;
    bool running_ = false;
};

}  // namespace qx
