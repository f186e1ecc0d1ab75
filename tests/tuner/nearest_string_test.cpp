// The nearest string, low instruments and the meter's numbers through the
// tuner view: what is measured, what is marked and what the meter shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "resources/command_table.h"
#include "tuner/view_fixture.h"

namespace qx {
namespace {

float Hz(float note, float cents) { return 440.0f * std::pow(2.0f, (note + cents / 100.0f - 69.0f) / 12.0f); }

class NearestString : public ViewTest {
protected:
    // Two reports of the same pitch, so the tracker holds it.
    Target Play(float hz, TargetSource* source = nullptr) {
        view.OnFrequency(hz);
        view.OnFrequency(hz);
        return view.MeasuredTarget(source);
    }
    // A listed preset by its command-line name.
    void UsePreset(const char* key) {
        const PresetRow* row = PresetRowByKey(key);
        ASSERT_NE(row, nullptr) << key;
        Start(440.0f, commands::kGuitar);
        view.SwitchPreset(row->command);
        view.RepaintAll();
    }
    int WordsInk() const { return overlay.CountOtherThan(0, 66, 239, 150, 10); }
};

TEST_F(NearestString, GuitarReadsTheStringWithinThreeHundredCents) {
    struct Case { float note, cents; const char* name; int octave; float expected; TargetSource source; };
    const Case cases[] = {
        {40, -70, "E", 2, -70, TargetSource::String},
        {40, -30, "E", 2, -30, TargetSource::String},
        {40, 0, "E", 2, 0, TargetSource::String},
        {40, 30, "E", 2, 30, TargetSource::String},
        {40, 70, "E", 2, 70, TargetSource::String},
        {43, 0, "A", 2, -200, TargetSource::String},     // G2: 300 above E2, 200 below A2
        {69, 0, "A", 4, 0, TargetSource::Chromatic},     // 500 cents above E4
        {36, 0, "C", 2, 0, TargetSource::String},        // 400 below E2: no string near
    };
    Start(440.0f, commands::kGuitar);
    view.SetNearestString(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note * 100 + c.cents);
        TargetSource source = TargetSource::Lock;
        const Target t = Play(Hz(c.note, c.cents), &source);
        EXPECT_STREQ(t.name, c.name);
        EXPECT_EQ(t.octave, c.octave);
        EXPECT_NEAR(t.cents, c.expected, 0.05f);
        EXPECT_EQ(source, c.note == 36 ? TargetSource::Chromatic : c.source);
    }
}

TEST_F(NearestString, ChromaticLockAndCustomNotesEachWinWhereTheyShould) {
    const float flatE2 = Hz(40, -70);
    Start(440.0f, commands::kGuitar);
    Target t = Play(flatE2);  // the view's own default: chromatic
    EXPECT_STREQ(t.name, "D#");
    EXPECT_NEAR(t.cents, 30.0f, 0.05f);
    view.SetNearestString(true);
    view.lockedNote = 39;  // the lock beats the string
    t = Play(flatE2);
    EXPECT_STREQ(t.name, "D#");
    view.lockedNote = kNoLock;
    EXPECT_STREQ(Play(flatE2).name, "E");
    // General has no strings.
    view.SwitchPreset(commands::kGeneral);
    EXPECT_STREQ(Play(flatE2).name, "D#");
    // A custom preset's own notes: G2 is the target for a G2 50 cents sharp.
    Settings settings = StoredSettings(440.0f, commands::kCustom1);
    settings.StoreCustom(0, StoredSlot(1, {43}));
    Start(settings);
    TargetSource source = TargetSource::Chromatic;
    t = Play(Hz(43, 50), &source);
    EXPECT_STREQ(t.name, "G");
    EXPECT_NEAR(t.cents, 50.0f, 0.05f);
    EXPECT_EQ(source, TargetSource::String);
}

TEST_F(NearestString, MarksTheStringAndSaysWhichWayToTurnIt) {
    Start(440.0f, commands::kGuitar);
    view.SetNearestString(true);
    Play(Hz(40, -70));
    // A green ring just outside the E2 ring.
    const SpiralPixel e2 = view.spiral.Position(40.0f, 0);
    EXPECT_EQ(overlay.At(e2.x + 10, e2.y), colours::kGreen);
    EXPECT_GT(WordsInk(), 100);  // "E2 string: tune up"
    // The g's descender survives the next report's clearing of the numbers.
    view.OnFrequency(Hz(40, -70));
    EXPECT_GT(overlay.CountOtherThan(0, 66, 246, 150, 3), 0);
    char words[kReadoutWordsChars + 1];
    FormatStringWords(words, sizeof words, "E", 2, -0.7f, 0.05f);
    EXPECT_STREQ(words, "E2 string: tune up");
    FormatStringWords(words, sizeof words, "E", 2, 0.3f, 0.05f);
    EXPECT_STREQ(words, "E2 string: tune down");
    FormatStringWords(words, sizeof words, "E", 2, 0.02f, 0.05f);
    EXPECT_STREQ(words, "E2 string: in tune");
    FormatStringWords(words, sizeof words, "D#", 2, 0.3f, 0.05f);
    EXPECT_STREQ(words, "D#2 string: tune down");  // the longest that fits
    FormatStringWords(words, sizeof words, "Sol#", 2, 0.3f, 0.05f);
    EXPECT_STREQ(words, "Sol#2: tune down");  // too long with " string"
    // In tune: the ring is white, as the needle is.
    Play(Hz(40, 2));
    EXPECT_EQ(overlay.At(e2.x + 10, e2.y), colours::kWhite);
    // The next string takes the mark; a chromatic reading clears the words
    // and the mark, and the spiral's picture is whole again.
    Play(Hz(45, -10));
    const SpiralPixel a2 = view.spiral.Position(45.0f, 0);
    EXPECT_EQ(overlay.At(a2.x + 10, a2.y), colours::kGreen);
    EXPECT_NE(overlay.At(e2.x + 10, e2.y), colours::kWhite);
    Play(Hz(69, 0));
    EXPECT_EQ(WordsInk(), 0);
    EXPECT_NE(overlay.At(a2.x + 10, a2.y), colours::kGreen);
    Layer fresh;
    TunerView clean{background.buf, fresh.buf, display, kLowestNote, kHighestNote};
    clean.Setup(StoredSettings(440.0f, commands::kGuitar), kPictureWidth, kPictureHeight);
    clean.RepaintAll();
    EXPECT_EQ(overlay.CountOtherThan(0, 0, 0, 217, 232) > 0, true);
    int differ = 0;
    for (int y = 0; y < 232; ++y) {
        for (int x = 0; x < 217; ++x) differ += overlay.At(x, y) != fresh.At(x, y);
    }
    EXPECT_EQ(differ, 0);
}

TEST_F(NearestString, BassAndDoubleBassNotesLieOnTheirSpiral) {
    struct Case { const char* preset; int note; int start; };
    const Case cases[] = {
        {"bass", 28, 24},         // E1 on C1 .. C4
        {"bass5", 23, 12},        // B0 on C0 .. C3
        {"double-bass", 28, 24},  // the table's row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        UsePreset(c.preset);
        view.SetNearestString(true);
        EXPECT_EQ(view.spiral.startNote, c.start);
        const Target t = Play(Hz(static_cast<float>(c.note), -20));
        EXPECT_EQ(t.note, c.note);
        EXPECT_NEAR(t.cents, -20.0f, 0.05f);
        // The marker's disc inside the spiral's line (the ticks point outward).
        const SpiralPixel m = view.spiral.Position(view.tracker.note, -4);
        EXPECT_EQ(background.At(m.x, m.y), colours::kLightGreen);
        EXPECT_GT(WordsInk(), 100);
    }
}

TEST_F(NearestString, GeneralShowsAPianosA0) {
    Start(440.0f, commands::kGeneral);
    const Target t = Play(27.5f);
    EXPECT_EQ(view.spiral.startNote, 12);
    EXPECT_STREQ(t.name, "A");
    EXPECT_EQ(t.octave, 0);
    const SpiralPixel m = view.spiral.Position(view.tracker.note, 0);
    EXPECT_EQ(background.At(m.x, m.y), colours::kLightGreen);
    // The needle is drawn for it: white at zero.
    EXPECT_EQ(background.At(view.meter.x + 14, view.meter.top + 103), colours::kWhite);
}

TEST_F(NearestString, InTuneChoiceMovesTheNeedlesWhite) {
    struct Case { float band; float cents; uint16_t colour; };
    const Case cases[] = {
        {0.05f, 3.0f, colours::kWhite}, {0.02f, 3.0f, colours::kGreen}, {0.02f, 1.5f, colours::kWhite},
        {0.01f, 1.5f, colours::kGreen}, {0.01f, 0.5f, colours::kWhite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band * 100 + c.cents);
        Start(440.0f, commands::kGeneral);
        view.SetInTuneBand(c.band);
        Play(Hz(69, c.cents));
        const int p = static_cast<int>(207.0f * c.cents / 100.0f);
        EXPECT_EQ(background.At(view.meter.x + 14, view.meter.top + 103 - p), c.colour);
    }
}

TEST_F(NearestString, TheMeterIsNumberedClearOfTheSpiral) {
    Start(440.0f, commands::kGuitar);
    // Each number is inked white beside its tick.
    struct Box { int top; int left; int width; };
    const Box boxes[] = {{37, 204, 18}, {72, 208, 19}, {127, 218, 5}, {176, 208, 19}, {227, 204, 18}};
    for (const Box& b : boxes) {
        int white = 0;
        for (int y = b.top; y < b.top + 7; ++y) {
            for (int x = b.left; x < b.left + b.width; ++x) white += overlay.At(x, y) == colours::kWhite;
        }
        EXPECT_GT(white, 8) << b.top;
    }
    // The spiral's letters and lines keep every orange pixel: the numbers
    // land only where the spiral's picture is black.
    auto orange = [this] {
        int n = 0;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 196; x < 240; ++x) n += overlay.At(x, y) == colours::kOrange;
        }
        return n;
    };
    const int numbered = orange();
    view.spiral.Draw(false);  // the picture again, without the numbers
    EXPECT_EQ(orange(), numbered);
    // A redraw of the spiral (a range change) puts them back.
    view.DrawSpiral();
    EXPECT_EQ(overlay.At(218 + 3, 32 + 95 + 3), colours::kWhite);  // the 0's right stroke
}

// A bass player locks to E1: note names reach down to a piano's A0.
TEST(NoteNames, ReachDownToA0) {
    int note = 0;
    EXPECT_TRUE(ParseNoteName("A0", &note));
    EXPECT_EQ(note, 21);
    EXPECT_TRUE(ParseNoteName("E1", &note));
    EXPECT_EQ(note, 28);
    EXPECT_TRUE(ParseNoteName("Bb0", &note));
    EXPECT_EQ(note, 22);
    EXPECT_FALSE(ParseNoteName("G#0", &note));
    EXPECT_FALSE(ParseNoteName("C#8", &note));
}

}  // namespace
}  // namespace qx
