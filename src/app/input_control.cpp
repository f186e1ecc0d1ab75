// The Input drop-up and the level meter: menu commands, the meter's fall
// and clip hold, the device list kept fresh.
#include "app/input_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/settings_io.h"
#include "audio/sndin.h"
#include "audio/tick_count.h"
#include "host/app_window.h"
#include "os/printable_name.h"
#include "render/level_meter.h"

namespace qx {
namespace {

constexpr float kMeterFallDbPerS = 20.0f;
constexpr uint32_t kClipHoldMs = 1000;
constexpr uint32_t kListEveryMs = 2000;

}  // namespace

void PrintCaptureDevices(const CaptureDevices& devices, std::FILE* out) {
    std::fprintf(out, "Default\n");
    for (const std::string& name : devices.Names()) {
        std::fprintf(out, "%s\n", PrintableName(name).c_str());
    }
}

InputControl::InputControl(AppWindow& window, GainStage& gain, CaptureDevices* devices, bool classic)
    : window_(window), gain_(gain), devices_(devices), classic_(classic), model_(devices != nullptr, !classic) {}

void InputControl::Attach() {
    if (devices_ != nullptr) model_.SetListed(devices_->Names());
    lastListMs_ = lastTickMs_ = TickCount();
    MenuBar& menu = window_.Menu();
    menu.InsertDropUp(DropUp{"Input", {}}, -1);
    menuIndex_ = static_cast<int>(menu.DropUps().size()) - 1;
    BuildItems();
    menu.SetLevelMeter(kLevelMeterWidth, [this](const SurfaceView& band, const MenuRect& area) {
        PaintLevelMeter(band, area.x, area.y, area.w, area.h, shownDb_, clipUntil_ != 0);
    });
    window_.RepaintMenuBar();
}

void InputControl::BuildItems() {
    static const std::string kDefault;
    const std::string& chosen = devices_ != nullptr ? devices_->Preferred() : kDefault;
    window_.Menu().SetItems(menuIndex_, model_.Build(chosen, gain_.Setting()));
}

void InputControl::ReportFallback() {
    if (devices_ != nullptr && devices_->UsedDefaultInstead()) {
        std::fprintf(stderr, "quillorax: input device '%s' not found; listening to the default device\n",
                     PrintableName(devices_->Preferred()).c_str());
    }
}

bool InputControl::HandleCommand(int command) {
    const InputMenuModel::Choice chosen = model_.Decode(command);
    using Kind = InputMenuModel::Choice::Kind;
    if (chosen.kind == Kind::kNotOurs) return false;
    if (chosen.kind == Kind::kGone) return true;
    InputChoice choice = LoadInputChoice();
    if (chosen.kind == Kind::kDevice) {
        if (chosen.device != devices_->Preferred()) {
            devices_->Reopen(chosen.device);
            ReportFallback();
        }
        choice.device = chosen.device;
    } else {
        gain_.Set(chosen.gain);
        choice.gain = chosen.gain;
    }
    const Status saved = SaveInputChoice(choice);
    if (!saved.IsOk() && saved.Code() != kChoiceKept) {
        std::fprintf(stderr, "quillorax: the input choice could not be saved: %s\n", saved.Message().c_str());
    }
    BuildItems();
    window_.RepaintMenuBar();
    return true;
}

std::string InputControl::Choose(const std::string* device, const GainSetting* gain) {
    if (device != nullptr && devices_ == nullptr) return "--device: the running tuner listens to a recording";
    if (gain != nullptr && classic_) return "--gain: the running tuner runs --classic, which has no gain stage";
    InputChoice choice = LoadInputChoice();
    if (device != nullptr) {
        if (*device != devices_->Preferred()) {
            devices_->Reopen(*device);
            ReportFallback();
        }
        choice.device = *device;
    }
    if (gain != nullptr) {
        gain_.Set(*gain);
        choice.gain = *gain;
    }
    if (!SaveInputChoice(choice).IsOk()) {
        std::fprintf(stderr, "quillorax: the input choice could not be saved\n");
    }
    BuildItems();
    window_.RepaintMenuBar();
    return std::string();
}

void InputControl::Tick() {
    const uint32_t now = TickCount();
    const float seconds = static_cast<float>(now - lastTickMs_) / 1000.0f;
    lastTickMs_ = now;
    const InputLevel level = gain_.TakeLevel();
    const float db = level.peak > 0 ? 20.0f * std::log10(static_cast<float>(level.peak) / 32767.0f) : -100.0f;
    // A resting capture hears nothing: the meter empties at once rather than
    // falling over ticks that come only a few times a second meanwhile.
    const float floor = Sndin::Resting() ? -100.0f : shownDb_ - kMeterFallDbPerS * seconds;
    shownDb_ = std::max(db, std::max(floor, -100.0f));
    if (level.clipped) clipUntil_ = std::max<uint32_t>(now + kClipHoldMs, 1);
    if (clipUntil_ != 0 && static_cast<int32_t>(now - clipUntil_) >= 0) clipUntil_ = 0;
    const int pixels = LevelMeterLitPixels(shownDb_, kLevelMeterWidth - 2);
    if (pixels != shownPixels_ || (clipUntil_ != 0) != shownClip_) {
        shownPixels_ = pixels;
        shownClip_ = clipUntil_ != 0;
        window_.InvalidateMenuBar();
    }

    if (devices_ == nullptr) return;
    const bool lost = devices_->Lost();
    if (lost && !wasLost_) {
        const std::string& name = devices_->Preferred();
        const std::string which = name.empty() ? std::string("the default input device") : "input device '" + PrintableName(name) + "'";
        std::fprintf(stderr, "quillorax: %s stopped; listening to the default device when one is there\n", which.c_str());
    }
    wasLost_ = lost;
    if (now - lastListMs_ >= kListEveryMs) {
        lastListMs_ = now;
        model_.SetListed(devices_->Names());
    }
    // Rebuilding the items closes the drop-up: not while it is open.
    if (model_.Stale() && window_.Menu().OpenIndex() != menuIndex_) {
        BuildItems();
        window_.RepaintMenuBar();
    }
}

}  // namespace qx
