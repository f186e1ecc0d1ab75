// The user's named custom presets: at most eight, kept as readable lines beside the settings.
#pragma once

#include <string>

#include "tuner/presets.h"

namespace qx {

constexpr int kNamedPresetMax = 8;

// NamedPresets: up to kNamedPresetMax presets, each a name of 1..12 bytes
// (printable, no '=' and no line break; unique without regard to case) and
// 1..6 notes from A0 to C8 in string order, string 1 last. The text form
// is one line per preset, "name=notes" with the notes named as players
// write them ("My uke=G4 C4 E4 A4"); blank lines and lines starting with
// '#' are comments. Parsing keeps every good line and counts what it could
// not take, so a damaged file still gives what it holds, and its owner can
// keep it rather than write over what it did not understand. No I/O here;
// allocation only in the text operations.
struct NamedPresets {
    Instrument presets[kNamedPresetMax] = {};
    int count = 0;

    // The index of a preset by name (either case), -1 when there is none.
    int Find(const std::string& name) const;
    // The name of preset i, without padding.
    std::string Name(int i) const;
    // Adds a preset (Ok), or says in `why` what is wrong and adds nothing:
    // a bad or taken name, no notes, more than six, a note outside A0..C8,
    // or the list is full. A name of a built-in preset's command-line
    // name is refused too: --preset would never reach it.
    bool Add(const std::string& name, const int* notes, int noteCount, std::string* why);
    // Removes preset i; the later ones move up.
    void Remove(int i);
};

// The notes a preset command stands for, without a view (for example for
// --analyze): a row of kPresetRows, one of the record's string presets or one of
// `named`; null for General, Singing and the custom slots, whose notes
// live in the settings record. Any other command is Guitar, as
// SelectPreset has it.
const Instrument* PresetInstrument(int command, const NamedPresets& named);

// Reads `text` into `presets` (emptied first). Returns the number of lines
// that were not comments and could not be taken (a bad line, or one beyond
// the eighth), with the first one's number and reason in `firstProblem`.
int ParseNamedPresets(const std::string& text, NamedPresets& presets, std::string* firstProblem);
// The text form: a comment line saying the format, then one line per preset.
std::string FormatNamedPresets(const NamedPresets& presets);

// A note as players write it: a letter A-G (either case), an optional '#'
// or 'b', and the octave ("A0", "C#3", "Bb2"). True, with the MIDI note,
// for a note from A0 to C8; false for anything else.
bool ParsePresetNote(const std::string& text, int* note);
// Note names separated by spaces or commas, at most six, into `notes`; the
// count, or -1 with the reason in `why`.
int ParsePresetNotes(const std::string& text, int notes[kInstrumentMaxNotes], std::string* why);
// "E2 A2 D3": the notes of a preset in the text form.
std::string FormatPresetNotes(const int8_t* notes, int count);

}  // namespace qx
