// The "Input" drop-up and the level meter in the window's menu bar.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/input_choice.h"
#include "app/input_menu_model.h"
#include "audio/capture_devices.h"
#include "audio/gain_stage.h"
#include "base/status.h"

namespace qx {

class AppWindow;

// `quillorax --list-devices`: "Default", then the names `devices` lists,
// one a line, escaped as messages are (--device takes a name as printed).
void PrintCaptureDevices(const CaptureDevices& devices, std::FILE* out);

// InputControl: adds the "Input" drop-up to the window's menu bar (its
// items as InputMenuModel builds them) and a level meter (the peak after
// gain, falling 20 dB/s, with a red mark for a second after a clip). A
// choice made in the menu takes effect at once (a device change restarts
// capture) and is saved.
// Tick, once per main-loop pass, updates the meter, reports once on stderr
// when the microphone is lost (the capture watchdog then reopens the
// default device when it appears), and reads the device list every two
// seconds; the items are rebuilt from a changed list only while the
// drop-up is closed.
// `devices` is null when a recording is the input: the drop-up then holds
// the gains only. `classic`: no gain stage, so no gain items.
// Cost of Tick: one atomic exchange and a few comparisons; the device list
// is read (and allocated) only every two seconds. User-interface thread only.
class InputControl {
public:
    InputControl(AppWindow& window, GainStage& gain, CaptureDevices* devices, bool classic);

    // Builds the drop-up and the meter.
    void Attach();
    // After capture opened: the preferred device was missing, so the
    // default is used (one line on stderr).
    void ReportFallback();

    // True when `command` was one of the drop-up's and was handled.
    bool HandleCommand(int command);
    // A device and (or) a gain that a later start handed over (null: not
    // given), taken as a choice in the menu would be: "" when done, else a
    // one-line reason (a recording has no device; --classic has no gain).
    std::string Choose(const std::string* device, const GainSetting* gain);
    void Tick();

    // For tests: the meter's shown level in dBFS and clip mark.
    float ShownDb() const { return shownDb_; }
    bool ShowingClip() const { return clipUntil_ != 0; }

private:
    void BuildItems();

    AppWindow& window_;
    GainStage& gain_;
    CaptureDevices* devices_;
    bool classic_;
    InputMenuModel model_;
    int menuIndex_ = -1;
    uint32_t lastListMs_ = 0;
    uint32_t lastTickMs_ = 0;
    bool wasLost_ = false;
    float shownDb_ = -100.0f;
    uint32_t clipUntil_ = 0;  // tick count until which the clip mark shows; 0: none
    int shownPixels_ = -1;
    bool shownClip_ = false;
};

}  // namespace qx
