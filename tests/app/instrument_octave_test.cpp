// `quillorax --analyze` on excerpts of recorded instrument notes that were
// once read in the wrong octave for the whole note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace {

constexpr double kOnset = 1.0;   // s: each excerpt is 1 s of silence, then the note
constexpr double kSteady = 0.15; // s after the onset from which the note is held

struct Reading {
    double time;
    double cents;  // from the note's true frequency
};

std::vector<Reading> Readings(const std::string& tsv, double truth) {
    std::vector<Reading> readings;
    std::stringstream lines(tsv);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        double t = 0.0, f = 0.0;
        fields >> t >> f;
        readings.push_back({t, 1200.0 * std::log2(f / truth)});
    }
    return readings;
}

struct Note {
    const char* file;
    double hz;           // true frequency (Praat's, within a few cents of the key)
    bool firstIsRight;   // the first reading already in the right octave
    double steady = kSteady;  // s after the onset from which it is held
};

// Each once read in the wrong octave from (nearly) its first reading to
// its end by the default analysis: lowered on partials that a strong octave
// put on a lower fundamental's places (bass, guitar, voice), held an octave
// low by the fold after a low first reading (saxophones, flutes), or read
// only with the gain, wrongly (the quiet guitar); the horn at its first
// reading only.
const Note kNotes[] = {
    {"acoustic-bass-d2.flac", 73.4191, true},
    {"steel-guitar-b3.flac", 247.1018, true},
    // Their attacks sound the octave below (for about 0.15 s, and 50 ms):
    // the windows centred just after still repeat at twice the note's
    // period better than at its own, and the fold held the subharmonic
    // until their later halves, which have moved on to the note, are
    // judged alone. The flute is then right from its second spectrum.
    {"tenor-sax-e4.flac", 329.9185, false},
    {"tenor-sax-ds5.flac", 622.7973, false},
    {"flute-gs5.flac", 832.0550, false, 0.06},
    {"nylon-guitar-as4-quiet.flac", 466.0019, true},
    {"flute-ds5.flac", 623.0302, true},
    {"finger-bass-b0.flac", 30.7540, true},
    {"voice-a2.flac", 109.8119, true},
    // Its first reading was its third partial: the samples' difference at
    // the candidate's period, on a slope, had been taken for a perfect repeat.
    {"french-horn-e2.flac", 82.5325, true},
    // Lowered two octaves on peaks that a still lower series explains, though
    // the samples repeat at twice its period about as well as at four times.
    {"french-horn-b1.flac", 61.6440, true},
    // Its first spectrum, with too few peaks to check, was withheld, and
    // the next one's candidate, a twelfth low, went out unchecked.
    {"cello-b4-quiet.flac", 493.2427, true},
    // Read two octaves high in a third of its spectra, on its fourth partial.
    {"piano-d1.flac", 37.8279, true},
    // Candidates just beyond the fold's reach of the held note's octave (a
    // bass string settling after its attack, a choir's vibrato) that the
    // samples repeat at twice the period of, read as that octave.
    {"contrabass-e1.flac", 41.1746, true},
    {"choir-as3.flac", 231.0552, true},
    // Settled notes whose octave partial came to repeat nearly as well as
    // the note (a choir's vowel; a string decaying in noise, whose octave
    // the fold had let go of): read that octave for a spectrum or more.
    {"choir-c3.flac", 129.1651, true},
    {"steel-guitar-e2-noisy.flac", 82.4534, true},
    // Its right first candidate was withheld because the samples repeat
    // better at twice its period, and the first reading came a spectrum
    // later, on the octave below that the attack sounds for a moment.
    {"acoustic-bass-c3.flac", 130.7646, true},
    // Its attack sounds the octave below for a moment, and the first
    // candidate there repeated at its half period within 0.1 of its own.
    {"acoustic-bass-f3.flac", 174.5285, true},
    // Its attack's second spectrum, the note, was withheld for repeating at
    // half its period nearly as well (its 4' rank speaks first), and the
    // third, which goes out unchecked, was that octave.
    {"church-organ-f2.flac", 87.4713, true},
    // Bow noise in its first spectrum completed a series two octaves
    // below, whose quarter period, the note's, repeated only about 0.2
    // worse than the candidate's own.
    {"viola-d4.flac", 293.3862, true},
    // Its odd partials lie about 20 dB down, so the samples repeat at its
    // octave's period nearly as well as at its own, and that let the fold
    // go: read an octave high from 0.15 to 0.5 s.
    {"bassoon-as3.flac", 232.5838, true},
    // Past its first second, a sympathetic partial a twelfth below joined
    // the decaying string's partials into a series on F2, which the picker
    // chose though the samples repeat at the C4's own period nearly as
    // well: read F2 for up to three spectra in a row.
    {"nylon-guitar-c4.flac", 261.6315, true},
    // Its attack sounds the octave below for 0.18 s, and a trace of it stays:
    // the samples repeat at twice the note's period to 0.002, at the period
    // (31.5 samples, half way between two whole lags) to 0.009, which the
    // whole lags' parabola made 0.024, so the fold held F3 to the end.
    {"tenor-sax-f4.flac", 349.4691, false, 0.2},
    // Its octave came within a quarter tone's reach between the note's
    // second and third reports, where only the loose test of an attack
    // asked for the candidate's own period: read A#3 0.39 s in.
    {"choir-as2.flac", 115.0873, true},
};

