// Field access to the stored settings bytes, little-endian whatever the host.
#include "tuner/settings.h"

#include <cstring>

namespace qx {
namespace {

uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void Store32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

float Settings::A4() const {
    const uint32_t bits = Load32(bytes + kA4Offset);
    float hz;
    std::memcpy(&hz, &bits, sizeof hz);
    return hz;
}

void Settings::SetA4(float hz) {
    uint32_t bits;
    std::memcpy(&bits, &hz, sizeof bits);
    Store32(bytes + kA4Offset, bits);
}

int32_t Settings::PresetCommand() const {
    return static_cast<int32_t>(Load32(bytes + kPresetOffset));
}

void Settings::SetPresetCommand(int32_t command) {
    Store32(bytes + kPresetOffset, static_cast<uint32_t>(command));
}

Instrument Settings::Custom(int slot) const {
    Instrument record;
    std::memcpy(&record, bytes + kCustomOffset[slot], sizeof record);
    return record;
}

void Settings::StoreCustom(int slot, const Instrument& source) {
    Instrument record = Custom(slot);
    CopyInstrument(record, source);
    std::memcpy(bytes + kCustomOffset[slot], &record, sizeof record);
}

}  // namespace qx
