// Note arithmetic: the tuner's conversions between Hz and note numbers.
#include "analysis/notes.h"

#include <cmath>

namespace qx {
namespace {

// ln 2 and 2^5.75 (A4 lies 5.75 octaves above note 0), each held as float:
// the float rounding is part of every result.
float Ln2() {
    static const float value = static_cast<float>(std::log(2.0));
    return value;
}

float TwoPow575() {
    static const float value = static_cast<float>(std::pow(2.0, 5.75));
    return value;
}

}  // namespace

float NoteFromFrequency(float f, float a4) {
    const double octaves =
        (std::log(static_cast<double>(f)) - std::log(static_cast<double>(a4))) /
        static_cast<double>(Ln2());
    return static_cast<float>((octaves + 5.75) * 12.0);
}

float FrequencyFromNote(float note, float a4) {
    const float base = a4 / TwoPow575();
    return static_cast<float>(static_cast<double>(base) *
                              std::pow(2.0, static_cast<double>(note) * 0.08333333333333333));
}

void NoteName(char buffer[4], int8_t note) {
    static const char kLetters[] = "CCDDEFFGGAAB";
    static const char kAccidentals[] = " # #  # # # ";
    const int n = note;
    // Signed division as for every named note (36..108); the index is kept in
    // the table for negative notes, which would otherwise read before it.
    const int pitchClass = ((n % 12) + 12) % 12;
    buffer[0] = kLetters[pitchClass];
    buffer[1] = kAccidentals[pitchClass];
    buffer[2] = static_cast<char>(n / 12 + 47);
    buffer[3] = '\0';
}

float A4FromSlider(int value, int maximum, float step) {
    const float offset = static_cast<float>(value - maximum / 2) * step;
    return static_cast<float>(static_cast<double>(offset) + static_cast<double>(kA4Default));
}

}  // namespace qx
