// Pitch tracker: note number, nearest note, steady and continuous flags.
#include "analysis/pitch_tracker.h"

#include <cmath>

#include "analysis/notes.h"

namespace qx {

void Update(PitchTracker& t, float f) {
    t.prevFreq = t.freq;
    t.freq = f;
    t.prevNote = t.note;
    t.note = NoteFromFrequency(f, t.a4);

    // Round half up, truncate to int, keep the low 8 bits. A frequency that
    // is not positive and finite has no note; it gives 0 rather than an
    // undefined conversion.
    const double rounded = static_cast<double>(t.note) + 0.5;
    t.nearestNote = rounded > -2147483648.0 && rounded < 2147483648.0
                        ? static_cast<uint8_t>(static_cast<int>(rounded))
                        : 0;

    float d = t.note - t.prevNote;
    if (d < 0.0f) d = -d;
    t.steady = d < 0.012f;

    if (t.freq != 0.0f && t.prevFreq != 0.0f) {
        const double r = static_cast<double>(t.freq / t.prevFreq);
        t.continuous = 0.96 < r && r < 1.04;
    } else {
        t.continuous = false;
    }
}

void PitchTrackerInit(PitchTracker& t) {
    t.a4 = kA4Default;
    t.fixedNotes = false;
    // Note 68.97, 3 cents below A4; both powers in double.
    const float start =
        static_cast<float>(static_cast<double>(kA4Default) / std::pow(2.0, 5.75) * std::pow(2.0, 5.7475));
    Update(t, start);
}

float CentsOff(const PitchTracker& t) {
    return (t.note - static_cast<float>(t.nearestNote)) * 100.0f;
}

}  // namespace qx
