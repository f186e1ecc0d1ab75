// The remembered input choice: the capture device and the gain.
#pragma once

#include <cstddef>
#include <string>

#include "audio/gain_stage.h"
#include "base/status.h"

namespace qx {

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
// What the store holds; the defaults (the default device, auto gain) when
// nothing or nothing readable is there. A choice that cannot be read is the
// default one; `failure`, when given, then says why (LoadChoiceText), for
// the caller to tell the user.
InputChoice LoadInputChoice(Status* failure = nullptr);
// Ok, or the store's errno (the file before stays whole).
Status SaveInputChoice(const InputChoice& choice);

}  // namespace qx
