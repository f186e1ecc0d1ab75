// The host wave-output device on an SDL2 playback device.
#include "host/sdl_wave_out.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qx {

int SdlWaveOut::Fail(int code) {
    errorCode_ = code;
    const char* reason = SDL_GetError();
    std::snprintf(error_, sizeof error_, "%s", reason != nullptr && reason[0] != '\0' ? reason : "unknown reason");
    return code;
}

Status SdlWaveOut::LastError() const { return errorCode_ == 0 ? Status() : Status(errorCode_, error_); }

int SdlWaveOut::Open(int sampleRate, WaveOutDone done, void* instance) {
    if (device_ != 0) return kWaveOutAllocated;
    if (sampleRate < 1 || done == nullptr) return kWaveOutInvalidParam;
    errorCode_ = 0;
    error_[0] = '\0';
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Fail(kWaveOutNoDriver);
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        done_ = done;
        instance_ = instance;
        head_ = count_ = position_ = 0;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kCallbackSamples;
    want.callback = &SdlWaveOut::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts from our format to the device's.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        Fail(kWaveOutNoDriver);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return kWaveOutNoDriver;
    }
    device_ = id;
    SDL_PauseAudioDevice(device_, 0);  // plays silence until buffers arrive
    return 0;
}

int SdlWaveOut::Submit(WaveOutBuffer* buffer) {
    if (buffer == nullptr || buffer->data == nullptr || buffer->bytes < 2) return kWaveOutInvalidParam;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (device_ == 0) return kWaveOutInvalidParam;
    for (int i = 0; i < count_; ++i) {
        if (queue_[(head_ + i) % kQueueCapacity] == buffer) return kWaveOutStillPlaying;
    }
    if (count_ == kQueueCapacity) return kWaveOutInvalidParam;
    queue_[(head_ + count_) % kQueueCapacity] = buffer;
    ++count_;
    return 0;
}

void SdlWaveOut::Pause() {
    // SDL takes the mixer lock: no callback runs after this returns.
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void SdlWaveOut::Restart() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlWaveOut::Reset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    head_ = count_ = position_ = 0;
    std::fill(std::begin(queue_), std::end(queue_), nullptr);
}

void SdlWaveOut::Close() {
    if (device_ == 0) return;
    Reset();
    SDL_CloseAudioDevice(device_);  // waits for the audio thread to end
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlWaveOut::Callback(void* self, uint8_t* stream, int len) {
    static_cast<SdlWaveOut*>(self)->Fill(reinterpret_cast<int16_t*>(stream), len / 2);
}

// Audio thread. Copies from the head of the queue; each buffer that runs out
// is popped and reported before the next one is read, so a completion that
// resubmits its buffer puts it at the back.
void SdlWaveOut::Fill(int16_t* out, int samples) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    while (samples > 0) {
        if (count_ == 0) {
            std::fill(out, out + samples, int16_t{0});
            return;
        }
        WaveOutBuffer* b = queue_[head_];
        const int total = b->bytes / 2;
        const int take = std::min(total - position_, samples);
        std::memcpy(out, b->data + position_, static_cast<size_t>(take) * 2);
        out += take;
        samples -= take;
        position_ += take;
        if (position_ >= total) {
            queue_[head_] = nullptr;
            head_ = (head_ + 1) % kQueueCapacity;
            --count_;
            position_ = 0;
            done_(instance_, b);
        }
    }
}

}  // namespace qx
