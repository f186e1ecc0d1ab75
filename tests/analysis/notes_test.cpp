/*
 * Checks the conversions between frequency, fractional note number, note name and slider position
 * against fixed expected values. The tests share no state, and several walk a table of cases and
 * print the input when one fails. Plain equality is used where the exact float matters, a tolerant
 * comparison elsewhere.
 */
#include "analysis/notes.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

TEST(Notes, NoteFromFrequency) {
    struct Case { float hz, a4, expected; };
    const Case cases[] = {
        {440.0f, 440.0f, 69.0f},
        {261.6256f, 440.0f, 60.000004f},
        {439.2381896972656f, 440.0f, 68.97f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(NoteFromFrequency(c.hz, c.a4), c.expected) << c.hz;
    }
    EXPECT_EQ(NoteFromFrequency(440.0f, 440.0f), 69.0f);  // exact, not just close
}

TEST(Notes, FrequencyFromNoteKeepsTheFloatRounding) {
    struct Case { float note, a4, expected; };
    const Case cases[] = {
        {69, 440, 439.99997f}, {60, 440, 261.62555f}, {40, 440, 82.40688f},
        {36, 440, 65.40639f},  {108, 440, 4186.0088f}, {69, 430, 429.99997f},
        {69, 450, 450.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(FrequencyFromNote(c.note, c.a4), c.expected) << c.note << " @ " << c.a4;
    }
    // 439.99997 is the float just below 440, so the tolerant comparison above would accept either.
    // This line is what pins the rounding.
    EXPECT_NE(FrequencyFromNote(69, 440), 440.0f);
}

TEST(Notes, NoteNameIsLetterAccidentalOctave) {
    struct Case { int note; const char* name; };
    const Case cases[] = {
        {36, "C 2"}, {40, "E 2"}, {60, "C 4"}, {61, "C#4"}, {64, "E 4"},
        {69, "A 4"}, {70, "A#4"}, {108, "C 8"},
    };
    for (const Case& c : cases) {
        // Filled with x so the terminator has to come from NoteName; three characters and the
        // terminator use all four bytes.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        NoteName(buffer, static_cast<int8_t>(c.note));
        EXPECT_EQ(std::string(buffer), c.name);
    }
}

TEST(Notes, NoteNameOfNegativeNoteStaysInsideTheTables) {
    char buffer[4];
    // -1 is one semitone below note 0, a C, hence B. The octave character is left unchecked.
    NoteName(buffer, -1);
    EXPECT_EQ(buffer[0], 'B');
    EXPECT_EQ(buffer[3], '\0');
}

TEST(Notes, A4FromSlider) {
    static_assert(kA4SliderMax == 40, "positions 0..40 of 0.5 Hz");
    EXPECT_EQ(A4FromSlider(20, kA4SliderMax, kA4Step), kA4Default);
    EXPECT_EQ(A4FromSlider(21, kA4SliderMax, kA4Step), 440.5f);
    EXPECT_EQ(A4FromSlider(0, kA4SliderMax, kA4Step), kA4Min);
    EXPECT_EQ(A4FromSlider(kA4SliderMax, kA4SliderMax, kA4Step), kA4Max);
    EXPECT_EQ(kA4Min, 430.0f);
    EXPECT_EQ(kA4Max, 450.0f);
    EXPECT_TRUE(A4InRange(430.0f) && A4InRange(450.0f));
    EXPECT_FALSE(A4InRange(429.9f) || A4InRange(450.1f));
    EXPECT_EQ(A4FromSlider(10, 41, 1.0f), 430.0f);  // 41 / 2 truncates to 20
}

}  // namespace
}  // namespace qx
