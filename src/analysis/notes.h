// MIDI note numbers against an adjustable A4, note names and the A4 slider.
#pragma once

#include <cstdint>

#include "analysis/a4_reference.h"

namespace qx {

constexpr int kLowestNote = 36;   // C2
constexpr int kHighestNote = 108; // C8

// Fractional MIDI note of f Hz (f > 0) against the reference a4, in double,
// rounded to float at the end. 440 Hz against 440 gives exactly 69.
float NoteFromFrequency(float f, float a4);

// Frequency of a fractional note. A4 comes back as 439.99997 Hz because the
// reference is divided by 2^5.75 rounded to float.
float FrequencyFromNote(float note, float a4);

// Three characters and a terminating zero: letter, ' ' or '#', octave digit
// ("C 4" for 60, "A#4" for 70).
void NoteName(char buffer[4], int8_t note);

// A4 for a slider position: 440 at the middle, `step` Hz per position.
float A4FromSlider(int value, int maximum, float step);

}  // namespace qx
