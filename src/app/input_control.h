// The "Input" drop-up, the level meter and the remembered input choice.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "audio/gain_stage.h"
#include "base/status.h"

namespace qx {

class AppWindow;
class SdlWaveIn;

namespace commands {
constexpr int kInputDevice = 41000;  // + index: 0 "Default", 1.. the listed devices
constexpr int kInputDeviceLast = 41099;
constexpr int kInputGain = 41100;    // + index into the gain items
constexpr int kInputGainLast = 41119;
}  // namespace commands

// The input choices as they are remembered in the per-user store, in a
// small readable file beside the 104-byte settings record (so the record
// stays as it was), one "name=value" a line:
//   device=<the device's name, empty for the default>
//   gain=<auto, or dB>
// Unknown lines are ignored and a damaged gain is auto.
constexpr size_t kInputChoiceMaxBytes = 4096;
struct InputChoice {
    std::string device;
    GainSetting gain;
};
// A choice that cannot be read is the default one; `failure`, when given,
// then says why (LoadChoiceText), for the caller to tell the user.
InputChoice LoadInputChoice(Status* failure = nullptr);
// `quillorax --list-devices`: "Default", then the names SDL lists, one a line.
void PrintCaptureDevices(std::FILE* out);
// Ok, or the store's errno (the previous value then stays).
Status SaveInputChoice(const InputChoice& choice);

// InputControl: adds the "Input" drop-up to the window's menu bar (the
// capture devices SDL lists, "Default" first, then the gains Auto, 0, +12,
// +24 and +36 dB) and a level meter (the peak after gain, falling 20 dB/s,
// with a red mark for a second after a clip). A choice made in the menu
// takes effect at once (a device change restarts capture) and is saved.
// Tick, once per main-loop pass, updates the meter, reports once on stderr
// when the microphone is lost (the capture watchdog then reopens the
// default device when it appears), and reads the device list every two
// seconds; the items are rebuilt from a changed list only while the
// drop-up is closed, and a chosen item always means the device it showed.
// `microphone` is null when a recording is the input: the drop-up then
// holds the gains only. `classic`: no gain stage, so no gain items.
// Cost of Tick: one atomic exchange and a few comparisons; the device list
// is read (and allocated) only every two seconds. User-interface thread only.
class InputControl {
public:
    // The capture devices' names as the system lists them now.
    using DeviceLister = std::function<std::vector<std::string>()>;

    // `listDevices` empty: SDL's list (SdlWaveIn::CaptureDeviceNames).
    InputControl(AppWindow& window, GainStage& gain, SdlWaveIn* microphone, bool classic,
                 DeviceLister listDevices = {});

    // Builds the drop-up and the meter.
    void Attach();
    // After capture opened: the preferred device was missing, so the
    // default is used (one line on stderr).
    void ReportFallback();

    // True when `command` was one of the drop-up's and was handled.
    bool HandleCommand(int command);
    void Tick();

    // For tests: the meter's shown level in dBFS and clip mark.
    float ShownDb() const { return shownDb_; }
    bool ShowingClip() const { return clipUntil_ != 0; }

private:
    void BuildItems();
    void Restart();
    void PaintMeter(uint16_t* pixels, int stride, int x, int y, int w, int h) const;

    AppWindow& window_;
    GainStage& gain_;
    SdlWaveIn* microphone_;
    bool classic_;
    DeviceLister listDevices_;
    int menuIndex_ = -1;
    std::vector<std::string> devices_;     // as last listed, without "Default"
    std::vector<std::string> shown_;       // the list the device items were built from
    std::vector<GainSetting> gains_;       // the gain items, in order
    uint32_t lastListMs_ = 0;
    uint32_t lastTickMs_ = 0;
    bool listDirty_ = false;
    bool wasLost_ = false;
    float shownDb_ = -100.0f;
    uint32_t clipUntil_ = 0;  // tick count until which the clip mark shows; 0: none
    int shownPixels_ = -1;
    bool shownClip_ = false;
};

}  // namespace qx
