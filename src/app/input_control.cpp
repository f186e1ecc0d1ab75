// The "Input" drop-up (device and gain), the level meter and their store values.
#include "app/input_control.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/settings_io.h"
#include "audio/sndin.h"
#include "audio/tick_count.h"
#include "host/app_window.h"
#include "os/printable_name.h"
#include "host/sdl_wave_in.h"
#include "os/settings_store.h"
#include "resources/rgb565.h"

namespace qx {
namespace {

constexpr size_t kGainValueSize = 16;     // "auto" or dB as text, zero-padded
constexpr size_t kLabelChars = 28;        // longer device names are cut in the menu, in characters

constexpr int kMeterWidth = 28;
constexpr float kMeterFloorDb = -60.0f;
constexpr float kMeterFallDbPerS = 20.0f;
constexpr uint32_t kClipHoldMs = 1000;
constexpr uint32_t kListEveryMs = 2000;

constexpr uint16_t kMeterBack = PackRgb565(0x10, 0x10, 0x10);
constexpr uint16_t kMeterEdge = PackRgb565(0x58, 0x5C, 0x60);
constexpr uint16_t kMeterLow = PackRgb565(0x30, 0xC0, 0x40);   // below -12 dBFS
constexpr uint16_t kMeterHigh = PackRgb565(0xE0, 0xD0, 0x30);  // -12 dBFS and up
constexpr uint16_t kMeterClip = PackRgb565(0xF0, 0x30, 0x20);

const GainSetting kGainItems[] = {GainSetting::Auto(), GainSetting::Fixed(0.0f), GainSetting::Fixed(12.0f),
                                  GainSetting::Fixed(24.0f), GainSetting::Fixed(36.0f)};

std::string GainText(const GainSetting& g) {
    if (g.mode == GainSetting::Mode::Auto) return "auto";
    if (g.mode == GainSetting::Mode::Off) return "off";
    char text[kGainValueSize];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(g.db));
    return text;
}

std::string GainLabel(const GainSetting& g) {
    if (g.mode != GainSetting::Mode::Fixed) return "Auto";
    char text[24];
    std::snprintf(text, sizeof text, g.db > 0.0f ? "+%g dB" : "%g dB", static_cast<double>(g.db));
    return text;
}

// `name` cut to at most `chars` characters (UTF-8, so never inside one),
// ending in "..." when it was longer.
std::string Shortened(const std::string& name, size_t chars) {
    size_t count = 0, cut = name.size();
    for (size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;  // inside a character
        if (count == chars - 3) cut = i;
        if (++count > chars) return name.substr(0, cut) + "...";
    }
    return name;
}

// Meter pixels lit for a level.
int LitPixels(float db, int width) {
    const float f = (db - kMeterFloorDb) / -kMeterFloorDb;
    return std::clamp(static_cast<int>(f * static_cast<float>(width) + 0.5f), 0, width);
}

}  // namespace

InputChoice LoadInputChoice(Status* failure) {
    InputChoice choice;
    std::string text;
    const Status loaded = LoadChoiceText(kInputChoiceFile, text, kInputChoiceMaxBytes);
    if (failure != nullptr) *failure = loaded;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, 7, "device=") == 0) {
            choice.device = line.substr(7);
        } else if (line.compare(0, 5, "gain=") == 0) {
            GainSetting parsed;
            // "off" (the command line's --classic) is never stored; read as auto.
            if (ParseGainSetting(line.substr(5).c_str(), parsed) && parsed.mode != GainSetting::Mode::Off) {
                choice.gain = parsed;
            }
        }
    }
    return choice;
}

void PrintCaptureDevices(std::FILE* out) {
    std::fprintf(out, "Default\n");
    // Escaped as messages are, one name a line; --device takes a name as
    // printed here.
    for (const std::string& name : SdlWaveIn::CaptureDeviceNames()) {
        std::fprintf(out, "%s\n", PrintableName(name).c_str());
    }
}

Status SaveInputChoice(const InputChoice& choice) {
    // A line break cannot be part of a value: a name is cut at one.
    const std::string device = choice.device.substr(0, choice.device.find('\n'));
    const std::string text = "device=" + device + "\ngain=" + GainText(choice.gain) + "\n";
    return SettingsStore().Save("", kInputChoiceFile, text.data(), text.size());
}

InputControl::InputControl(AppWindow& window, GainStage& gain, SdlWaveIn* microphone, bool classic,
                           DeviceLister listDevices)
    : window_(window), gain_(gain), microphone_(microphone), classic_(classic),
      listDevices_(listDevices ? std::move(listDevices) : DeviceLister(&SdlWaveIn::CaptureDeviceNames)) {}

void InputControl::Attach() {
    if (microphone_ != nullptr) devices_ = listDevices_();
    lastListMs_ = lastTickMs_ = TickCount();
    MenuBar& menu = window_.Menu();
    menu.InsertDropUp(DropUp{"Input", {}}, -1);
    menuIndex_ = static_cast<int>(menu.DropUps().size()) - 1;
    BuildItems();
    menu.SetLevelMeter(kMeterWidth, [this](const SurfaceView& band, const MenuRect& area) {
        PaintMeter(band.pixels, band.width, area.x, area.y, std::min(area.w, band.width - area.x),
                   std::min(area.h, band.height - area.y));
    });
    window_.RepaintMenuBar();
}

