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
// Bass, Pipa, Erhu. The first four are the menu's own; Double Bass is
// chosen from the list of presets (kPresetRows); Pipa and Erhu are not
// chosen by anything.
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

// Size of the buffer PresetInfo fills, terminating zero included: room for
// a custom preset's hint and all six of its notes.
constexpr size_t kPresetInfoSize = 320;
// Title of the message box that shows the Info text.
constexpr const char kPresetInfoCaption[] = "Instrument Information";

// The lowest note a named preset may hold: A0, the piano's lowest key. The
// record's two custom slots keep their own C2..C8.
constexpr int kPresetLowestNote = 21;

// How players count an instrument's strings, which Info follows. A
// preset's notes are written in the order the strings lie, the one players
// call string 1 last (a guitar's high E, a ukulele's A, a banjo's D4 under
// the short fifth string).
enum class StringCount {
    kNumbers,  // 1 2 3 ...: fretted and plucked strings
    kRoman,    // I II III ...: bowed strings
};

// One preset that the menu's list and --preset choose by name, in the
// list's order. The record's rows (Guitar, Violin, Viola, Cello) select
// through their own commands; every other row keeps, for the 104-byte
// record, the record's preset nearest to it, which an older build reads.
struct PresetRow {
    const char* key;        // the command-line name: "drop-d"
    const char* title;      // the menu text: "Drop D"
    const Instrument* instrument;
    int command;            // what SelectPreset takes for it
    int recordCommand;      // the preset the record stores for it
    StringCount count;
};
constexpr int kPresetRowCount = 15;
extern const PresetRow kPresetRows[kPresetRowCount];
// The row SelectPreset selects for `command` (a row's own command, or
// commands::kPresetRow + row), or null.
const PresetRow* PresetRowOf(int command);
// The row of a command-line name, or null.
const PresetRow* PresetRowByKey(const char* key);
// The record's presets in the list: Guitar's row is 0.
int PresetRowIndex(const PresetRow* row);

// The command of a preset by its lower-case command-line name (a row's
// key, "general" or "singing"), or 0 for any other name. The custom
// presets are named by the user; the caller looks them up.
int PresetCommandByName(const char* name);
// The command-line name of a preset command, "" for any other command.
const char* PresetName(int command);
// The names PresetCommandByName accepts, for usage texts: "guitar|drop-d|...".
extern const char kPresetNames[];

}  // namespace qx
