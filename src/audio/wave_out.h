// The host's wave-output device as sound output sees it: 16-bit mono PCM
// buffers played in the order they were submitted, each reported back
// through a completion function when it has been played.
#pragma once

#include <cstdint>

namespace qx {

// Result codes of a wave-output device (0 is success).
constexpr int kWaveOutAllocated = 4;     // the device is already open
constexpr int kWaveOutNoMemory = 5;      // a buffer could not be allocated
constexpr int kWaveOutNoDriver = 6;      // no output device or sound server
constexpr int kWaveOutInvalidParam = 11; // rate, buffer or length out of range
constexpr int kWaveOutStillPlaying = 33; // buffer already queued: refused

// One buffer of samples. The submitter owns the memory; the device reads
// `bytes` bytes of `data` (even, at least 2) from Submit until it reports the
// buffer done.
struct WaveOutBuffer {
    int16_t* data = nullptr;
    int32_t bytes = 0;
};

// The completion function: called on the device's audio thread, once per
// finished buffer, in submission order. It may Submit that same buffer again
// (and nothing else of the device). It must not block.
using WaveOutDone = void (*)(void* instance, WaveOutBuffer* buffer);

// A playback device. The owner's thread calls every operation; only the
// completion function runs on the audio thread. A buffer counts as held from
// Submit until its completion function has returned: Submit of a held buffer
// is refused, so the owner can never race the completion function for it.
class WaveOut {
public:
    virtual ~WaveOut() = default;

    // Opens the default output device for 16-bit mono at sampleRate and starts
    // it playing (silence while nothing is queued). 0 or an error code.
    virtual int Open(int sampleRate, WaveOutDone done, void* instance) = 0;
    // Queues a buffer behind the others. 0, or kWaveOutStillPlaying when the
    // device already holds it, kWaveOutInvalidParam when it is empty.
    virtual int Submit(WaveOutBuffer* buffer) = 0;
    // Pauses playback where it is; no completions arrive until Restart.
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Stops playback and gives every queued buffer back without calling the
    // completion function. When it returns, no completion is running.
    virtual void Reset() = 0;
    // Closes the device; Reset first. Safe to call when not open.
    virtual void Close() = 0;
};

}  // namespace qx
