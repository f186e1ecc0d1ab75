// TunerView's presets: selection, the custom slots, their validation on
// load, their store values and the Info text.
#include "tuner/tuner_view.h"

#include <cstdio>
#include <cstring>

#include "analysis/a4_reference.h"
#include "analysis/notes.h"
#include "resources/command_table.h"
#include "tuner/presets.h"

namespace qx {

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
    RedrawReading();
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
