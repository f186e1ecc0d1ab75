// Instrument presets: the stored 19-byte record, the built-in table and the menu commands.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qx {

constexpr int kInstrumentNameSize = 12;
constexpr int kInstrumentMaxNotes = 6;

// One preset as it is stored in the settings: a zero-padded name (not
// necessarily zero-terminated when all 12 bytes are used), a signed note
// count 0..6 and six MIDI note slots of which the first noteCount count.
// All bytes, so the record is exactly 19 bytes with no padding.
struct Instrument {
    char name[kInstrumentNameSize];
    int8_t noteCount;
    int8_t notes[kInstrumentMaxNotes];
};
static_assert(sizeof(Instrument) == 19, "Instrument is stored as 19 packed bytes");

// The built-in presets, in this order: Guitar, Violin, Viola, Cello, Double
// Bass, Pipa, Erhu. Only the first four are reachable from the menu.
constexpr int kInstrumentTableSize = 7;
extern const Instrument InstrumentTable[kInstrumentTableSize];
// The empty working record of General and Singing.
extern const Instrument NullInstrument;

// Copies the 12 name bytes and the count, cut to at most 6 (a negative count
// is copied unchanged), and that many notes; the destination's remaining
// note slots keep what they held.
void CopyInstrument(Instrument& destination, const Instrument& source);

// True for the eight commands that select a preset (SwitchPreset's domain).
bool IsPresetCommand(int command);

// Preset index of the custom slots (the table rows are 0..3).
constexpr int kCustomIndex1 = 7;
constexpr int kCustomIndex2 = 8;

// Size of the buffer PresetInfo fills, terminating zero included.
constexpr size_t kPresetInfoSize = 200;
// Title of the message box that shows the Info text.
constexpr const char kPresetInfoCaption[] = "Instrument Information";

// The command of a preset by its lower-case command-line name ("guitar",
// "violin", "viola", "cello", "general", "singing"), or 0 for any other
// name. The custom presets have no name: without stored settings they are
// empty.
int PresetCommandByName(const char* name);
// The command-line name of a preset command, "" for any other command.
const char* PresetName(int command);
// The names PresetCommandByName accepts, for usage texts: "guitar|violin|...".
extern const char kPresetNames[];

}  // namespace qx
