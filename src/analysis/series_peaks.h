// The peaks of one spectrum and the harmonic series they call for.
#pragma once

#include "analysis/peak_picker.h"
#include "analysis/pitch_units.h"

namespace qx {

// SeriesPeaks: the lowest kMaxPeaks peaks the picker found, placed to a
// fraction of a bin (log parabola: the window is Gaussian) and weighted by
// amplitude, and what they say about a fundamental: how much of their
// weight its harmonics explain, where their members place it, whether a
// lower series plainly calls for it, whether a blurred low fundamental
// carries on, whether a stiff string's partials are stretched. It measures
// only; the OctaveChain's rules decide. Cost: a few passes over the peaks
// per question; nothing allocated. Fundamentals are in bins throughout.
// Leaves to the caller: List right after the picker ran on the spectrum.
class SeriesPeaks {
public:
    static constexpr int kMaxPeaks = 48;
    // Hz: the picker founds nothing at 30 Hz or below, so no lower
    // fundamental is looked for under this.
    static constexpr float kLowestFundamental = 28.0f;
    // The share of all peak weight a fundamental explains when it explains
    // "nearly all" of them: a lower series' harmonics are dense, and chance
    // fills a looser net.
    static constexpr float kNearlyAll = 0.85f;

    // Lists the peaks the picker recorded on `spectrum`.
    void List(const float* spectrum, const PeakPicker& picker);

    int Count() const { return count_; }
    int AllPeaks() const { return allPeaks_; }  // found by the picker, listed or not
    float TotalWeight() const { return totalWeight_; }

    // The weight of the peaks that lie on harmonics of `fundamental`.
    float Explained(float fundamental) const;
    // `guess` placed on its members below harmonic `below`: weighted least
    // squares through the origin; `guess` when none is a peak.
    float Place(float guess, int below) const;
    // A fundamental near `frequency` (Hz) placed on its first eight harmonics.
    float PlacedOnPeaks(float frequency, float binWidth) const {
        return HzOf(Place(BinOf(frequency, binWidth), 9), binWidth);
    }
    // The fundamental at or below `candidate` that the peaks plainly call
    // for (members off its harmonics, enough of them and of the weight);
    // `candidate` when none. `own` is the weight the candidate explains.
    float LowerFundamental(float candidate, float own, float binWidth) const;
    // The highest fundamental under the strongest peak that explains nearly
    // all of the weight, other than `candidate`; 0 when none.
    float Rebuilt(float candidate, float binWidth) const;
    // `before` (the last spectrum's lowered fundamental) placed here, when
    // the candidate is one of its harmonics and a member off those remains;
    // 0 otherwise.
    float Carried(float candidate, float before) const;
    // The first partial of a series stretched as a stiff string's is (fit
    // of n f1 sqrt((1 + B n^2) / (1 + B))); 0 when the partials are plain.
    float StretchedFirstPartial(float candidate) const;

private:
    struct Peak {
        float bin;     // position, fractional bin
        float weight;  // square root of the five-bin energy: an amplitude
    };

    static int NearestPartial(float bin, float candidate, float root, float stretch);

    Peak peaks_[kMaxPeaks] = {};
    int count_ = 0;      // peaks listed (the lowest kMaxPeaks)
    int allPeaks_ = 0;   // peaks found
    float totalWeight_ = 0.0f;
};

}  // namespace qx
