// The note the readout and the strobe measure from: the nearest note, or the locked one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/pitch_tracker.h"
#include "tuning/tuning.h"

namespace qx {

constexpr int kNoLock = -1;
constexpr int kLowestNamedNote = 21;  // A0: the lowest note a name may give
// A locked note holds while the pitch lies within this many semitones of it
// (600 cents); further away the nearest note is the target again.
constexpr float kLockReachSemitones = 6.0f;
// A preset's string is the target while the pitch lies within this many
// semitones (300 cents) of it; further away the chromatic note is.
constexpr float kStringReachSemitones = 3.0f;

// The notes of the preset on show that the pitch may be measured from:
// MIDI numbers, borrowed (the preset owns them); `count` 0 means none.
struct StringNotes {
    const int8_t* notes = nullptr;
    int count = 0;
};

// Where a measured target came from, for the readout's words.
enum class TargetSource { Chromatic, String, Lock };

// What the readout, the needle and the strobe measure the tracker's latest
// pitch from: `lockedNote`, tempered as the tuning tempers it, when it is
// not kNoLock and the pitch is within reach of it; else the tuning's own
// target. With the default tuning and no lock: the nearest note, to the bit.
Target MeasuredTarget(const Tuning& tuning, const PitchTracker& tracker, int lockedNote);
// The same with the preset's strings between the lock and the chromatic
// note: the lock (within its reach) wins, then the nearest of `strings`,
// tempered as the tuning tempers it, while the pitch lies within 300 cents
// of it (on a tie the string listed first), then the tuning's own target.
// `source`, when given, says which won. One pass over the strings; no
// allocation.
Target MeasuredTarget(const Tuning& tuning, const PitchTracker& tracker, int lockedNote,
                      const StringNotes& strings, TargetSource* source = nullptr);

// A target's frequency in Hz against `a4`, in double (the strobe resolves
// far finer than a float's rounding of a frequency).
double TargetFrequency(const Target& target, float a4);

// A note name as players write it: letter A-G (either case), an optional
// '#' or 'b', and the octave ("A4", "C#3", "Bb2"). True, with the MIDI
// note, for a note from A0 (a piano's lowest, 21) to C8; false for anything
// else.
bool ParseNoteName(const char* text, int* note);

// "A4", "C#3": the name with no padding, zero-terminated within `size`.
void FormatNoteName(char* out, size_t size, int note);

}  // namespace qx
