// The last two reported pitches as note numbers, with steadiness and continuity.
#pragma once

#include <cstdint>

namespace qx {

// PitchTracker: a plain record fed every reported frequency. Update costs
// one logarithm. The owner (the tuner view) resets it with PitchTrackerInit;
// a value-initialised record (all zero) is the "freshly created" state.
struct PitchTracker {
    float freq;           // latest frequency, Hz
    float prevFreq;       // the one before
    float note;           // fractional MIDI note of freq against a4
    float prevNote;       // the one before
    uint8_t nearestNote;  // note rounded to nearest (low 8 bits)
    bool steady;          // note moved by less than 0.012 semitone
    bool continuous;      // freq / prevFreq strictly between 0.96 and 1.04
    float a4;             // reference, Hz
    bool fixedNotes;      // a preset with a fixed note set is active
};

// Takes a newly reported frequency f (Hz, > 0).
void Update(PitchTracker& tracker, float f);

// a4 = 440, fixedNotes cleared, then Update with 439.23819 Hz (note 68.97).
void PitchTrackerInit(PitchTracker& tracker);

// Deviation from the nearest note in cents: (note - nearestNote) * 100.
float CentsOff(const PitchTracker& tracker);

}  // namespace qx