void InputControl::BuildItems() {
    std::vector<MenuItem> items;
    shown_ = devices_;
    if (microphone_ != nullptr) {
        const std::string& chosen = microphone_->PreferredDevice();
        items.push_back(MenuItem{"Default", commands::kInputDevice, chosen.empty()});
        for (size_t i = 0; i < shown_.size() && commands::kInputDevice + 1 + static_cast<int>(i) <=
                                                    commands::kInputDeviceLast; ++i) {
            items.push_back(MenuItem{Shortened(shown_[i], kLabelChars), commands::kInputDevice + 1 + static_cast<int>(i),
                                     shown_[i] == chosen});
        }
    }
    gains_.clear();
    if (!classic_) {
        if (!items.empty()) items.push_back(MenuItem{});  // separator
        const GainSetting now = gain_.Setting();
        gains_.assign(std::begin(kGainItems), std::end(kGainItems));
        // A gain from the command line that is not among the items is shown too.
        if (std::find(gains_.begin(), gains_.end(), now) == gains_.end()) gains_.push_back(now);
        for (size_t i = 0; i < gains_.size(); ++i) {
            items.push_back(MenuItem{GainLabel(gains_[i]), commands::kInputGain + static_cast<int>(i), gains_[i] == now});
        }
    }
    window_.Menu().SetItems(menuIndex_, std::move(items));
}

void InputControl::ReportFallback() {
    if (microphone_ != nullptr && microphone_->UsedDefaultInstead()) {
        std::fprintf(stderr, "quillorax: input device '%s' not found; listening to the default device\n",
                     PrintableName(microphone_->PreferredDevice()).c_str());
    }
}

void InputControl::Restart() {
    Sndin::Suspend();
    Sndin::Resume();
    ReportFallback();
}

bool InputControl::HandleCommand(int command) {
    InputChoice choice = LoadInputChoice();
    if (command >= commands::kInputDevice && command <= commands::kInputDeviceLast && microphone_ != nullptr) {
        // The item means the device it showed, whatever the list is now.
        const size_t index = static_cast<size_t>(command - commands::kInputDevice);
        if (index > shown_.size()) return true;
        const std::string name = index == 0 ? std::string() : shown_[index - 1];
        if (name != microphone_->PreferredDevice()) {
            microphone_->PreferDevice(name);
            Restart();
        }
        choice.device = name;
    } else if (command >= commands::kInputGain && command <= commands::kInputGainLast && !classic_) {
        const size_t index = static_cast<size_t>(command - commands::kInputGain);
        if (index >= gains_.size()) return true;
        gain_.Set(gains_[index]);
        choice.gain = gains_[index];
    } else {
        return false;
    }
    if (!SaveInputChoice(choice).IsOk()) {
        std::fprintf(stderr, "quillorax: the input choice could not be saved\n");
    }
    BuildItems();
    window_.RepaintMenuBar();
    return true;
}

void InputControl::Tick() {
    const uint32_t now = TickCount();
    const float seconds = static_cast<float>(now - lastTickMs_) / 1000.0f;
    lastTickMs_ = now;
    const InputLevel level = gain_.TakeLevel();
    const float db = level.peak > 0 ? 20.0f * std::log10(static_cast<float>(level.peak) / 32767.0f) : -100.0f;
    shownDb_ = std::max(db, std::max(shownDb_ - kMeterFallDbPerS * seconds, -100.0f));
    if (level.clipped) clipUntil_ = std::max<uint32_t>(now + kClipHoldMs, 1);
    if (clipUntil_ != 0 && static_cast<int32_t>(now - clipUntil_) >= 0) clipUntil_ = 0;
    const int pixels = LitPixels(shownDb_, kMeterWidth - 2);
    if (pixels != shownPixels_ || (clipUntil_ != 0) != shownClip_) {
        shownPixels_ = pixels;
        shownClip_ = clipUntil_ != 0;
        window_.InvalidateMenuBar();
    }

    if (microphone_ == nullptr) return;
    const bool lost = microphone_->Lost();
    if (lost && !wasLost_) {
        const std::string& name = microphone_->PreferredDevice();
        const std::string which = name.empty() ? std::string("the default input device") : "input device '" + PrintableName(name) + "'";
        std::fprintf(stderr, "quillorax: %s stopped; listening to the default device when one is there\n", which.c_str());
    }
    wasLost_ = lost;
    if (now - lastListMs_ >= kListEveryMs) {
        lastListMs_ = now;
        std::vector<std::string> names = listDevices_();
        if (names != devices_) {
            devices_ = std::move(names);
            listDirty_ = true;
        }
    }
    // Rebuilding the items closes the drop-up: not while it is open.
    if (listDirty_ && window_.Menu().OpenIndex() != menuIndex_) {
        listDirty_ = false;
        BuildItems();
        window_.RepaintMenuBar();
    }
}

void InputControl::PaintMeter(uint16_t* pixels, int stride, int x, int y, int w, int h) const {
    if (pixels == nullptr || w < 4 || h < 4 || x < 0 || y < 0) return;
    auto fill = [&](int left, int top, int width, int height, uint16_t colour) {
        for (int r = top; r < top + height; ++r) {
            std::fill(pixels + r * stride + left, pixels + r * stride + left + width, colour);
        }
    };
    fill(x, y, w, h, kMeterEdge);
    fill(x + 1, y + 1, w - 2, h - 2, kMeterBack);
    const int inner = w - 2;
    const int lit = LitPixels(shownDb_, inner);
    const int knee = LitPixels(-12.0f, inner);
    fill(x + 1, y + 3, std::min(lit, knee), h - 6, kMeterLow);
    if (lit > knee) fill(x + 1 + knee, y + 3, lit - knee, h - 6, kMeterHigh);
    if (clipUntil_ != 0) fill(x + w - 5, y + 1, 4, h - 2, kMeterClip);
}

}  // namespace qx
