// The host wave-input device on an SDL2 capture device.
#include "host/sdl_wave_in.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "host/thread_nudge.h"
#include "os/printable_name.h"

namespace qx {

SdlWaveIn::SdlWaveIn() { gain_.Set(GainSetting::Off()); }

std::vector<std::string> SdlWaveIn::CaptureDeviceNames() {
    std::vector<std::string> names;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return names;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        if (name != nullptr && *name != '\0') names.emplace_back(name);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

SdlWaveIn::~SdlWaveIn() {
    Reset();
    Close();
    AudioDown();
}

int SdlWaveIn::CallbackSamples(uint32_t rate) {
    return kCallbackSamplesAt11025 * static_cast<int>(std::max<uint32_t>(1, rate / 11025));
}

int SdlWaveIn::Fail(int code, const char* reason) {
    errorCode_ = code;
    std::snprintf(error_, sizeof error_, "%s", reason != nullptr && reason[0] != '\0' ? reason : "unknown reason");
    return code;
}

Status SdlWaveIn::LastError() const { return errorCode_ == 0 ? Status() : Status(errorCode_, error_); }

bool SdlWaveIn::AudioUp() {
    if (audioUp_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Fail(kWaveInNoDriver, SDL_GetError());
        return false;
    }
    audioUp_ = true;
    return true;
}

void SdlWaveIn::AudioDown() {
    if (!audioUp_) return;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioUp_ = false;
}

unsigned SdlWaveIn::DeviceCount() {
    if (IsOpen()) return 0;  // one stream at a time
    AudioDown();             // a fresh start sees the devices of now
    if (!AudioUp()) return 0;
    const int named = SDL_GetNumAudioDevices(1);
    return 1 + static_cast<unsigned>(std::max(named, 0));
}

int SdlWaveIn::OpenSource(unsigned device, const PcmFormat& format) {
    if ((format.bitsPerSample != 16 && format.bitsPerSample != 8) ||
        (format.channels != 1 && format.channels != 2)) {
        return Fail(kWaveInBadFormat, "only 8- or 16-bit mono or stereo");
    }
    errorCode_ = 0;
    error_[0] = '\0';
    if (!AudioUp()) return kWaveInNoDriver;
    const char* name = nullptr;
    if (device > 0) {
        name = SDL_GetAudioDeviceName(static_cast<int>(device) - 1, 1);
        if (!name) return Fail(kWaveInNoDevice, SDL_GetError());
    } else {
        // Device 0: the preferred device while SDL lists it, else the default.
        usedDefault_ = false;
        if (!preferred_.empty()) {
            const int count = SDL_GetNumAudioDevices(1);
            for (int i = 0; i < count && name == nullptr; ++i) {
                const char* listed = SDL_GetAudioDeviceName(i, 1);
                // The name as SDL gives it, or as --list-devices prints it.
                if (listed != nullptr && (preferred_ == listed || preferred_ == PrintableName(listed))) name = listed;
            }
            usedDefault_ = name == nullptr;
        }
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(format.samplesPerSecond);
    want.format = format.bitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = static_cast<Uint16>(CallbackSamples(format.samplesPerSecond));
    want.callback = &SdlWaveIn::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    lost_ = false;
    gainApplies_ = format.bitsPerSample == 16 && format.channels == 1;
    gain_.Reset(static_cast<int>(format.samplesPerSecond));
    // No allowed changes: SDL converts from the device's format to ours.
    // The device opens paused; StartSource lets it run.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
    if (id == 0) return Fail(kWaveInNoDevice, SDL_GetError());
    device_ = id;
    NameSource(name);
    return 0;
}

void SdlWaveIn::NameSource(const char* name) {
    std::string shown;
    if (name != nullptr) {
        shown = PrintableName(name);
    } else {
        char* server = nullptr;
        SDL_AudioSpec spec{};
        if (SDL_GetDefaultAudioInfo(&server, &spec, 1) == 0 && server != nullptr) shown = PrintableName(server);
        SDL_free(server);
    }
    if (shown.empty()) shown = "Default";
    std::snprintf(sourceName_, sizeof sourceName_, "%s", shown.c_str());
}

void SdlWaveIn::StartSource() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

// Pausing takes SDL's mixer lock, so no callback is running when it returns.
void SdlWaveIn::StopSource() {
    if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void SdlWaveIn::CloseSource() {
    if (device_ == 0) return;
    // Waits for SDL's audio thread to end. That thread notices the close
    // only between waits for data, and with PulseAudio a stream that
    // delivers nothing (a suspended source) waits for ever: the nudge ends
    // its wait meanwhile. SDL names the thread after the device.
    char name[32];
    std::snprintf(name, sizeof name, "SDLAudioC%u", static_cast<unsigned>(device_.load()));
    {
        const ThreadNudge nudge(FindThread(name));
        SDL_CloseAudioDevice(device_);
    }
    device_ = 0;
    AudioDown();
}

void SdlWaveIn::OnDeviceRemoved(uint32_t which) {
    if (which != 0 && which == device_) lost_ = true;
}

// SDL's audio thread. After a device is lost SDL keeps calling back with
// silence at the device's pace and reports the device stopped; that
// silence must not pass for sound, or capture would never restart.
void SdlWaveIn::Callback(void* self, uint8_t* stream, int len) {
    auto* me = static_cast<SdlWaveIn*>(self);
    if (me->lost_) return;
    if (SDL_GetAudioDeviceStatus(me->device_) == SDL_AUDIO_STOPPED) {
        me->lost_ = true;
        return;
    }
    if (len <= 0) return;
    // SDL hands over its own buffer, converted to our format and read by
    // nobody after us: the gain works on it in place.
    if (me->gainApplies_) me->gain_.Process(reinterpret_cast<int16_t*>(stream), len / 2);
    me->Deliver(stream, static_cast<size_t>(len));
}

}  // namespace qx
