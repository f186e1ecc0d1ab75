// MeasuredTarget, TargetFrequency and the note names of the --lock option and the header.
#include "tuner/note_target.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/notes.h"

namespace qx {

namespace {

// `note` as the tuning names and tempers it, measured from there.
Target MeasuredFrom(const Tuning& tuning, float pitch, int note) {
    Target target = tuning.Named(note);
    target.deviation = pitch - target.targetNote;
    target.cents = target.deviation * 100.0f;
    return target;
}

}  // namespace

Target MeasuredTarget(const Tuning& tuning, const PitchTracker& tracker, int lockedNote) {
    return MeasuredTarget(tuning, tracker, lockedNote, StringNotes{});
}

Target MeasuredTarget(const Tuning& tuning, const PitchTracker& tracker, int lockedNote,
                      const StringNotes& strings, TargetSource* source) {
    const float pitch = tracker.note;
    if (lockedNote != kNoLock && !(std::fabs(pitch - static_cast<float>(lockedNote)) > kLockReachSemitones)) {
        if (source != nullptr) *source = TargetSource::Lock;
        return MeasuredFrom(tuning, pitch, lockedNote);
    }
    int nearest = -1;
    float nearestDistance = kStringReachSemitones;
    for (int i = 0; i < strings.count; ++i) {
        const int note = strings.notes[i];
        // The tempered string as Named tempers it, without its name (the
        // winner is named once below). A NaN pitch is near no string:
        // every comparison with it fails.
        const float distance = std::fabs(pitch - (static_cast<float>(note) + tuning.OffsetCents(note) * 0.01f));
        if (distance <= nearestDistance && (nearest < 0 || distance < nearestDistance)) {
            nearest = note;
            nearestDistance = distance;
        }
    }
    if (nearest >= 0) {
        if (source != nullptr) *source = TargetSource::String;
        return MeasuredFrom(tuning, pitch, nearest);
    }
    if (source != nullptr) *source = TargetSource::Chromatic;
    return tuning.TargetFor(pitch);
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
    if (n < kLowestNamedNote || n > kHighestNote) return false;
    *note = n;
    return true;
}

void FormatNoteName(char* out, size_t size, int note) {
    char name[4];
    NoteName(name, static_cast<int8_t>(note));
    std::snprintf(out, size, "%c%s%d", name[0], name[1] == '#' ? "#" : "", note / 12 - 1);
}

}  // namespace qx
