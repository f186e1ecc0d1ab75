// The input choice's readable file beside the settings record.
#include "app/input_choice.h"

#include <cstdio>

#include "app/settings_io.h"

namespace qx {
namespace {

constexpr size_t kGainValueSize = 16;  // "auto" or dB as text, zero-padded

std::string GainText(const GainSetting& g) {
    if (g.mode == GainSetting::Mode::Auto) return "auto";
    if (g.mode == GainSetting::Mode::Off) return "off";
    char text[kGainValueSize];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(g.db));
    return text;
}

}  // namespace

InputChoice LoadInputChoice(Status* failure) {
    InputChoice choice;
    std::string text;
    const Status loaded = LoadChoiceText(kInputChoiceFile, text, kInputChoiceMaxBytes);
    if (failure != nullptr) *failure = loaded;
    ForEachChoiceLine(text, [&](const std::string& name, const std::string& value) {
        if (name == "device") {
            choice.device = value;
        } else if (name == "gain") {
            GainSetting parsed;
            // "off" (the command line's --classic) is never stored; read as auto.
            if (ParseGainSetting(value.c_str(), parsed) && parsed.mode != GainSetting::Mode::Off) {
                choice.gain = parsed;
            }
        }
    });
    return choice;
}

Status SaveInputChoice(const InputChoice& choice) {
    // A line break cannot be part of a value: a name is cut at one.
    const std::string device = choice.device.substr(0, choice.device.find('\n'));
    const std::string text = "device=" + device + "\ngain=" + GainText(choice.gain) + "\n";
    return SaveChoiceText(kInputChoiceFile, text);
}

}  // namespace qx
