// The built-in preset table, the preset commands and their command-line names.
#include "tuner/presets.h"

#include <cstring>
#include <initializer_list>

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

// An Instrument from a name of up to 12 characters (12 fill the field with
// no terminator, as the record allows) and its notes.
constexpr Instrument Make(const char* name, std::initializer_list<int> notes) {
    Instrument instrument{};
    for (int i = 0; i < kInstrumentNameSize && name[i] != '\0'; ++i) instrument.name[i] = name[i];
    instrument.noteCount = static_cast<int8_t>(notes.size());
    int i = 0;
    for (int note : notes) instrument.notes[i++] = static_cast<int8_t>(note);
    return instrument;
}

// The tunings players use beyond the record's presets, notes in string order
// (string 1 last).
const Instrument kDropD = Make("Drop D", {38, 45, 50, 55, 59, 64});        // D2 A2 D3 G3 B3 E4
const Instrument kDadgad = Make("DADGAD", {38, 45, 50, 55, 57, 62});       // D2 A2 D3 G3 A3 D4
const Instrument kOpenG = Make("Open G", {38, 43, 50, 55, 59, 62});        // D2 G2 D3 G3 B3 D4
const Instrument kOpenD = Make("Open D", {38, 45, 50, 54, 57, 62});        // D2 A2 D3 F#3 A3 D4
const Instrument kUkulele = Make("Ukulele", {67, 60, 64, 69});             // G4 C4 E4 A4
const Instrument kBaritoneUke = Make("Baritone Uke", {50, 55, 59, 64});    // D3 G3 B3 E4
const Instrument kMandolin = Make("Mandolin", {55, 62, 69, 76});           // G3 D4 A4 E5
const Instrument kBanjo = Make("Banjo", {67, 50, 55, 59, 62});             // G4 D3 G3 B3 D4
const Instrument kBass = Make("Bass", {28, 33, 38, 43});                   // E1 A1 D2 G2
const Instrument kBass5 = Make("Bass 5", {23, 28, 33, 38, 43});            // B0 E1 A1 D2 G2

constexpr int Row(int index) { return commands::kPresetRow + index; }

}  // namespace

// Rows 0, 12, 13 and 14 are the record's presets and send their commands;
// the list's order is the one players look for them in.
const PresetRow kPresetRows[kPresetRowCount] = {
    {"guitar", "Guitar", &InstrumentTable[0], commands::kGuitar, commands::kGuitar, StringCount::kNumbers},
    {"drop-d", "Drop D", &kDropD, Row(1), commands::kGuitar, StringCount::kNumbers},
    {"dadgad", "DADGAD", &kDadgad, Row(2), commands::kGuitar, StringCount::kNumbers},
    {"open-g", "Open G", &kOpenG, Row(3), commands::kGuitar, StringCount::kNumbers},
    {"open-d", "Open D", &kOpenD, Row(4), commands::kGuitar, StringCount::kNumbers},
    {"ukulele", "Ukulele", &kUkulele, Row(5), commands::kViolin, StringCount::kNumbers},
    {"baritone-ukulele", "Baritone ukulele", &kBaritoneUke, Row(6), commands::kGuitar, StringCount::kNumbers},
    {"mandolin", "Mandolin", &kMandolin, Row(7), commands::kViolin, StringCount::kNumbers},
    {"banjo", "Banjo (open G)", &kBanjo, Row(8), commands::kGuitar, StringCount::kNumbers},
    {"bass", "Bass", &kBass, Row(9), commands::kCello, StringCount::kNumbers},
    {"bass5", "Bass 5", &kBass5, Row(10), commands::kCello, StringCount::kNumbers},
    {"double-bass", "Double Bass", &InstrumentTable[4], Row(11), commands::kCello, StringCount::kRoman},
    {"violin", "Violin", &InstrumentTable[1], commands::kViolin, commands::kViolin, StringCount::kRoman},
    {"viola", "Viola", &InstrumentTable[2], commands::kViola, commands::kViola, StringCount::kRoman},
    {"cello", "Cello", &InstrumentTable[3], commands::kCello, commands::kCello, StringCount::kRoman},
};
static_assert(commands::kPresetRow + kPresetRowCount - 1 <= commands::kPresetRowLast, "preset row ids");

const PresetRow* PresetRowOf(int command) {
    if (command >= commands::kPresetRow && command < commands::kPresetRow + kPresetRowCount) {
        return &kPresetRows[command - commands::kPresetRow];
    }
    for (const PresetRow& row : kPresetRows) {
        if (row.command == command) return &row;
    }
    return nullptr;
}

const PresetRow* PresetRowByKey(const char* key) {
    for (const PresetRow& row : kPresetRows) {
        if (std::strcmp(row.key, key) == 0) return &row;
    }
    return nullptr;
}

int PresetRowIndex(const PresetRow* row) { return static_cast<int>(row - kPresetRows); }

const char* PresetName(int command) {
    if (command == commands::kGeneral) return "general";
    if (command == commands::kSinging) return "singing";
    const PresetRow* row = PresetRowOf(command);
    return row != nullptr ? row->key : "";
}

const char kPresetNames[] =
    "guitar|drop-d|dadgad|open-g|open-d|ukulele|baritone-ukulele|mandolin|banjo|bass|bass5|double-bass|"
    "violin|viola|cello|general|singing";

int PresetCommandByName(const char* name) {
    if (std::strcmp(name, "general") == 0) return commands::kGeneral;
    if (std::strcmp(name, "singing") == 0) return commands::kSinging;
    const PresetRow* row = PresetRowByKey(name);
    return row != nullptr ? row->command : 0;
}

}  // namespace qx
