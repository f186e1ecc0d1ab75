// The octave chain's rules of the peaks: lower-fundamental, rebuilt, carried; and noise.
#include "analysis/octave_chain.h"

namespace qx {
namespace {

// rebuilt: a candidate explaining less than this share of the peak weight
// may be rebuilt.
constexpr float kRebuildShare = 0.6f;
// carried: bins; partials of a fundamental below this (about 32 Hz) lie
// under three bins apart and blur in pairs.
constexpr float kBlurred = 3.0f;
// noise: a note's series holds more of the power than kSliverShare; a
// tone rarely has kNoisePeaks peaks with its series under kNoiseShare of
// the power and its own fundamental explaining under kToneCoverage of
// their weight (a lower one, under nearly all of it).
constexpr float kSliverShare = 0.1f;
constexpr int kNoisePeaks = 5;
constexpr float kNoiseShare = 0.4f;
constexpr float kToneCoverage = 0.7f;

}  // namespace

// lower-fundamental: the candidate is harmonic k of a series whose other
// members (those off its own harmonics) stand plainly in the spectrum: a
// weak fundamental under a strong octave, a reed whose upper odd
// harmonics outweigh the rest.
void OctaveChain::LowerFundamental(Take& t, float binWidth) {
    const float lower = peaks_.LowerFundamental(t.candidate, t.own, binWidth);
    if (lower != t.candidate) Act(t, lower, OctaveRule::kLowerFundamental);
}

// rebuilt: where the candidate explains little more than half of the
// peaks, the highest fundamental under the strongest peak that explains
// nearly all of them. Below about 32 Hz partials blur in pairs, and the
// picker's series can land between harmonics (a 30 Hz note read at 65 Hz)
// and still take half of the weight.
void OctaveChain::Rebuilt(Take& t, float binWidth) {
    if (t.lower != t.candidate || !(t.own < kRebuildShare * peaks_.TotalWeight())) return;
    const float rebuilt = peaks_.Rebuilt(t.candidate, binWidth);
    if (rebuilt > 0.0f) Act(t, rebuilt, OctaveRule::kRebuilt);
}

// carried: the fundamental the last spectrum was lowered to, below
// kBlurred bins, is kept while the candidate is one of its harmonics and a
// member off the candidate's harmonics remains: the members that made the
// case a spectrum ago may now blur too far from their places for a fresh
// case, while a player's real leap upwards leaves none of them.
void OctaveChain::Carried(Take& t, float before) {
    if (t.lower != t.candidate || !(before > 0.0f) || !(before < kBlurred)) return;
    const float carried = peaks_.Carried(t.candidate, before);
    if (carried > 0.0f) Act(t, carried, OctaveRule::kCarried);
}

// noise: the chosen series a sliver of the power; or many peaks, the
// series a small part of the power, and neither it nor a lower
// fundamental explaining nearly all of them.
bool OctaveChain::Noise(const Take& t, const ChainInput& in) const {
    const float power = in.picker->Mean() * static_cast<float>(in.n);
    const float energy = in.pick.energy;
    const bool sliver = energy < kSliverShare * power;
    const bool scattered =
        peaks_.AllPeaks() >= kNoisePeaks && energy < kNoiseShare * power &&
        (t.lower == t.candidate ? t.own < kToneCoverage * peaks_.TotalWeight()
                                : peaks_.Explained(t.lower) < SeriesPeaks::kNearlyAll * peaks_.TotalWeight());
    return sliver || scattered;
}

}  // namespace qx
