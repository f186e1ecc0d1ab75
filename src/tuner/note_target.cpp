// MeasuredTarget, TargetFrequency and the note names of the --lock option and the header.
#include "tuner/note_target.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/notes.h"

namespace qx {

Target MeasuredTarget(const Tuning& tuning, const PitchTracker& tracker, int lockedNote) {
    if (lockedNote == kNoLock || std::fabs(tracker.note - static_cast<float>(lockedNote)) > kLockReachSemitones) {
        return tuning.TargetFor(tracker.note);
    }
    Target target = tuning.Named(lockedNote);
    target.deviation = tracker.note - target.targetNote;
    target.cents = target.deviation * 100.0f;
    return target;
}

double TargetFrequency(const Target& target, float a4) {
    return static_cast<double>(a4) * std::pow(2.0, (static_cast<double>(target.targetNote) - 69.0) / 12.0);
}

bool ParseNoteName(const char* text, int* note) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (text == nullptr) return false;
    const int letter = std::toupper(static_cast<unsigned char>(text[0]));
    if (letter < 'A' || letter > 'G') return false;
    int semitone = kSemitone[letter - 'A'];
    const char* p = text + 1;
    if (*p == '#') {
        ++semitone;
        ++p;
    } else if (*p == 'b') {
        --semitone;
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p)) || p[1] != '\0') return false;
    const int octave = *p - '0';
    const int n = (octave + 1) * 12 + semitone;
    if (n < kLowestNote || n > kHighestNote) return false;
    *note = n;
    return true;
}

void FormatNoteName(char* out, size_t size, int note) {
    char name[4];
    NoteName(name, static_cast<int8_t>(note));
    std::snprintf(out, size, "%c%s%d", name[0], name[1] == '#' ? "#" : "", note / 12 - 1);
}

}  // namespace qx
