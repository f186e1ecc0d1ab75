// The Input drop-up's items, from the listed devices and the gains.
#include "app/input_menu_model.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "resources/command_table.h"

namespace qx {
namespace {

const GainSetting kGainItems[] = {GainSetting::Auto(), GainSetting::Fixed(0.0f), GainSetting::Fixed(12.0f),
                                  GainSetting::Fixed(24.0f), GainSetting::Fixed(36.0f)};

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

}  // namespace

bool InputMenuModel::SetListed(std::vector<std::string> names) {
    if (names == listed_) return false;
    listed_ = std::move(names);
    stale_ = true;
    return true;
}

std::vector<MenuItem> InputMenuModel::Build(const std::string& chosenDevice, const GainSetting& gain) {
    std::vector<MenuItem> items;
    shown_ = listed_;
    stale_ = false;
    if (devices_) {
        items.push_back(MenuItem{"Default", commands::kInputDevice, chosenDevice.empty()});
        for (size_t i = 0; i < shown_.size() && commands::kInputDevice + 1 + static_cast<int>(i) <=
                                                    commands::kInputDeviceLast; ++i) {
            items.push_back(MenuItem{Shortened(shown_[i], kLabelChars), commands::kInputDevice + 1 + static_cast<int>(i),
                                     shown_[i] == chosenDevice});
        }
    }
    gainItems_.clear();
    if (gains_) {
        if (!items.empty()) items.push_back(MenuItem{});  // separator
        gainItems_.assign(std::begin(kGainItems), std::end(kGainItems));
        // A gain from the command line that is not among the items is shown too.
        if (std::find(gainItems_.begin(), gainItems_.end(), gain) == gainItems_.end()) gainItems_.push_back(gain);
        for (size_t i = 0; i < gainItems_.size(); ++i) {
            items.push_back(MenuItem{GainLabel(gainItems_[i]), commands::kInputGain + static_cast<int>(i),
                                     gainItems_[i] == gain});
        }
    }
    return items;
}

InputMenuModel::Choice InputMenuModel::Decode(int command) const {
    Choice choice;
    if (command >= commands::kInputDevice && command <= commands::kInputDeviceLast && devices_) {
        const size_t index = static_cast<size_t>(command - commands::kInputDevice);
        if (index > shown_.size()) {
            choice.kind = Choice::Kind::kGone;
        } else {
            choice.kind = Choice::Kind::kDevice;
            choice.device = index == 0 ? std::string() : shown_[index - 1];
        }
    } else if (command >= commands::kInputGain && command <= commands::kInputGainLast && gains_) {
        const size_t index = static_cast<size_t>(command - commands::kInputGain);
        if (index >= gainItems_.size()) {
            choice.kind = Choice::Kind::kGone;
        } else {
            choice.kind = Choice::Kind::kGain;
            choice.gain = gainItems_[index];
        }
    }
    return choice;
}

}  // namespace qx