TEST(InstrumentOctave, HeldNotesAreReadInTheirOwnOctave) {
    qx::ScratchDir dir;
    for (const Note& note : kNotes) {
        SCOPED_TRACE(note.file);
        const std::string path = std::string(QX_TEST_DATA_DIR) + "/instruments/" + note.file;
        const qx::Outcome r = qx::RunBinary(dir, "--analyze " + qx::Quoted(path));
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<Reading> readings = Readings(r.out, note.hz);
        std::vector<double> off;  // |cents| of the held part's readings
        for (const Reading& reading : readings) {
            if (reading.time < kOnset + note.steady) continue;
            off.push_back(std::fabs(reading.cents));
            EXPECT_LT(off.back(), 600.0) << "another octave at " << reading.time << " s";
        }
        ASSERT_GE(off.size(), 8u);  // of the 10 spectra centred in the held part
        std::sort(off.begin(), off.end());
        EXPECT_LT(off[off.size() / 2], 50.0);  // B0's partials blur: single readings stray further
        ASSERT_FALSE(readings.empty());
        if (note.firstIsRight) {
            EXPECT_LT(std::fabs(readings.front().cents), 600.0) << "first reading at " << readings.front().time;
        }
    }
}

// The lowest notes, whose partials lie under four bins apart: the peaks
// alone placed them anywhere up to three semitones sharp (a B0 read
// between 31 and 36 Hz from one spectrum to the next); every held reading
// must now be within a quarter of a semitone.
TEST(InstrumentOctave, LowestNotesAreTimedToAQuarterSemitone) {
    constexpr double kExcerptEnd = 1.6;  // s; later windows run past the cut
    constexpr double kHalfWindow = 0.0465;
    const Note lowest[] = {
        {"acoustic-bass-b0.flac", 30.8668, true},
        {"acoustic-bass-b0-freepats.flac", 31.0069, true},
        {"finger-bass-b0.flac", 30.7540, true},
    };
    qx::ScratchDir dir;
    for (const Note& note : lowest) {
        SCOPED_TRACE(note.file);
        const std::string path = std::string(QX_TEST_DATA_DIR) + "/instruments/" + note.file;
        const qx::Outcome r = qx::RunBinary(dir, "--analyze " + qx::Quoted(path));
        ASSERT_EQ(r.code, 0) << r.err;
        int held = 0;
        for (const Reading& reading : Readings(r.out, note.hz)) {
            if (reading.time < kOnset + kSteady || reading.time + kHalfWindow > kExcerptEnd) continue;
            ++held;
            EXPECT_LT(std::fabs(reading.cents), 25.0) << "at " << reading.time << " s";
        }
        EXPECT_GE(held, 8);
    }
}

// A decaying note in noise drops out for a spectrum or two and returns on
// its second partial, with no new attack: it was read an octave high from
// there to its end. Every reading must stay in the note's octave, and the
// note must still be read after the dropout.
TEST(InstrumentOctave, AFadingNoteKeepsItsOctaveThroughADropout) {
    constexpr double kHz = 623.4196;        // freepats nylon guitar D#5
    constexpr double kAfterDropout = 1.85;  // s
    qx::ScratchDir dir;
    const std::string path = std::string(QX_TEST_DATA_DIR) + "/instruments/nylon-guitar-ds5-noisy.flac";
    const qx::Outcome r = qx::RunBinary(dir, "--analyze " + qx::Quoted(path));
    ASSERT_EQ(r.code, 0) << r.err;
    int after = 0;
    for (const Reading& reading : Readings(r.out, kHz)) {
        if (reading.time < kOnset) continue;
        EXPECT_LT(std::fabs(reading.cents), 600.0) << "another octave at " << reading.time << " s";
        after += reading.time > kAfterDropout;
    }
    EXPECT_GE(after, 1);
}

}  // namespace
