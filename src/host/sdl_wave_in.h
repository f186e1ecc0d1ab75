// The host wave-input device: an SDL2 capture device filling queued buffers.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/gain_stage.h"
#include "audio/wave_in_base.h"
#include "base/status.h"

namespace qx {

// Records from an SDL capture device in the format capture opens it with
// (16-bit little-endian or 8-bit, mono or stereo; SDL converts from what the
// sound server offers). SDL's audio thread runs the callback, which passes
// 16-bit mono samples through the input gain stage (Gain(), in place in
// SDL's buffer) and hands the bytes to the queued buffers in order
// (WaveInBase): one copy, no allocation, no lock but the queue's. Device 0 is the system's default capture device,
// devices 1.. are the named ones SDL lists, so the default is tried first;
// a preferred device (PreferDevice) takes device 0's place while it exists.
//
// A device that disappears (unplugged, sound server gone) is noticed in the
// callback, where SDL reports it stopped, or through OnDeviceRemoved from the
// event loop: buffers stop filling, so capture starves and the owner's
// restart (close, then open again) takes over. SDL's thread keeps its own
// pace meanwhile; nothing spins.
//
// The audio subsystem is initialised afresh for each open (DeviceCount and
// Open) and released at close, so a restart also picks up a sound server or
// device that appeared since.
class SdlWaveIn final : public WaveInBase {
public:
    SdlWaveIn();  // gain off until the owner sets one
    ~SdlWaveIn() override;

    unsigned DeviceCount() override;

    // For SDL_AUDIODEVICEREMOVED with iscapture set: `which` is the id of
    // the removed device. Only our own open device is affected.
    void OnDeviceRemoved(uint32_t which);

    uint32_t DeviceId() const { return device_.load(); }  // 0 when closed
    bool Lost() const { return lost_.load(); }
    // Why the last open failed: the device code it returned and SDL's
    // reason; Ok after an open that succeeded or before any.
    Status LastError() const;

    // The gain between the device and the buffers (16-bit mono streams):
    // set from any thread; its level is that of the samples delivered. It
    // starts afresh at each open, as the device may be another.
    GainStage& Gain() { return gain_; }

    // What device 0 opens: "" for the system's default, else a name from
    // CaptureDeviceNames(). A name SDL does not list when the device opens
    // (unplugged, renamed) opens the default instead, and UsedDefaultInstead
    // says so until the next open. Set while the device is closed.
    void PreferDevice(const std::string& name) { preferred_ = name; }
    const std::string& PreferredDevice() const { return preferred_; }
    bool UsedDefaultInstead() const { return usedDefault_; }

    // The names of the capture devices SDL lists now ("Default" not among
    // them); none when there is no audio driver.
    static std::vector<std::string> CaptureDeviceNames();

    // The device the last open opened: its name as --list-devices prints
    // it, or for the default the sound server's name for it ("Default"
    // when it gives none).
    const char* SourceName() const override { return sourceName_; }

    // Samples per SDL callback at `rate`: about 93 ms, one analysis frame
    // at the capture rate. The sound server wakes and converts once per
    // fragment, so a fragment of a frame costs it about half of what four
    // quarter frames did, and the analysis gets its frames at the same pace
    // (each about 35 ms later on average).
    static constexpr int kCallbackSamplesAt11025 = 1024;
    static int CallbackSamples(uint32_t rate);

protected:
    int OpenSource(unsigned device, const PcmFormat& format) override;
    void StartSource() override;
    void StopSource() override;
    void CloseSource() override;

private:
    static void Callback(void* self, uint8_t* stream, int len);
    bool AudioUp();
    void AudioDown();
    int Fail(int code, const char* reason);  // keeps the failure; returns `code`
    void NameSource(const char* name);       // null: the default device

    bool audioUp_ = false;              // we hold one reference to SDL's audio subsystem
    std::atomic<uint32_t> device_{0};   // SDL_AudioDeviceID; 0 when closed
    std::atomic<bool> lost_{false};
    GainStage gain_;            // used by SDL's audio thread while the device runs
    bool gainApplies_ = false;  // the open stream is 16-bit mono
    std::string preferred_;     // device 0's name; "" for the default
    bool usedDefault_ = false;  // the preferred device was missing at the last open
    int errorCode_ = 0;  // the last failed open's code, 0 if none
    char error_[160] = {};
    char sourceName_[160] = {};
};

}  // namespace qx
