// The host wave-output device: an SDL2 playback device fed from a queue of
// submitted buffers.
#pragma once

#include <cstdint>
#include <mutex>

#include "audio/wave_out.h"
#include "base/status.h"

namespace qx {

// Plays 16-bit mono buffers in submission order on the default SDL playback
// device (SDL converts to what the sound server wants) and calls the
// completion function on SDL's audio thread as each one ends. Silence while
// the queue is empty. Completions run under the device's own lock, so a
// buffer stays held until its completion has returned; the owner's
// operations wait at most one completion (a copy of one buffer). Pause and
// Restart pause and unpause the SDL device. No allocation after Open.
class SdlWaveOut final : public WaveOut {
public:
    SdlWaveOut() = default;
    SdlWaveOut(const SdlWaveOut&) = delete;
    SdlWaveOut& operator=(const SdlWaveOut&) = delete;
    ~SdlWaveOut() override { Close(); }

    // kWaveOutNoDriver when SDL has no audio driver or no playback device.
    int Open(int sampleRate, WaveOutDone done, void* instance) override;
    int Submit(WaveOutBuffer* buffer) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;
    void Close() override;

    // Why the last Open failed: the code it returned (kWaveOutNoDriver)
    // and SDL's reason; Ok after an Open that succeeded or before any.
    Status LastError() const;

    // SDL's period: 93 ms at 22050 Hz. SDL's audio thread wakes once per
    // period even while paused or playing silence, which is most of the
    // time; a tone's blocks are 200 ms, so a longer period costs a tap at
    // most 70 ms more before its note is heard.
    static constexpr int kCallbackSamples = 2048;
    static constexpr int kQueueCapacity = 8;

private:
    static void Callback(void* self, uint8_t* stream, int len);
    void Fill(int16_t* out, int samples);
    int Fail(int code);  // keeps the failure with SDL's reason; returns `code`

    std::recursive_mutex mutex_;  // the queue; held across each completion
    uint32_t device_ = 0;         // SDL_AudioDeviceID; 0 when closed
    WaveOutDone done_ = nullptr;
    void* instance_ = nullptr;
    WaveOutBuffer* queue_[kQueueCapacity] = {};
    int head_ = 0;
    int count_ = 0;
    int position_ = 0;            // samples of the head buffer already played
    int errorCode_ = 0;  // the last failed Open's code, 0 if none
    char error_[160] = {};
};

}  // namespace qx
