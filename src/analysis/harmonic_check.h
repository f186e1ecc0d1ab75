// A second look at each spectrum's candidate fundamental: sub-harmonics and stretched partials.
#pragma once

#include "analysis/peak_picker.h"
#include "analysis/periodicity.h"

namespace qx {

// HarmonicCheck: reviews the peak picker's candidate against the peaks of
// the spectrum it came from, before the estimator's state machine sees it.
// - A lower fundamental: when the candidate is harmonic k of a series whose
//   other members (the harmonics that are not multiples of k) stand plainly
//   in the spectrum, as with a weak fundamental under a strong octave or a
//   reed whose upper odd harmonics outweigh the rest, the candidate becomes
//   that fundamental. Where the partials lie too close to stand apart
//   (below about 32 Hz), the fundamental the last spectrum was lowered to
//   is kept while the candidate is one of its harmonics and a member off
//   the candidate's harmonics remains.
// - Stretched partials: when the candidate's partials climb faster than
//   whole multiples (stiff strings), the frequency is taken from a fit of
//   n f1 sqrt((1 + B n^2) / (1 + B)) instead of their mean spacing, so it
//   names the first partial rather than a sharp average.
// - No tone: a candidate whose series holds only a sliver of the spectrum's
//   power among many like peaks (noise) is withdrawn.
// - A doubtful onset: the first candidate after a spectrum without one,
//   whose series holds too little of the power to be checked, is withheld
//   (its report comes one spectrum later, from a spectrum that can be, and
//   that spectrum's candidate is still a note's first, which the samples
//   must back).
// - The samples' word on the octave, when the window the spectrum came from
//   is given: a lower fundamental stands only if the samples repeat at its
//   period plainly better than at the candidate's, and where its octave is
//   still a divisor of the candidate and repeats in its own right, that
//   octave stands instead (the samples repeat at every multiple of a
//   period); a candidate that does not repeat at its own period while they
//   repeat at twice it is halved (at four times it and not at twice,
//   quartered); a note's first candidate whose half, third or quarter
//   period repeats nearly as well as its period is withheld, and the
//   candidate that goes out after the last spectrum withheld is taken an
//   octave lower when it is the octave of the candidate withheld and the
//   samples repeat at least as well at that one's period.
// - The lowest notes timed, when the window is given: a fundamental below
//   four bins (43 Hz), whose partials blur, is taken from the period at
//   which the samples repeat best within three semitones of it.
// Otherwise the candidate passes unchanged, bit for bit. Cost: a few passes
// over the peaks the picker found (at most kMaxPeaks, the lowest); nothing
// allocated; with the window, one to three short runs of the time-domain
// difference (Periodicity). Remembers only whether the last spectrum held a
// candidate, what it was lowered to and what it withheld.
// Leaves to the caller: calling it right after the picker ran on `spectrum`
// (it reads the picker's peaks and mean), once per spectrum in time order;
// not thread-safe.
class HarmonicCheck {
public:
    static constexpr int kMaxPeaks = 48;

    // `window`, when given, holds the samples the spectrum was taken from
    // (loaded); a lower fundamental must then also show in them.
    SeriesPick Review(const SeriesPick& pick, const float* spectrum, int n, float binWidth,
                      const PeakPicker& picker, const Periodicity* window = nullptr);

    // A fundamental near `frequency` (Hz) placed on the peaks of the
    // spectrum last reviewed: weighted least squares over its first eight
    // harmonics, as a lowered candidate is placed; `frequency` itself when
    // none of them is a peak.
    float PlacedOnPeaks(float frequency, float binWidth) const {
        return Place(frequency / binWidth, 9) * binWidth;
    }

    // What the last Review did, for tests and measurement.
    enum class Verdict { Kept, Lowered, Stretched, Withdrawn, Withheld, Timed };
    Verdict LastVerdict() const { return verdict_; }
    int PeakCount() const { return count_; }

private:
    struct Peak {
        float bin;     // position, fractional bin
        float weight;  // square root of the five-bin energy: an amplitude
    };

    void ListPeaks(const float* spectrum, const PeakPicker& picker);
    float Explained(float fundamental) const;
    float Place(float guess, int below) const;
    float Rebuilt(float candidate, float binWidth) const;
    float LowerFundamental(float candidate, float own, float binWidth) const;
    float Carried(float candidate, float before) const;
    float StretchedFirstPartial(float candidate) const;
    static float Timed(float f, int n, const Periodicity* window);
    static int NearestPartial(float bin, float candidate, float root, float stretch);

    Peak peaks_[kMaxPeaks] = {};
    int count_ = 0;      // peaks listed (the lowest kMaxPeaks)
    int allPeaks_ = 0;   // peaks found
    float totalWeight_ = 0.0f;
    Verdict verdict_ = Verdict::Kept;
    bool heard_ = false;     // the last spectrum held a candidate
    int doubts_ = 0;         // onset spectra withheld in a row
    bool sparse_ = false;    // the last spectrum was withheld for holding too few peaks
    float lowered_ = 0.0f;   // what the last spectrum was lowered to, bins; 0 if it was not
    float withheld_ = 0.0f;  // the candidate the last spectrum withheld, bins; 0 if it did not
};

}  // namespace qx
