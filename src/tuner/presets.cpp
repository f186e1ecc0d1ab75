// The built-in preset table, the preset commands and their command-line names.
#include "tuner/presets.h"

#include <cstring>

#include "resources/command_table.h"

namespace qx {

const Instrument InstrumentTable[kInstrumentTableSize] = {
    {"Guitar", 6, {40, 45, 50, 55, 59, 64}},
    {"Violin", 4, {55, 62, 69, 76, 0, 0}},
    {"Viola", 4, {48, 55, 62, 69, 0, 0}},
    {"Cello", 4, {36, 43, 50, 57, 0, 0}},
    {"Double Bass", 4, {28, 33, 38, 43, 0, 0}},
    {"Pipa", 4, {45, 50, 52, 57, 0, 0}},
    {"Erhu", 2, {50, 57, 0, 0, 0, 0}},
};

const Instrument NullInstrument = {"Null", 0, {0, 0, 0, 0, 0, 0}};

void CopyInstrument(Instrument& destination, const Instrument& source) {
    std::memcpy(destination.name, source.name, sizeof destination.name);
    int count = source.noteCount;
    if (count > kInstrumentMaxNotes) count = kInstrumentMaxNotes;
    destination.noteCount = static_cast<int8_t>(count);
    for (int i = 0; i < count; ++i) destination.notes[i] = source.notes[i];
}

bool IsPresetCommand(int command) {
    switch (command) {
    case commands::kGuitar:
    case commands::kViolin:
    case commands::kViola:
    case commands::kCello:
    case commands::kSinging:
    case commands::kGeneral:
    case commands::kCustom1:
    case commands::kCustom2:
        return true;
    default:
        return false;
    }
}

namespace {

struct NamedPreset {
    const char* name;
    int command;
};

constexpr NamedPreset kNamedPresets[] = {
    {"guitar", commands::kGuitar},   {"violin", commands::kViolin},
    {"viola", commands::kViola},     {"cello", commands::kCello},
    {"general", commands::kGeneral}, {"singing", commands::kSinging},
};

}  // namespace

const char* PresetName(int command) {
    for (const NamedPreset& p : kNamedPresets) {
        if (p.command == command) return p.name;
    }
    return "";
}

const char kPresetNames[] = "guitar|violin|viola|cello|general|singing";

int PresetCommandByName(const char* name) {
    for (const NamedPreset& p : kNamedPresets) {
        if (std::strcmp(p.name, name) == 0) return p.command;
    }
    return 0;
}

}  // namespace qx
