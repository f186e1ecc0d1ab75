#include "tuning/tuning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "analysis/notes.h"
#include "tuning/transposition.h"

namespace qx {
namespace {

std::string Data(const char* name) { return std::string(QX_TEST_DATA_DIR) + "/scala/" + name; }

Tuning Make(Temperament t, int key, int transpose = 0, NameStyle names = NameStyle::English) {
    TuningChoice c;
    c.temperament = t;
    c.key = key;
    c.transpose = transpose;
    c.names = names;
    Tuning tuning;
    tuning.Set(c);
    return tuning;
}

// The default must reproduce the plain nearest-note arithmetic bit for bit:
// the picture and the --classic output depend on it.
TEST(Tuning, DefaultIsThePlainNearestNoteExactly) {
    const Tuning tuning;
    for (float note = 30.0f; note < 110.0f; note += 0.0137f) {
        const int nearest = static_cast<uint8_t>(static_cast<int>(static_cast<double>(note) + 0.5));
        const Target t = tuning.TargetFor(note);
        ASSERT_EQ(t.note, nearest) << note;
        ASSERT_EQ(t.cents, (note - static_cast<float>(nearest)) * 100.0f) << note;
    }
    EXPECT_EQ(tuning.TargetFor(68.5f).note, 69);  // a tie keeps the rounded note
}

// The reference A keeps offset 0; the key rotates the table. Expected values
// are the published tables of temperament_test.cpp less their A, rotated.
TEST(Tuning, OffsetsKeepATheReferenceAndFollowTheKey) {
    struct Case { Temperament t; int key; int pitchClass; float cents; };
    const Case cases[] = {
        {Temperament::Werckmeister3, 0, 9, 0.0f},
        {Temperament::Werckmeister3, 0, 4, 1.955f},    // 390.225 - 400 - (888.270 - 900)
        {Temperament::Werckmeister3, 0, 0, 11.730f},
        {Temperament::Werckmeister3, 7, 9, 0.0f},      // in G: A is the G table's D
        {Temperament::Werckmeister3, 7, 7, 7.820f},    // G is the tonic: 0 - (192.180 - 200)
        {Temperament::Meantone4, 0, 4, -3.421f},       // 386.314 - 400 - (889.735 - 900)
        {Temperament::Just, 9, 9, 0.0f},
        {Temperament::Just, 9, 4, 1.955f},             // a just fifth above the tonic A
        {Temperament::Just, 9, 1, -13.686f},           // a just major third above A
        {Temperament::Equal, 5, 3, 0.0f},
    };
    for (const Case& c : cases) {
        const Tuning tuning = Make(c.t, c.key);
        EXPECT_NEAR(tuning.OffsetCents(c.pitchClass), c.cents, 0.002)
            << TemperamentName(c.t) << " key " << c.key << " pc " << c.pitchClass;
    }
}

TEST(Tuning, TargetIsTheNearestTemperedPitch) {
    const Tuning w = Make(Temperament::Werckmeister3, 0);
    float hz = 0.0f;
    // An equal-tempered E4 is about 2 cents flat of Werckmeister's E.
    const Target e = w.TargetForHz(FrequencyFromNote(64.0f, 440.0f), 440.0f, &hz);
    EXPECT_EQ(e.note, 64);
    EXPECT_STREQ(e.name, "E");
    EXPECT_EQ(e.octave, 4);
    EXPECT_NEAR(e.cents, -1.955f, 0.01f);
    EXPECT_NEAR(hz, 440.0f * std::pow(2.0f, (64.0f + 0.01955f - 69.0f) / 12.0f), 0.01f);
    // A4 stays on the reference.
    EXPECT_NEAR(w.TargetForHz(440.0f, 440.0f, &hz).cents, 0.0f, 1e-3f);
    EXPECT_NEAR(hz, 440.0f, 1e-3f);

    // Quarter-comma meantone in C, A kept: G lies 6.843 cents above the equal
    // G and G# 17.108 below the equal G#. A pitch 48 cents above the equal G,
    // which plain rounding calls G, is nearer the meantone G#.
    const Tuning m = Make(Temperament::Meantone4, 0);
    const Target gs = m.TargetFor(67.48f);
    EXPECT_EQ(gs.note, 68);
    EXPECT_STREQ(gs.name, "G#");
    EXPECT_NEAR(gs.cents, 48.0f - (100.0f - 17.108f), 0.01f);
}

TEST(Tuning, TranspositionNamesTheWrittenPitch) {
    struct Case { const char* instrument; int sounding; const char* name; int octave; };
    const Case cases[] = {
        {"Bb", 60, "D", 4},   // concert C4 reads D4 on a B-flat instrument
        {"Eb", 60, "A", 4},   // alto saxophone: a major sixth up
        {"F", 60, "G", 4},    // horn in F: a fifth up
        {"G", 60, "F", 4},
        {"A", 60, "D#", 4},
        {"D", 60, "A#", 3},   // trumpet in D sounds a tone higher
        {"+12", 60, "C", 3},
        {"-12", 60, "C", 5},
        {"C", 61, "C#", 4},
    };
    for (const Case& c : cases) {
        int interval = 99;
        ASSERT_TRUE(TranspositionByName(c.instrument, &interval)) << c.instrument;
        const Tuning tuning = Make(Temperament::Equal, 0, interval);
        const Target t = tuning.TargetFor(static_cast<float>(c.sounding) + 0.1f);
        EXPECT_EQ(t.note, c.sounding) << c.instrument;  // the target stays the sounding note
        EXPECT_STREQ(t.name, c.name) << c.instrument;
        EXPECT_EQ(t.octave, c.octave) << c.instrument;
        // Written and sounding notes round-trip.
        EXPECT_EQ(SoundingNote(WrittenNote(c.sounding, interval), interval), c.sounding);
    }
    int interval = 0;
    for (const char* bad : {"", "H", "bb", "13", "-13", "1.5", "+"}) {
        EXPECT_FALSE(TranspositionByName(bad, &interval)) << bad;
    }
}

TEST(Tuning, NameStylesAndKeys) {
    struct Case { NameStyle style; int pc; const char* name; };
    const Case cases[] = {
        {NameStyle::English, 10, "A#"}, {NameStyle::Flats, 10, "Bb"},  {NameStyle::German, 10, "B"},
        {NameStyle::German, 11, "H"},   {NameStyle::German, 3, "Es"},  {NameStyle::Solfege, 7, "Sol"},
        {NameStyle::Solfege, 8, "Sol#"}, {NameStyle::Solfege, 11, "Si"}, {NameStyle::English, -1, "B"},
    };
    for (const Case& c : cases) EXPECT_STREQ(PitchClassName(c.style, c.pc), c.name);
    struct Key { const char* name; int pc; };
    const Key keys[] = {{"C", 0}, {"f#", 6}, {"Bb", 10}, {"B", 11}, {"H", 11}, {"Es", 3}, {"Sol", 7}, {"Db", 1}};
    for (const Key& k : keys) {
        int pc = -1;
        EXPECT_TRUE(PitchClassByName(k.name, &pc)) << k.name;
        EXPECT_EQ(pc, k.pc) << k.name;
    }
    int pc = 0;
    for (const char* bad : {"", "X", "C##", "Hb"}) EXPECT_FALSE(PitchClassByName(bad, &pc)) << bad;
}

TEST(Tuning, TwelveNoteScaleWithMappingActsAsATemperament) {
    TuningChoice c;
    std::string error;
    ASSERT_TRUE(LoadScala(Data("werck3.scl"), &c.scale, &error)) << error;
    ASSERT_TRUE(LoadKeyboardMapping(Data("werck3.kbm"), 12, &c.mapping, &error)) << error;
    c.hasScale = c.hasMapping = true;
    c.scalePath = Data("werck3.scl");
    EXPECT_FLOAT_EQ(Tuning::MappingReference(c.mapping), 415.0f);
    Tuning scl;
    scl.Set(c);
    const Tuning builtin = Make(Temperament::Werckmeister3, 0);
    ASSERT_TRUE(scl.TwelveNote());
    for (int pc = 0; pc < 12; ++pc) EXPECT_NEAR(scl.OffsetCents(pc), builtin.OffsetCents(pc), 0.001f) << pc;
    char header[32];
    scl.HeaderText(header, sizeof header);
    EXPECT_STREQ(header, "werck3");
}

TEST(Tuning, OtherScalesAreMeasuredByDegree) {
    TuningChoice c;
    std::string error;
    ASSERT_TRUE(LoadScala(Data("five.scl"), &c.scale, &error)) << error;
    ASSERT_TRUE(LoadKeyboardMapping(Data("five_a.kbm"), 5, &c.mapping, &error)) << error;
    c.hasScale = c.hasMapping = true;
    Tuning t;
    t.Set(c);
    ASSERT_FALSE(t.TwelveNote());
    const float a4 = Tuning::MappingReference(c.mapping);  // A3 at 220 Hz: A4 440
    EXPECT_FLOAT_EQ(a4, 440.0f);
    struct Case { float hz; int degree; int octave; float cents; };
    const Case cases[] = {
        {220.0f, 0, 3, 0.0f},                  // the tonic, A3
        {220.0f * 1.5f * 1.01f, 3, 3, 17.226f},  // a pure fifth, 1 % sharp
        {220.0f * 1.875f, 0, 4, -111.731f},    // 15/8 lies nearer the octave than 5/3
        {110.0f * 5.0f / 4.0f, 2, 2, 0.0f},    // a period down
    };
    for (const Case& k : cases) {
        float hz = 0.0f;
        const Target g = t.TargetForHz(k.hz, a4, &hz);
        EXPECT_EQ(g.degree, k.degree) << k.hz;
        EXPECT_EQ(g.octave, k.octave) << k.hz;
        EXPECT_NEAR(g.cents, k.cents, 0.02f) << k.hz;
        EXPECT_EQ(std::to_string(k.degree), g.name);
    }

    // Without a mapping, degree 0 sits on the key's note in octave 4.
    TuningChoice bp;
    ASSERT_TRUE(LoadScala(Data("bohlen_pierce.scl"), &bp.scale, &error)) << error;
    bp.hasScale = true;
    bp.key = 2;
    Tuning b;
    b.Set(bp);
    const Target d = b.TargetFor(62.0f + 19.01955f);  // D4 plus a tritave
    EXPECT_EQ(d.degree, 0);
    EXPECT_EQ(d.octave, 5);
    EXPECT_NEAR(d.cents, 0.0f, 0.01f);
}

TEST(Tuning, HeaderTextSaysWhatIsNotDefault) {
    struct Case { Temperament t; int key; int transpose; NameStyle names; const char* text; };
    const Case cases[] = {
        {Temperament::Equal, 0, 0, NameStyle::English, ""},
        {Temperament::Equal, 4, 0, NameStyle::Solfege, ""},
        {Temperament::Werckmeister3, 0, 0, NameStyle::English, "Werck. III C"},
        {Temperament::Vallotti, 10, 0, NameStyle::German, "Vallotti B"},
        {Temperament::Equal, 0, -2, NameStyle::English, "in Bb"},
        {Temperament::Young, 7, 5, NameStyle::English, "Young G in +5"},
    };
    for (const Case& c : cases) {
        char text[32];
        Make(c.t, c.key, c.transpose, c.names).HeaderText(text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

}  // namespace
}  // namespace qx
