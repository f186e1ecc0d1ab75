// Phase tracking of a tone's first partials against reference oscillators at a target pitch.
#pragma once

#include <complex>
#include <cstdint>

#include "analysis/frame_analyzer.h"

namespace qx {

constexpr int kStrobePartials = 4;      // fundamental and the next three partials
// Longest analysis window, samples: five periods of a piano's A0 (27.5 Hz,
// 2005 samples); shorter, the partials of notes below B0 blur into each
// other and no reading holds.
constexpr int kStrobeMaxWindow = 2048;
constexpr int kStrobeHop = 128;         // samples between two phase readings (11.6 ms)

// One partial's reading. `cents` is the partial's own offset from k times
// the target (a stretched partial reads sharp); `level` its amplitude in
// sample units. Only a `valid` partial has a meaningful offset: enough
// phase readings since the last restart and a level that stands out of the
// signal.
struct StrobePartial {
    bool valid = false;
    float level = 0.0f;
    double cents = 0.0;
};

// StrobeTracker: for a target frequency f, every kStrobeHop samples it
// correlates the last L samples (a Blackman-Harris window of about five
// periods of f, 256 to 2048 samples) with reference oscillators at k x f,
// k = 1..4, which gives each partial's phase against its reference. The
// phase advances by 2 pi df per second for a partial df Hz off its
// reference; a least-squares line through the unwrapped phases, with
// older readings forgotten over about half a second, gives df and so the
// offset in cents. When the strongest partial's last four steps disagree
// with its line by over 2 cents (a new note, a turned peg, a gap in the
// samples), the lines start afresh once a whole window has passed, so a
// change settles within about two windows (under 150 ms) while a steady
// tone is read to a few thousandths of a cent after a second. Smaller
// drifts are followed over about half a second. A partial that fades
// below a fiftieth of the signal's RMS drops out until it is back.
//
// Offsets are unambiguous up to sampleRate / (2 hop) Hz (43 Hz) per
// partial, and a partial is seen only within the window's main lobe (about
// four bins) of its reference: the tracker is for the last few cents, the
// estimator finds the note.
//
// Cost: per hop four complex dot products of L samples (about 40 us per
// 1024-sample frame at C2, 15 us at A4, twice C2's at A0), and SetTarget fills the 4 x L
// kernel (sines and cosines: on a change of note, not per block). Nothing is allocated after
// construction. Not thread-safe.
class StrobeTracker {
public:
    explicit StrobeTracker(int sampleRate = kSampleRate);

    // The reference frequency in Hz; <= 0 stops tracking. A change of
    // target restarts the readings (the samples are kept).
    void SetTarget(double hz);
    double Target() const { return targetHz_; }
    // Forgets samples and readings (the next samples do not follow on).
    void Restart();
    // Samples that follow the previous ones without a gap.
    void Feed(const int16_t* samples, int count);

    const StrobePartial& Partial(int k) const { return partials_[k]; }  // k = 0..3
    // The offset of the tone from the target, cents: the valid partials'
    // offsets weighted by their power. False when no partial is valid.
    bool Offset(double* cents) const;

private:
    // An exponentially weighted least-squares line p = a + b t.
    struct Line {
        double s0 = 0, st = 0, stt = 0, sp = 0, stp = 0;
        void Add(double t, double p, double forget);
        void Shift(double dt, double dp);
        bool Slope(double* b) const;
    };

    static constexpr int kShortSpan = 4;  // readings in the short-term slope

    void Reading();
    void Evaluate();
    void RestartLines();
    double CentsOf(double cyclesPerHop, int k) const;

    int sampleRate_;
    double targetHz_ = 0.0;
    int window_ = kStrobeMaxWindow;  // L for the current target
    double forget_ = 1.0;            // per hop
    float ring_[2 * kStrobeMaxWindow] = {};  // each sample twice: any window is contiguous
    int head_ = 0;       // next write position in the first half
    int filled_ = 0;     // samples held, up to kStrobeMaxWindow
    int sinceHop_ = 0;   // samples since the last reading
    int64_t sinceTarget_ = 0;  // samples fed since the target was set: the references' time
    std::complex<float> kernel_[kStrobePartials][kStrobeMaxWindow] = {};  // w[n] e^{-i 2 pi k f n / rate}
    float windowSum_ = 1.0f;
    double refStep_[kStrobePartials] = {};  // reference k's advance per sample, cycles
    double phase_[kStrobePartials] = {};    // each partial's last phase, cycles
    double steps_[kStrobePartials][kShortSpan] = {};  // the last phase steps, cycles per hop
    int stepIndex_ = 0;                     // where the next step goes
    int count_[kStrobePartials] = {};       // readings in each line
    int skip_[kStrobePartials] = {};        // readings still to pass before a line takes them
    Line lines_[kStrobePartials];
    StrobePartial partials_[kStrobePartials];
};

}  // namespace qx
