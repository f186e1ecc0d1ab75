// TunerView's presets: selection, the custom slots, their validation on
// load, their store values and the Info text.
#include "tuner/tuner_view.h"

#include <algorithm>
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

namespace {

// The row index (0..3) of one of the record's string presets.
int RecordRow(int command) {
    switch (command) {
        case commands::kViolin: return 1;
        case commands::kViola: return 2;
        case commands::kCello: return 3;
        default: return 0;  // Guitar, and any unknown command
    }
}

// The C at or below the preset's lowest note: the first of the spiral's
// three octaves. The record's rows list their lowest string first; a
// ukulele's or a banjo's is not.
int8_t RangeStart(const Instrument& preset) {
    int lowest = preset.notes[0];
    for (int i = 1; i < preset.noteCount; ++i) lowest = std::min(lowest, static_cast<int>(preset.notes[i]));
    return static_cast<int8_t>(lowest / 12 * 12);
}

}  // namespace

void TunerView::SelectPreset(int command) {
    SaveCustom();
    presetRow = -1;
    namedPreset = -1;
    const PresetRow* row = PresetRowOf(command);
    if (row != nullptr && row->command == row->recordCommand) command = row->command;  // one of the record's rows
    const int named = command - commands::kNamedPreset;
    if (row != nullptr && row->command != row->recordCommand) {
        presetRow = PresetRowIndex(row);
        CopyInstrument(current, *row->instrument);
        presetIndex = RecordRow(row->recordCommand);
        command = row->recordCommand;
    } else if (command >= commands::kNamedPreset && command <= commands::kNamedPresetLast && named < namedPresets.count) {
        namedPreset = named;
        CopyInstrument(current, namedPresets.presets[named]);
        // Not a slot the spiral's taps edit; an older build shows General.
        presetIndex = 0;
        command = commands::kGeneral;
    }
    if (presetRow >= 0 || namedPreset >= 0) {
        singing = false;
        spiral.SetNoteRangeFrom(RangeStart(current));
        tracker.fixedNotes = true;
        presetCommand = command;
        return;
    }
    if (command == commands::kSinging || command == commands::kGeneral) {
        // Both let the range follow the note over the whole usable range;
        // presetIndex stays, so Info and the custom slots are unaffected.
        singing = command == commands::kSinging;
        CopyInstrument(current, NullInstrument);
        spiral.SetNoteRange(lowestNote, highestNote);
        // Shown from C2 as before, the three octaves follow a note down to
        // the piano's A0, whose octave starts at C0.
        spiral.lowNote = kLowestFollowedNote;
        tracker.fixedNotes = false;
    } else {
        singing = false;
        switch (command) {
        case commands::kCustom1: presetIndex = kCustomIndex1; break;
        case commands::kCustom2: presetIndex = kCustomIndex2; break;
        default: presetIndex = RecordRow(command); break;
        }
        if (presetIndex < kCustomIndex1) {
            CopyInstrument(current, InstrumentTable[presetIndex]);
            // Three octaves from the C at or below the lowest string.
            spiral.SetNoteRangeFrom(RangeStart(current));
        } else {
            CopyInstrument(current, customPresets[presetIndex - kCustomIndex1]);
            spiral.SetNoteRange(lowestNote, highestNote);
        }
        tracker.fixedNotes = true;
    }
    presetCommand = command;
}

int TunerView::ChosenPreset() const {
    if (presetRow >= 0) return commands::kPresetRow + presetRow;
    if (namedPreset >= 0) return commands::kNamedPreset + namedPreset;
    return presetCommand;
}

TunerView::NoteList TunerView::PresetNotes() const {
    if (!tracker.fixedNotes || current.noteCount <= 0) return NoteList{current.notes, 0};
    return NoteList{current.notes, current.noteCount};
}

void TunerView::SwitchPreset(int command) {
    SelectPreset(command);
    if (mode != ViewMode::Spiral) {
        // The strobe and the trace have no spiral: their own picture, with
        // the new header; the trace's readout measures from the new strings.
        RepaintAll();
        if (mode == ViewMode::Trace) RedrawReading();
        return;
    }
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

namespace {

// "IV": a bowed string's number, 1..6.
const char* Roman(int n) {
    static const char* const kRoman[] = {"I", "II", "III", "IV", "V", "VI"};
    return n >= 1 && n <= 6 ? kRoman[n - 1] : "?";
}

}  // namespace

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
    int used = std::snprintf(buffer, size, "[%.*s]\nRange: C%d to C%d", nameLength, current.name, low, high);
    const bool slot = CustomEditable();
    if (slot && used >= 0 && static_cast<size_t>(used) < size) {
        used += std::snprintf(buffer + used, size - static_cast<size_t>(used),
                              "\n\nClick to add/remove notes. (Max 6 notes)%s",
                              current.noteCount > 0 ? "\n" : "");
    }
    // Strings as players count them: string 1 is the last note (a guitar's
    // high E), listed first; bowed strings in Roman numerals.
    const PresetRow* row = presetRow >= 0 ? &kPresetRows[presetRow]
                           : slot || namedPreset >= 0 ? nullptr
                                                      : PresetRowOf(presetCommand);
    const bool roman = row != nullptr && row->count == StringCount::kRoman;
    for (int k = 1; k <= current.noteCount && used >= 0 && static_cast<size_t>(used) < size; ++k) {
        const int8_t note = current.notes[current.noteCount - k];
        char name[4];
        NoteName(name, note);
        const float hz = FrequencyFromNote(note, tracker.a4);
        char number[16];  // "VI", or a count's digits
        if (roman) {
            std::snprintf(number, sizeof number, "%s", Roman(k));
        } else {
            std::snprintf(number, sizeof number, "%d", k);
        }
        const int n = std::snprintf(buffer + used, size - static_cast<size_t>(used), "\n%s. %s  ( %4.2f Hz )",
                                    number, name, static_cast<double>(hz));
        if (n < 0) break;
        used += n;
    }
}

}  // namespace qx
