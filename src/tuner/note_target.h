// The note the readout and the strobe measure from: the nearest note, or the locked one.
#pragma once

#include <cstddef>

#include "analysis/pitch_tracker.h"
#include "tuning/tuning.h"

namespace qx {

constexpr int kNoLock = -1;
// A locked note holds while the pitch lies within this many semitones of it
// (600 cents); further away the nearest note is the target again.
constexpr float kLockReachSemitones = 6.0f;

// What the readout, the needle and the strobe measure the tracker's latest
// pitch from: `lockedNote`, tempered as the tuning tempers it, when it is
// not kNoLock and the pitch is within reach of it; else the tuning's own
// target. With the default tuning and no lock: the nearest note, to the bit.
Target MeasuredTarget(const Tuning& tuning, const PitchTracker& tracker, int lockedNote);

// A target's frequency in Hz against `a4`, in double (the strobe resolves
// far finer than a float's rounding of a frequency).
double TargetFrequency(const Target& target, float a4);

// A note name as players write it: letter A-G (either case), an optional
// '#' or 'b', and the octave ("A4", "C#3", "Bb2"). True, with the MIDI
// note, for a note from C2 to C8; false for anything else.
bool ParseNoteName(const char* text, int* note);

// "A4", "C#3": the name with no padding, zero-terminated within `size`.
void FormatNoteName(char* out, size_t size, int note);

}  // namespace qx
