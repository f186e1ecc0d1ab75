// The figures of one note from its readings: mean, spread, settling time, vibrato.
#pragma once

namespace qx {

// Reading times are the ends (or centres: only differences count) of the
// analysis windows, in seconds; cents are against one fixed reference (the
// note's target), so that a note that crosses a semitone boundary is still
// one curve.
//
// The readings are the pitch averaged over the analysis window, weighted
// by the window's power: the Gaussian exp(-8 x^2) over 1024 samples at
// 11025 Hz, a spread of 128 samples. A vibrato at rate f therefore reads
// exp(-(2 pi f s)^2 / 2) of its extent (0.92 at 5.5 Hz); the extent given
// is corrected by that factor.
constexpr double kReadingSpreadSeconds = 128.0 / 11025.0;
// Settled: every later reading lies within this many cents of the note's
// settled pitch (its vibrato taken out).
constexpr float kSettleCents = 5.0f;
// A vibrato is looked for between these rates, and counts when it explains
// at least kVibratoShare of the readings' variance about their mean, is at
// least kVibratoMinCents either way, and the readings cover two cycles.
constexpr double kVibratoLowestHz = 3.0;
constexpr double kVibratoHighestHz = 9.0;
constexpr double kVibratoShare = 0.5;
constexpr double kVibratoMinCents = 3.0;
// Centred: the vibrato's centre lies within the in-tune band of the target.
constexpr float kCentredCents = 5.0f;

struct NoteFigures {
    int readings = 0;
    float meanCents = 0.0f;    // of the settled readings (all of them when it never settles)
    float spreadCents = 0.0f;  // their standard deviation, the vibrato taken out
    float settleMs = 0.0f;     // first reading to the settled one; NaN when it never settles
    float vibratoHz = 0.0f;    // NaN without a vibrato
    float vibratoCents = 0.0f; // extent either way; NaN without a vibrato
    bool vibratoCentred = false;
    bool HasVibrato() const { return vibratoHz == vibratoHz; }
};

// The readings come every kReportSeconds (two spectra a frame).
constexpr double kReportSeconds = 512.0 / 11025.0;

// The figures of `count` readings (count >= 1; times increasing). Pure:
// touches nothing but its arguments and the stack; the vibrato search costs
// about 400 x count sines and cosines.
//
// `averaging`: the weight the estimator gives its history when it blends
// every reading with the ones before, as with the Singing preset's wide
// tolerance (0.5): each reading is then half the new candidate and half
// the last reading, which reads a vibrato at rate f as
// (1 - a) / |1 - a exp(-2 pi i f T)| of its extent (0.44 at 5.5 Hz), and
// the extent is corrected by that too. 0: readings are not blended that
// way (the instruments' estimator blends only candidates within 1.5 % of
// the tracked pitch; the vibrato's fit leaves those readings out).
NoteFigures MeasureNote(const double* times, const float* cents, int count, double averaging = 0.0);

}  // namespace qx
