// Historical temperaments as cents above their tonic, derived from how each is tuned.
#pragma once

#include <cstddef>

namespace qx {

// The built-in temperaments. Equal is the default and the only one whose
// pitches are all 100-cent steps.
enum class Temperament {
    Equal,
    Pythagorean,      // pure fifths from Eb to G#, the wolf between G# and Eb
    Meantone4,        // fifths a quarter syntonic comma narrow, Eb..G#
    Meantone6,        // fifths a sixth syntonic comma narrow, Eb..G#
    Werckmeister3,    // C-G-D-A and B-F# a quarter Pythagorean comma narrow
    Kirnberger3,      // C-G-D-A-E a quarter syntonic comma narrow, F#-C# a schisma
    Vallotti,         // F-C-G-D-A-E-B a sixth Pythagorean comma narrow
    Young,            // C-G-D-A-E-B-F# a sixth Pythagorean comma narrow (Young's second)
    Just,             // 5-limit ratios over the tonic
};
constexpr int kTemperamentCount = 9;

// Lower-case command-line and stored name ("equal", "werckmeister3", ...).
const char* TemperamentName(Temperament t);
// Title for menus and the header ("Werckmeister III", "1/4-comma meantone").
const char* TemperamentTitle(Temperament t);
// By name, case-insensitive; false for an unknown one.
bool TemperamentByName(const char* name, Temperament* out);
// "equal|pythagorean|...", for usage texts.
extern const char kTemperamentNames[];

// cents[i]: pitch of the i-th semitone above the tonic, in cents above it
// (cents[0] = 0), when the temperament is laid with its tonic on C. Computed
// from the tempered fifths or the ratios each time; a few logarithms.
void TemperamentCents(Temperament t, double cents[12]);

}  // namespace qx
