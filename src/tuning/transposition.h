// Transposing instruments: how far the sounding pitch lies from the written one.
#pragma once

namespace qx {

constexpr int kTransposeLimit = 12;  // semitones either way

// Concert pitch and the transposing instruments known by a key name, in the
// order menus list them.
struct NamedTransposition {
    const char* label;
    int interval;
};
inline constexpr NamedTransposition kNamedTranspositions[] = {
    {"Concert", 0}, {"Bb", -2}, {"Eb", -9}, {"F", -7}, {"G", -5}, {"A", -3}, {"D", 2},
};

// The sounding interval of an instrument in semitones: sound = written +
// interval. Concert pitch is 0; a B-flat clarinet or trumpet -2 (a written
// D sounds C), an E-flat alto saxophone -9, a horn in F -7, an alto flute in
// G -5, a clarinet in A -3, a trumpet in D +2.
//
// Parses "Bb", "Eb", "F", "G", "A", "D", "C"/"concert" or a whole number
// from -12 to 12 ("+3", "-2"). False for anything else.
bool TranspositionByName(const char* text, int* interval);

// The written MIDI note of a sounding one, and back.
constexpr int WrittenNote(int soundingNote, int interval) { return soundingNote - interval; }
constexpr int SoundingNote(int writtenNote, int interval) { return writtenNote + interval; }

// Short label for menus and the header: "Concert", "Bb", "Eb", "F", "G",
// "A", "D" or "+3" / "-5".
const char* TranspositionLabel(int interval, char buffer[8]);

}  // namespace qx
