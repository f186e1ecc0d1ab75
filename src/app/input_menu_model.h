// The "Input" drop-up's items and what a chosen one means.
#pragma once

#include <string>
#include <vector>

#include "audio/gain_stage.h"
#include "host/menu_bar.h"

namespace qx {

// The drop-up's items: "Default" and the capture devices as last listed
// (names longer than kLabelChars characters cut, ending in "..."), a
// separator, then the gains Auto, 0, +12, +24 and +36 dB, and a gain
// from the command line that is none of these. The chosen device and gain
// are checked. Build takes a snapshot of the listed devices; a command
// means the device of that snapshot, whatever was listed since, so a
// chosen item always means the device it showed.
// No device items when a recording is the input (`devices` false); no gain
// items without a gain stage (`gains` false, as in --classic).
class InputMenuModel {
public:
    static constexpr size_t kLabelChars = 28;

    InputMenuModel(bool devices, bool gains) : devices_(devices), gains_(gains) {}

    // A fresh listing of the capture devices ("Default" not among them).
    // True when it differs from the last one: the items are then Stale.
    bool SetListed(std::vector<std::string> names);
    bool Stale() const { return stale_; }

    // The items for the drop-up, with `chosenDevice` ("" the default) and
    // `gain` checked; the listing becomes the shown one.
    std::vector<MenuItem> Build(const std::string& chosenDevice, const GainSetting& gain);

    // What a command means for the items last built.
    struct Choice {
        enum class Kind {
            kNotOurs,  // not one of the drop-up's commands
            kGone,     // one of its ranges, but no item of the last build
            kDevice,   // `device` ("" the default)
            kGain,     // `gain`
        };
        Kind kind = Kind::kNotOurs;
        std::string device;
        GainSetting gain;
    };
    Choice Decode(int command) const;

private:
    bool devices_;
    bool gains_;
    bool stale_ = false;
    std::vector<std::string> listed_;      // as last listed
    std::vector<std::string> shown_;       // the list the device items were built from
    std::vector<GainSetting> gainItems_;   // the gain items, in order
};

}  // namespace qx
