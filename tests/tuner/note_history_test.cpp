// NoteHistory: where notes begin and end, what they are named, what is kept.
#include "tuner/note_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tuner/note_target.h"
#include "tuning/tuning.h"

namespace {

using qx::NoteContext;
using qx::NoteHistory;
using qx::MeasuredNote;

constexpr double kStep = 512.0 / 11025.0;

struct Collect final : qx::NoteListener {
    std::vector<MeasuredNote> notes;
    void OnNote(const MeasuredNote& n) override { notes.push_back(n); }
};

class NoteHistoryTest : public ::testing::Test {
protected:
    NoteHistoryTest() { history.listener = &got; }
    // Readings of `hz` from t0 for `seconds`.
    double Hold(double t0, double seconds, double hz) {
        double t = t0;
        for (; t < t0 + seconds; t += kStep) history.OnReading(t, static_cast<float>(hz), context);
        return t;
    }
    static double Hz(double midi, double cents = 0.0) {
        return 440.0 * std::pow(2.0, (midi - 69.0 + cents / 100.0) / 12.0);
    }
    qx::Tuning tuning;
    NoteContext context{&tuning, 440.0f, qx::kNoLock};
    NoteHistory history;
    Collect got;
};

TEST_F(NoteHistoryTest, AGapAndAStepEndNotes) {
    double t = Hold(0.0, 1.0, Hz(69, 7.0));
    t = Hold(t + 0.5, 1.0, Hz(69, 7.0));  // the same note again after a gap
    Hold(t, 1.0, Hz(71));                 // a whole tone up, at once
    EXPECT_EQ(got.notes.size(), 2u);
    history.Finish(context);
    ASSERT_EQ(got.notes.size(), 3u);
    EXPECT_STREQ(got.notes[0].name, "A4");
    EXPECT_NEAR(got.notes[0].figures.meanCents, 7.0, 0.01);
    EXPECT_NEAR(got.notes[0].end - got.notes[0].start, 1.0, kStep);
    EXPECT_GT(got.notes[1].start, got.notes[0].end + 0.4);
    EXPECT_STREQ(got.notes[2].name, "B4");
    EXPECT_EQ(history.Ended(), 3);
    EXPECT_STREQ(history.Recent(0).name, "B4");
}

TEST_F(NoteHistoryTest, SilenceEndsANoteWithoutANewReading) {
    const double t = Hold(0.0, 0.5, Hz(64));
    history.Advance(t + 0.1, context);
    EXPECT_TRUE(history.InNote());
    history.Advance(t + qx::kReleaseSeconds, context);
    EXPECT_FALSE(history.InNote());
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_STREQ(got.notes[0].name, "E4");
}

TEST_F(NoteHistoryTest, AGlideIsMeasuredFromTheNoteItReaches) {
    // Tuned up from 60 cents flat of E2 over half a second, then held.
    double t = 0.0;
    for (; t < 0.5; t += kStep) history.OnReading(t, static_cast<float>(Hz(40, -60.0 + 120.0 * t)), context);
    Hold(t, 1.5, Hz(40, 2.0));
    history.Finish(context);
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_STREQ(got.notes[0].name, "E2");
    EXPECT_NEAR(got.notes[0].figures.meanCents, 2.0, 0.1);
    EXPECT_NEAR(got.notes[0].figures.settleMs, 480.0, 50.0);  // within 5 cents of +2 from 475 ms
}

TEST_F(NoteHistoryTest, TransposedNamesAndTheLockedNote) {
    qx::TuningChoice bb;
    bb.transpose = -2;
    tuning.Set(bb);
    Hold(0.0, 0.5, Hz(58));  // a sounding Bb3 is a written C4
    history.Finish(context);
    context.lockedNote = 69;  // measured from A4 while within reach
    Hold(10.0, 0.5, Hz(70));
    history.Finish(context);
    ASSERT_EQ(got.notes.size(), 2u);
    EXPECT_STREQ(got.notes[0].name, "C4");
    EXPECT_NEAR(got.notes[1].figures.meanCents, 100.0, 0.1);
}

TEST_F(NoteHistoryTest, ThePresetsStringsAreTheTargetsAsInTheReadout) {
    static const int8_t kGuitar[] = {40, 45, 50, 55, 59, 64};
    context.strings = qx::StringNotes{kGuitar, 6};
    Hold(0.0, 0.5, Hz(40, -70.0));  // a low E 70 cents flat: the E2 string, not D#2
    history.Finish(context);
    ASSERT_EQ(got.notes.size(), 1u);
    EXPECT_STREQ(got.notes[0].name, "E2");
    EXPECT_NEAR(got.notes[0].figures.meanCents, -70.0, 0.1);
}

TEST_F(NoteHistoryTest, KeepsTheLastFiftyNotes) {
    double t = 0.0;
    for (int i = 0; i < 60; ++i) t = Hold(t, 0.2, Hz(i % 2 ? 60 : 62)) ;
    history.Finish(context);
    EXPECT_EQ(history.Ended(), 60);
    EXPECT_EQ(history.Kept(), qx::kNoteTableSize);
    EXPECT_STREQ(history.Recent(0).name, "C4");
    EXPECT_GT(history.Recent(0).start, history.Recent(1).start);
    EXPECT_NEAR(history.Recent(qx::kNoteTableSize - 1).start, got.notes[10].start, 1e-9);
}

}  // namespace
