// The built-in presets, preset selection, custom slots, their validation and the Info text.
#include "tuner/presets.h"

#include <cstdio>
#include <cstring>

#include "analysis/a4_reference.h"
#include "analysis/notes.h"
#include "tuner/tuner_view.h"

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

bool TunerView::CustomEditable() const {
    return tracker.fixedNotes && (presetIndex == kCustomIndex1 || presetIndex == kCustomIndex2);
}

void TunerView::SaveCustom() {
    if (CustomEditable()) CopyInstrument(customPresets[presetIndex - kCustomIndex1], current);
}

void TunerView::SelectPreset(int command) {
    SaveCustom();
    if (command == commands::kSinging || command == commands::kGeneral) {
        // Both let the range follow the note over the whole usable range;
        // presetIndex stays, so Info and the custom slots are unaffected.
        singing = command == commands::kSinging;
        CopyInstrument(current, NullInstrument);
        spiral.SetNoteRange(lowestNote, highestNote);
        tracker.fixedNotes = false;
    } else {
        singing = false;
        switch (command) {
        case commands::kViolin: presetIndex = 1; break;
        case commands::kViola: presetIndex = 2; break;
        case commands::kCello: presetIndex = 3; break;
        case commands::kCustom1: presetIndex = kCustomIndex1; break;
        case commands::kCustom2: presetIndex = kCustomIndex2; break;
        default: presetIndex = 0; break;  // Guitar, and any unknown command
        }
        if (presetIndex < kCustomIndex1) {
            CopyInstrument(current, InstrumentTable[presetIndex]);
            // Three octaves from the C at or below the lowest string.
            spiral.SetNoteRangeFrom(static_cast<int8_t>(current.notes[0] / 12 * 12));
        } else {
            CopyInstrument(current, customPresets[presetIndex - kCustomIndex1]);
            spiral.SetNoteRange(lowestNote, highestNote);
        }
        tracker.fixedNotes = true;
    }
    presetCommand = command;
}

void TunerView::SwitchPreset(int command) {
    SelectPreset(command);
    DrawSpiral();
    DrawHeader();
}

float TunerView::LoadPresets(const Settings& settings) {
    const float stored = settings.A4();
    const float a4 = A4InRange(stored) ? stored : kA4Default;
    for (int i = 0; i < 2; ++i) {
        Instrument& slot = customPresets[i];
        CopyInstrument(slot, settings.Custom(i));
        // The stored name is never shown; the slot is named by its number.
        // Formatted apart: the compiler cannot see that i + 1 has one digit.
        char name[32];
        std::snprintf(name, sizeof name, "Custom%2d", i + 1);
        std::memset(slot.name, 0, sizeof slot.name);
        std::memcpy(slot.name, name, std::strlen(name));  // "Custom 1": 8 of 12 bytes
        for (int k = 0; k < slot.noteCount; ++k) {
            if (slot.notes[k] < lowestNote || slot.notes[k] > highestNote) {
                slot.noteCount = 0;  // one note out of range empties the slot
                break;
            }
        }
    }
    return a4;
}

void TunerView::StoreSettings(Settings& settings) {
    // The record keeps its 430..450 Hz meaning; a wider reference is kept
    // beside it by the owner.
    settings.SetA4(tracker.a4 < kA4Min ? kA4Min : tracker.a4 > kA4Max ? kA4Max : tracker.a4);
    settings.SetPresetCommand(presetCommand);
    SaveCustom();
    settings.StoreCustom(0, customPresets[0]);
    settings.StoreCustom(1, customPresets[1]);
}

void TunerView::PresetInfo(char* buffer, size_t size) const {
    if (size == 0) return;
    if (singing) {
        std::snprintf(buffer, size, "[Singing]\n\nRange is automatically adjusted.");
        return;
    }
    if (!tracker.fixedNotes) {
        std::snprintf(buffer, size, "[General]\n\nRange is automatically adjusted.");
        return;
    }
    int low = 0, high = 0;
    spiral.Octaves(&low, &high);
    // The name fills all 12 bytes in the longest case: no terminator of its own.
    const void* end = std::memchr(current.name, 0, sizeof current.name);
    const int nameLength = end != nullptr
                               ? static_cast<int>(static_cast<const char*>(end) - current.name)
                               : static_cast<int>(sizeof current.name);
    if (presetIndex >= kCustomIndex1) {
        std::snprintf(buffer, size,
                      "[%.*s]\nRange: C%d to C%d\n\nClick to add/remove notes. (Max 6 notes)",
                      nameLength, current.name, low, high);
        return;
    }
    int used = std::snprintf(buffer, size, "[%.*s]\nRange: C%d to C%d", nameLength, current.name,
                             low, high);
    for (int i = 0; i < current.noteCount && used >= 0 && static_cast<size_t>(used) < size; ++i) {
        char name[4];
        NoteName(name, current.notes[i]);
        const float hz = FrequencyFromNote(current.notes[i], tracker.a4);
        const int n = std::snprintf(buffer + used, size - static_cast<size_t>(used),
                                    "\n%d. %s  ( %4.2f Hz )", i + 1, name, static_cast<double>(hz));
        if (n < 0) break;
        used += n;
    }
}

}  // namespace qx
