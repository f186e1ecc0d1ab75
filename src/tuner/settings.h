// The 104-byte settings record kept between runs: A4, preset and the two custom presets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tuner/presets.h"

namespace qx {

// Settings: the stored bytes themselves, little-endian, no header or
// version. Offsets: 0 A4 (float Hz), 4 preset command (int32), 8 Custom 1
// and 27 Custom 2 (19-byte Instrument records), 46..103 reserved. The
// reserved bytes are never interpreted and go back out exactly as they came
// in. Accessors cost a few byte copies; nothing is validated here: the tuner
// view checks every field when it loads them. A value-initialised record
// (all zero) is what a first start reads.
struct Settings {
    static constexpr size_t kSize = 104;
    static constexpr size_t kA4Offset = 0;
    static constexpr size_t kPresetOffset = 4;
    static constexpr size_t kCustomOffset[2] = {8, 27};
    static constexpr size_t kReservedOffset = 46;
    static constexpr size_t kReservedSize = kSize - kReservedOffset;  // 58

    uint8_t bytes[kSize];

    float A4() const;
    void SetA4(float hz);
    int32_t PresetCommand() const;
    void SetPresetCommand(int32_t command);
    // Custom slot 0 or 1 (Custom 1, Custom 2) as stored.
    Instrument Custom(int slot) const;
    // CopyInstrument into the stored slot: note bytes beyond the copied
    // count keep what the record held.
    void StoreCustom(int slot, const Instrument& source);
};
static_assert(sizeof(Settings) == Settings::kSize, "Settings is stored as 104 bytes");

}  // namespace qx
