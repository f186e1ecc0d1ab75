// A new note's first reading, timed from the samples after its onset.
#pragma once

#include <cstdint>

namespace qx {

// OnsetPeriod: where a note began late in a window, the window's spectrum
// gives no reading yet: the window weights its newest samples least, and
// what it holds of the note lies there. The samples after the onset do
// repeat at the note's period, and a few periods of them time it to a few
// cents. The default chain asks for this reading only on a spectrum left
// without one while no note is held; it reads a note some 20 ms after its
// onset instead of a whole step later.
//
// The rule, on the window's newest samples (oldest first):
// - the onset: in blocks of kBlock samples, the span is the newest blocks
//   that hold at least kSpanShare of the mean energy of the newest
//   kBlocksNew, with no two in a row below it; every block before it but the one next to it (which may
//   hold the onset's first samples) holds less than kQuietShare of that
//   (the note is new, not a held note's swell), at least kQuietBefore
//   samples of them; the newest blocks are louder than kMinRms; the span
//   starts at the first sample there that reaches kOnsetLevel of the
//   newest blocks' peak;
// - the span holds kMinSpan .. kMaxSpan samples (a longer one is cut to
//   its newest kMaxSpan);
// - the period: the span smoothed over three samples; the shortest whole
//   lag from kMinLag to half the span at which the difference, normalised
//   by its mean over the shorter lags, dips below the bar at the floor of
//   a parabola through the dip; then the shortest of a half .. a
//   kMaxDivisor-th of that lag whose difference is at most kShorterSlack
//   times the dip's (the normalised difference favours longer lags, so
//   a plucked string's decaying first periods may pass the bar only at
//   two or three of them), so that neither a multiple of the period (which
//   repeats as well) nor a partial's shorter period (which does not) is
//   taken;
// - the partials: where the first kPartials partials of that period hold
//   power only at multiples of 2 or 3 (the rest under kAlienShare of it),
//   the note is that multiple of it, and the period is divided so (a
//   flute's breathy attack repeats best at twice its period).
// FirstReading judges the period against what the spectrum proposed: with
// a proposal, the reading must lie within a quarter tone of it; with none,
// below kAloneBelow Hz, where a few periods span enough samples to tell a
// period from its multiples. The bar kAperiodic is strict: at 0.1 an
// organ's first period (a rank an octave off the note speaking first) and
// reeds' and guitars' high notes were read an octave off; at 0.03 every
// family's octave errors on the development set stayed where they were.
// Cost: one pass over the window's blocks (under 0.1 us); then, only at
// an onset, up to span^2 / 4 multiply-adds: 3.5 us for a 110 Hz note, 8 us
// for a burst of noise that repeats at no lag (BM_OnsetPeriod,
// BM_OnsetPeriodNoiseBurst); nothing allocated. Not thread-safe.
class OnsetPeriod {
public:
    static constexpr int kMaxWindow = 1024;       // samples Read looks at, at most
    static constexpr int kBlock = 32;
    static constexpr int kBlocksNew = 4;
    static constexpr float kSpanShare = 0.1f;     // -10 dB
    static constexpr float kQuietShare = 0.01f;   // -20 dB
    static constexpr int kQuietBefore = 256;
    static constexpr float kMinRms = 30.0f;       // about -61 dBFS
    static constexpr float kOnsetLevel = 0.1f;
    static constexpr int kMinSpan = 160;          // 14.5 ms at 11025 Hz
    static constexpr int kMaxSpan = 512;
    static constexpr int kMinLag = 2;
    static constexpr float kAperiodic = 0.03f;
    static constexpr float kAloneBelow = 1000.0f;  // Hz
    static constexpr float kShorterSlack = 2.0f;
    static constexpr int kMaxDivisor = 6;
    static constexpr int kOwnDivisor = 3;
    static constexpr int kPartials = 6;
    static constexpr float kAlienShare = 0.02f;  // -17 dB

    // The note's first reading (Hz) from the newest samples of `window`
    // (`n` samples at `rate` Hz, oldest first, at most kMaxWindow), judged against the
    // spectrum's `proposal` (Hz, 0 for none); 0 when none is shown.
    float FirstReading(const int16_t* window, int n, float rate, float proposal);

    // The period's frequency (Hz) by the rule above, or 0 when no onset
    // lies in the window or its samples show no period.
    float Read(const int16_t* window, int n, float rate);

    // The span the last Read timed, samples; 0 when it found no onset.
    int Span() const { return span_; }

private:
    struct Dip {
        bool found = false;
        float lag = 0.0f;    // samples
        float floor = 0.0f;  // the difference there
    };
    float Period(const int16_t* x, int span);
    Dip DipAt(int m) const;
    bool OnlyMultiplesOf(int k, float lag, int span);
    float DifferenceAt(float lag, int stretch) const;

    int span_ = 0;
    double blockEnergy_[kMaxWindow / kBlock] = {};  // of the last window, oldest block first
    float diff_[kMaxSpan / 2 + 2] = {};  // the difference per lag of the last span
    float smooth_[kMaxSpan] = {};        // the span, smoothed
    float hann_[kMaxSpan] = {};          // a Hann window over hannSpan_ samples
    int hannSpan_ = 0;
    float partials_[kPartials + 1] = {}; // the power of each partial of partialsLag_
    float partialsLag_ = 0.0f;
};

}  // namespace qx
