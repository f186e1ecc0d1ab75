// The tuning model: which pitch a detected note is measured against, and how it is named.
#pragma once

#include <string>
#include <vector>

#include "tuning/note_names.h"
#include "tuning/scala.h"
#include "tuning/temperament.h"

namespace qx {

constexpr float kReferenceMin = 390.0f;  // Hz: the widest reference the tuner takes
constexpr float kReferenceMax = 490.0f;
constexpr float kReferenceStep = 0.1f;
// True for a reference from 390 to 490 Hz; NaN is not.
constexpr bool ReferenceInRange(float a4) { return a4 >= kReferenceMin && a4 <= kReferenceMax; }

// What the user chose. A loaded Scala scale, when there is one, replaces
// the temperament; `key` is its tonic (and the temperament's) as a pitch
// class, 0 = C.
struct TuningChoice {
    Temperament temperament = Temperament::Equal;
    int key = 0;
    int transpose = 0;  // sounding interval of the instrument, -12..12
    NameStyle names = NameStyle::English;
    bool hasScale = false;
    ScalaScale scale;
    std::string scalePath;       // for messages and the header ("" when none)
    bool hasMapping = false;
    KeyboardMapping mapping;

    // Equal temperament, concert pitch, English names, no scale.
    bool IsDefault() const;
};

// The pitch a detected note is measured against. `note` is the MIDI note
// the tuner shows it on (sounding pitch; with a twelve-note tuning the
// target's own note, else the tonic's note plus whole periods), `name` and
// `octave` are what the player reads (written pitch), `targetNote` the
// tempered target as a fractional MIDI note against the reference,
// `deviation` the detected note minus the target in semitones (positive:
// sharp) and `cents` that times 100.
struct Target {
    int note = 0;
    int degree = -1;             // scale degree with a non-twelve-note scale, else -1
    char name[kMaxNameChars + 1] = {};
    int octave = 0;
    float targetNote = 0.0f;
    float deviation = 0.0f;
    float cents = 0.0f;
};

// Tuning: built once from a choice (the build allocates; TargetFor does
// not). Twelve-note tunings (the temperaments, and Scala scales of twelve
// pitches with an octave period) are an offset per pitch class from equal
// temperament; the pitch class of the reference A is kept at offset 0, so
// A4 keeps its frequency whatever the temperament and key (with a keyboard
// mapping, the mapping's reference note and frequency take that place).
// Other scales are measured by degree: cents from the nearest degree.
//
// With the default choice TargetFor gives exactly the note and the cents
// of the plain nearest-note arithmetic (the same float operations), so
// the default picture and output do not change by a bit.
class Tuning {
public:
    Tuning() { Set(TuningChoice{}); }

    // Replaces the tuning. With a keyboard mapping the caller sets the
    // reference to MappingReference first: note numbers are against it.
    void Set(const TuningChoice& choice);
    // The A4 of equal temperament that puts the mapping's reference note on
    // its frequency.
    static float MappingReference(const KeyboardMapping& mapping);
    const TuningChoice& Choice() const { return choice_; }

    // The target for a fractional MIDI note (against the reference). Cost:
    // a few comparisons; with a non-twelve-note scale, one pass over its
    // degrees. Allocates nothing.
    Target TargetFor(float note) const;
    // The same for a frequency against a reference; also gives the target's
    // frequency in Hz.
    Target TargetForHz(float hz, float a4, float* targetHz) const;
    // The written name and octave of a sounding MIDI note (twelve-note
    // naming, with the transposition); for a tapped note.
    Target Named(int note) const;

    // Offset of a pitch class from equal temperament in cents (0 for a
    // non-twelve-note scale).
    float OffsetCents(int pitchClass) const;
    bool TwelveNote() const { return twelve_; }

    // Short text for the header, at most `size` - 1 characters: the
    // temperament (or scale) and key when not equal, the transposition when
    // not concert pitch; "" for the default. Made by Set, so drawing the
    // header allocates nothing.
    void HeaderText(char* out, size_t size) const;

private:
    void MakeHeader();

    TuningChoice choice_;
    char header_[48] = {};
    bool twelve_ = true;
    float offset_[12] = {};  // semitones from equal temperament per pitch class
    // Non-twelve-note scales: degree pitches in semitones above degree 0
    // (degree_[0] = 0, degree_[size] = period) and where degree 0 sits.
    std::vector<float> degree_;
    float tonicNote_ = 60.0f;
    int tonicMidi_ = 60;
};

// "C", "C#", ... in the given style, for the key of a temperament.
inline const char* KeyName(int key, NameStyle names) { return PitchClassName(names, key); }

}  // namespace qx
