// Pitch tracker: note, nearest note, steady and continuous flags, reset.
#include "analysis/pitch_tracker.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/notes.h"

namespace qx {
namespace {

// The reference is set before Update because the note is computed from it. The record is otherwise
// zero, so the first update compares against a previous frequency and note of 0.
PitchTracker At(float hz) {
    PitchTracker t{};
    t.a4 = 440.0f;
    Update(t, hz);
    return t;
}

TEST(PitchTracker, FreshInitStartsThreeCentsBelowA4) {
    PitchTracker t{};
    PitchTrackerInit(t);
    // Three cents is 0.03 semitone: 440 * 2^(-0.03 / 12) = 439.238.
    EXPECT_FLOAT_EQ(t.freq, 439.23819f);
    EXPECT_EQ(t.prevFreq, 0.0f);
    EXPECT_FLOAT_EQ(t.note, 68.97f);
    EXPECT_EQ(t.nearestNote, 69);
    EXPECT_FALSE(t.continuous);
    EXPECT_FALSE(t.steady);  // previous note was 0
    EXPECT_EQ(t.a4, kA4Default);
    EXPECT_FALSE(t.fixedNotes);
    EXPECT_NEAR(CentsOff(t), -3.0f, 0.001f);

    // Again on a record already there: steady now, still not continuous
    // unless the last frequency was close.
    t.a4 = 445.0f;
    t.fixedNotes = true;
    // Steady also shows that the reference is restored before the note is computed: against 445 Hz
    // the note would drop by about 0.2 semitone.
    PitchTrackerInit(t);
    EXPECT_TRUE(t.steady);
    EXPECT_TRUE(t.continuous);
    EXPECT_EQ(t.a4, kA4Default);
    EXPECT_FALSE(t.fixedNotes);
}

// Steady compares notes, with a limit between 0.01 and 0.0125 semitone here; continuous compares
// the frequency ratio, with limits near 4 % either way. A glide can therefore be continuous
// without being steady.
TEST(PitchTracker, SteadyAndContinuousFlags) {
    struct Case { float first, second; bool steady, continuous; };
    const float a = 220.0f;
    const Case cases[] = {
        {a, a, true, true},
        {a, a * 1.0595f, false, false},                           // a semitone
        {a, a * 1.03f, false, true},                              // half a semitone
        {a, a * std::pow(2.0f, 0.01f / 12.0f), true, true},       // 0.01 semitone
        {a, a * std::pow(2.0f, 0.0125f / 12.0f), false, true},    // 0.0125 semitone
        {a, a * 0.96f, false, false},                             // ratio limits are strict
        {a, a * 1.04001f, false, false},
    };
    for (const Case& c : cases) {
        PitchTracker t = At(c.first);
        Update(t, c.second);
        EXPECT_EQ(t.steady, c.steady) << c.second;
        EXPECT_EQ(t.continuous, c.continuous) << c.second;
        EXPECT_FLOAT_EQ(t.prevFreq, c.first);
    }
}

TEST(PitchTracker, NearestNoteRoundsHalfUp) {
    struct Case { float note; int nearest; };
    const Case cases[] = {{68.5f, 69}, {68.49f, 68}, {40.0f, 40}, {69.51f, 70}};
    for (const Case& c : cases) {
        // The tiny factor offsets FrequencyFromNote rounding slightly low, which could otherwise
        // put the 68.5 case just under the half and round it to 68.
        const PitchTracker t = At(FrequencyFromNote(c.note, 440.0f) * 1.0000001f);
        EXPECT_EQ(t.nearestNote, c.nearest) << c.note;
    }
}

TEST(PitchTracker, NotesFollowTheReference) {
    PitchTracker t{};
    t.a4 = 442.0f;
    Update(t, 442.0f);
    EXPECT_FLOAT_EQ(t.note, 69.0f);
    // 440 against a 442 Hz reference is 1200 * log2(440 / 442) = -7.85 cents, still nearest to
    // note 69.
    Update(t, 440.0f);
    EXPECT_EQ(t.nearestNote, 69);
    EXPECT_NEAR(CentsOff(t), -7.85f, 0.01f);
}

}  // namespace
}  // namespace qx
