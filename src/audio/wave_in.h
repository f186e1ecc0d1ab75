// The host's wave-input device as capture sees it: caller-owned buffers,
// filled in the order they were queued and handed back through messages
// posted to the owner's thread.
#pragma once

#include <cstdint>

namespace qx {

class ThreadMessageQueue;

// Result codes of a wave-input device (0 is success).
constexpr int kWaveInError = 1;            // unspecified host failure
constexpr int kWaveInNoDevice = 2;         // no device with that number, or it would not open
constexpr int kWaveInAllocated = 4;        // the device is already open
constexpr int kWaveInNoMemory = 5;         // memory could not be had
constexpr int kWaveInNoDriver = 6;         // no sound driver or sound server
constexpr int kWaveInInvalidParam = 11;    // a buffer or argument out of range
constexpr int kWaveInBadFormat = 32;       // the source cannot deliver this format
constexpr int kWaveInStillRecording = 33;  // the buffer (or a buffer) is still queued
constexpr int kWaveInUnprepared = 34;      // the buffer was not prepared

// Messages a device posts to its owner's queue. For kWaveInData the
// parameter is the WaveInBuffer that came back; the others carry none.
constexpr uint32_t kWaveInOpened = 1;
constexpr uint32_t kWaveInClosed = 2;
constexpr uint32_t kWaveInData = 3;

// The PCM format record: channels * bitsPerSample / 8 bytes per frame.
struct PcmFormat {
    uint16_t formatTag = 0;          // 1 = PCM
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t avgBytesPerSecond = 0;  // samplesPerSecond * blockAlign
    uint16_t blockAlign = 0;         // channels * bitsPerSample / 8
    uint16_t bitsPerSample = 0;
    uint16_t extraSize = 0;          // always 0
};
constexpr uint16_t kFormatPcm = 1;

// Buffer flags.
constexpr uint32_t kBufferDone = 0x01;      // the device has handed it back
constexpr uint32_t kBufferPrepared = 0x02;  // prepared and not yet unprepared
constexpr uint32_t kBufferQueued = 0x10;    // in the device's input queue

// One buffer descriptor. The owner sets data, length and user and keeps the
// memory alive; the device writes bytesRecorded and flags, and links queued
// descriptors through `next`.
struct WaveInBuffer {
    uint8_t* data = nullptr;
    uint32_t length = 0;         // bytes
    uint32_t bytesRecorded = 0;  // bytes the device wrote, from data[0]
    uintptr_t user = 0;          // the owner's value (capture keeps the buffer index here)
    uint32_t flags = 0;
    WaveInBuffer* next = nullptr;  // reserved for the device
};

// A wave-input device with at most one open stream. Every operation runs on
// the owner's threads (capture calls some from its capture thread, under its
// own lock); the device's own thread only fills buffers and posts messages.
// Buffers come back in the order they were queued; a buffer that has come
// back is not touched by the device again until it is queued again.
class WaveIn {
public:
    virtual ~WaveIn() = default;

    // Number of devices that Open may be tried with: 0 .. count-1.
    virtual unsigned DeviceCount() = 0;
    // Opens device number `device` for `format`; messages go to `target`,
    // which must stay valid until Close. Opens stopped. 0 or an error code.
    virtual int Open(unsigned device, const PcmFormat& format, ThreadMessageQueue* target) = 0;
    virtual int Prepare(WaveInBuffer* buffer) = 0;
    // Refused (kWaveInStillRecording) while the buffer is queued.
    virtual int Unprepare(WaveInBuffer* buffer) = 0;
    // Queues a prepared buffer behind the others; bytesRecorded starts at 0.
    virtual int AddBuffer(WaveInBuffer* buffer) = 0;
    virtual int Start() = 0;
    // Stops input. The buffer being filled comes back with what it holds
    // (when it holds anything); the others stay queued.
    virtual int Stop() = 0;
    // Stops input and hands every queued buffer back.
    virtual int Reset() = 0;
    // Closes the stream; refused (kWaveInStillRecording) while buffers are
    // queued. After it returns the device posts nothing more.
    virtual int Close() = 0;

    // The printable name of what the last successful Open opened (a
    // device's own description), for the user's eyes; "" when it has none.
    // Owner's thread; valid until the next Open.
    virtual const char* SourceName() const { return ""; }
};

}  // namespace qx
