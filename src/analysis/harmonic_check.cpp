// Review of the picker's candidate: lower fundamentals, stretched partials, noise.
#include "analysis/harmonic_check.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qx {
namespace {

constexpr int kMaxDivisor = 8;          // candidate as high as the 8th harmonic
constexpr float kLowestFundamental = 28.0f;  // Hz; the picker founds nothing at 30 Hz or below
constexpr int kPairDivisor = 5;         // one telling partial suffices up to the 5th harmonic
constexpr float kExtraShare = 0.3f;     // other harmonics' weight against the candidate's own
constexpr float kCoverage = 0.7f;       // share of all peak weight a lower series must explain
constexpr float kRivalMargin = 1.25f;   // a still lower fundamental must explain this much more
constexpr int kStretchPartials = 4;     // fewest partials for a stretch fit
constexpr float kMinStretch = 2.0e-5f;  // smallest inharmonicity taken as plain
constexpr float kMaxStretch = 1.0e-3f;   // beyond what a string shows in a spectrum
constexpr float kStretchT = 6.0f;       // stretch must stand this many standard errors above 0
constexpr float kMinShift = 0.5f;       // cents: smaller corrections are not worth a change
constexpr float kSliverShare = 0.1f;    // a note's series holds more of the power than this
constexpr int kNoisePeaks = 5;          // a tone rarely has this many peaks ...
constexpr float kNoiseShare = 0.4f;     // ... with its series this small a part of the power
constexpr float kNoiseCoverage = 0.85f; // ... and a lower one, whose harmonics chance fills more
constexpr float kToneCoverage = 0.7f;   // peak weight a note's own fundamental explains there ...
constexpr float kRebuildShare = 0.6f;   // a candidate explaining less of the peaks may be rebuilt
constexpr float kBlurred = 3.0f;        // bins: partials closer than this blur in pairs
constexpr float kOnsetShare = 0.7f;     // a note's first series holds this share of the power ...
constexpr int kOnsetPeaks = 8;          // ... or the spectrum this many peaks to check it by
constexpr float kLowerGain = 0.5f;      // a lower fundamental repeats at least twice as well
constexpr float kNotPeriodic = 0.5f;    // a candidate repeating worse than this at its period ...
// A first candidate's half (third, quarter) period repeating within this
// of its own: an attack that sounds the octave below (a bass, a bassoon)
// leaves the half period only a little worse, and a bow's noise that
// completes a series two octaves below leaves the note's own period, the
// quarter, within 0.25; a right note's odd partials make it far worse.
constexpr float kOnsetSlack = 0.25f;
constexpr float kOnsetPeriodic = 0.3f;  // a first candidate repeats at least this well at its period
constexpr int kOnsetDivisor = 4;        // ... and not as well at a half, third or quarter of it
constexpr int kOnsetDoubts = 2;         // onset spectra withheld in a row, for any doubt, at most
constexpr float kDoubleGain = 0.6f;     // ... is halved when twice the period does this much better
constexpr float kTimedBelow = 4.0f;     // bins (43 Hz): partials this close blur, so the period is timed ...
constexpr float kTimedReach = 0.2f;     // ... within this share either side of the spectrum's (three semitones) ...
constexpr float kTimedDepth = 0.3f;     // ... when the samples repeat at least this well there
constexpr float kOctaveLow = 1.9434f;   // a quarter tone either side of twice a frequency
constexpr float kOctaveHigh = 2.0586f;

// Distance allowed between a peak and a harmonic of a fundamental of
// `spacing` bins: the peak's own blur plus 0.8 % (vibrato), never more than
// a fifth of the spacing so neighbouring harmonics stay apart.
inline float Tolerance(float bin, float spacing) {
    const float t = 0.4f + 0.008f * bin;
    const float cap = 0.2f * spacing;
    return t < cap ? t : cap;
}

// log2 of a positive normal float to about 1e-4: the exponent from the
// bits, the mantissa's logarithm from a polynomial on [1, 2). The peaks'
// parabolas need no more, and std::log per peak would double the check's cost.
inline float Log2(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const float exponent = static_cast<float>(static_cast<int>((bits >> 23) & 0xFF) - 127);
    bits = (bits & 0x007FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &bits, sizeof m);
    const float t = m - 1.0f;
    // Minimax-style fit of log2(1 + t) on [0, 1).
    const float p = t * (1.4425449f + t * (-0.7181452f + t * (0.4575485f + t * (-0.2779042f + t * (0.1217970f + t * -0.0258411f)))));
    return exponent + p;
}

// The same for the members that make the case for a lower fundamental.
inline float TightTolerance(float bin, float spacing) {
    const float t = 0.4f + 0.003f * bin;
    const float cap = 0.2f * spacing;
    return t < cap ? t : cap;
}

}  // namespace

void HarmonicCheck::ListPeaks(const float* s, const PeakPicker& picker) {
    count_ = 0;
    totalWeight_ = 0.0f;
    allPeaks_ = picker.PeakCount();
    const int recorded = allPeaks_ < kPeakRecords ? allPeaks_ : kPeakRecords;
    for (int k = 0; k < recorded && count_ < kMaxPeaks; ++k) {
        const int i = picker.PeakBin(k);
        const float v = s[i];
        const float energy = ((s[i + 1] + s[i - 1]) + (s[i + 2] + s[i - 2])) + v;
        // The window is Gaussian, so the log power of a lone partial is a
        // parabola: three bins place it without the centre-of-mass bias.
        float offset = 0.0f;
        if (s[i - 1] > 0.0f && s[i + 1] > 0.0f) {
            const float l = Log2(s[i - 1] / v), r = Log2(s[i + 1] / v);  // both below 0
            const float d = l + r;
            if (d < 0.0f) offset = 0.5f * (l - r) / d;
            if (offset > 0.5f) offset = 0.5f;
            if (offset < -0.5f) offset = -0.5f;
        }
        const float w = std::sqrt(energy);
        peaks_[count_++] = Peak{static_cast<float>(i) + offset, w};
        totalWeight_ += w;
    }
}

// The weight of the peaks that lie on harmonics of `fundamental` (bins).
float HarmonicCheck::Explained(float fundamental) const {
    float sum = 0.0f;
    for (int i = 0; i < count_; ++i) {
        const Peak& p = peaks_[i];
        const float h = std::floor(p.bin / fundamental + 0.5f);
        if (h >= 1.0f && std::fabs(p.bin - h * fundamental) <= Tolerance(p.bin, fundamental)) sum += p.weight;
    }
    return sum;
}

// `guess` (bins) placed on its members below harmonic `below`: weighted
// least squares through the origin. The picker's fundamental can be off by
// a few per cent where close partials blur together.
float HarmonicCheck::Place(float guess, int below) const {
    float shw = 0.0f, hhw = 0.0f;
    for (int i = 0; i < count_; ++i) {
        const Peak& p = peaks_[i];
        const float h = std::floor(p.bin / guess + 0.5f);
        if (h < 1.0f || h >= static_cast<float>(below)) continue;
        if (std::fabs(p.bin - h * guess) > Tolerance(p.bin, guess)) continue;
        shw += p.weight * h * p.bin;
        hhw += p.weight * h * h;
    }
    return hhw > 0.0f ? shw / hhw : guess;
}

// When the candidate explains little more than half of the peaks: the
// highest fundamental under the strongest peak that explains nearly all of
// them, in bins; 0 when there is none. Below about 32 Hz the partials lie
// under three bins apart and blur in pairs, so the picker's series can
// land between harmonics (a 30 Hz note read at 65 Hz) and still take half
// of the weight.
float HarmonicCheck::Rebuilt(float candidate, float binWidth) const {
    int strongest = 0;
    for (int i = 1; i < count_; ++i) {
        if (peaks_[i].weight > peaks_[strongest].weight) strongest = i;
    }
    for (int k = 1; k <= kMaxDivisor; ++k) {
        const float guess = peaks_[strongest].bin / static_cast<float>(k);
        if (guess * binWidth < kLowestFundamental) break;
        const float f = Place(guess, 4 * k);
        if (f * binWidth < kLowestFundamental) continue;
        if (std::fabs(f - candidate) <= Tolerance(candidate, candidate)) continue;  // found lacking
        if (Explained(f) >= kNoiseCoverage * totalWeight_) return f;
    }
    return 0.0f;
}

// The fundamental, at or below `candidate` (bins), that the peaks plainly
// call for; `candidate` itself when nothing lower is plain. `own` is the
// weight the candidate explains by itself.
float HarmonicCheck::LowerFundamental(float candidate, float own, float binWidth) const {
    // The other members lie off the candidate's harmonics, so they weigh at
    // most what it leaves unexplained: when that is too little, no lower
    // fundamental can be plain.
    if (totalWeight_ - own < kExtraShare * own) return candidate;
    float best = candidate;
    float bestExtra = 0.0f;
    for (int k = 2; k <= kMaxDivisor; ++k) {
        if (candidate / static_cast<float>(k) * binWidth < kLowestFundamental) break;
        const float sub = Place(candidate / static_cast<float>(k), 4 * k);
        if (sub * binWidth < kLowestFundamental) continue;
        float extra = 0.0f, shared = 0.0f;
        int extraCount = 0;
        float extraDeviation = 0.0f;  // of the last extra member, as a share of its tolerance
        bool lowExtra = false;  // a member below the candidate's 6th harmonic
        for (int i = 0; i < count_; ++i) {
            const Peak& p = peaks_[i];
            const float hf = std::floor(p.bin / sub + 0.5f);
            if (hf < 1.0f || std::fabs(p.bin - hf * sub) > Tolerance(p.bin, sub)) continue;
            const int h = static_cast<int>(hf);
            if (h % k == 0) {
                shared += p.weight;
            } else if (std::fabs(p.bin - hf * sub) <= TightTolerance(p.bin, sub)) {
                // Evidence must sit close: the lower series' harmonics are
                // dense, and chance peaks would fill a looser net.
                extra += p.weight;
                ++extraCount;
                extraDeviation = std::fabs(p.bin - hf * sub) / Tolerance(p.bin, sub);
                if (h < 6 * k) lowExtra = true;
            }
        }
        // Two members the candidate cannot explain; or, among very few
        // peaks that the lower series explains all of, one that sits right
        // on its place (two partials a 5:4 or 7:5 apart come from one note).
        const bool members =
            extraCount >= 2 || (extraCount == 1 && k <= kPairDivisor && extraDeviation < 0.25f &&
                                extra + shared >= 0.99f * totalWeight_);
        const bool plain = members && lowExtra && extra >= kExtraShare * own &&
                           extra + shared >= kCoverage * totalWeight_;
        if (plain && extra > kRivalMargin * bestExtra) {
            best = sub;
            bestExtra = extra;
        }
    }
    return best;
}

// The fundamental the previous spectrum was lowered to (`before`, bins),
// placed in this one, when the candidate is one of its harmonics and the
// spectrum still holds at least one member off the candidate's harmonics
// and little that the lower series leaves unexplained; 0 otherwise. Below
// about 32 Hz the partials lie under three bins apart and blur in pairs,
// so the members that made the case a spectrum ago may now sit too far
// from their places for a fresh case; a player's real leap to a higher
// note leaves none of them.
float HarmonicCheck::Carried(float candidate, float before) const {
    const float k = std::floor(candidate / before + 0.5f);
    if (k < 2.0f || k > static_cast<float>(kMaxDivisor)) return 0.0f;
    if (std::fabs(candidate - k * before) > Tolerance(candidate, before)) return 0.0f;
    const float sub = Place(before, 4 * static_cast<int>(k));
    float explained = 0.0f;
    int extraCount = 0;
    for (int i = 0; i < count_; ++i) {
        const Peak& p = peaks_[i];
        const float h = std::floor(p.bin / sub + 0.5f);
        if (h < 1.0f || std::fabs(p.bin - h * sub) > Tolerance(p.bin, sub)) continue;
        explained += p.weight;
        if (std::fmod(h, k) != 0.0f) ++extraCount;
    }
    return extraCount >= 1 && explained >= kNoiseCoverage * totalWeight_ ? sub : 0.0f;
}

// The partial number whose place under the stretch (first-partial root
// f0 = `root` bins, inharmonicity `stretch`) lies nearest `bin`, starting
// from the whole multiple; 0 when none lies within the tolerance.
int HarmonicCheck::NearestPartial(float bin, float candidate, float root, float stretch) {
    const auto place = [&](int n) {
        // n f0 sqrt(1 + B n^2), the root by its series: B n^2 stays small
        // over the partials a spectrum holds.
        const float x = stretch * static_cast<float>(n) * static_cast<float>(n);
        return static_cast<float>(n) * root * (1.0f + x * (0.5f - 0.125f * x));
    };
    int n = static_cast<int>(std::floor(bin / candidate + 0.5f));
    if (n < 1) return 0;
    for (int step = 0; step < 3; ++step) {
        const float here = std::fabs(bin - place(n));
        if (n > 1 && std::fabs(bin - place(n - 1)) < here) --n;
        else if (std::fabs(bin - place(n + 1)) < here) ++n;
        else break;
    }
    return std::fabs(bin - place(n)) <= Tolerance(bin, candidate) ? n : 0;
}

// The first partial of a stiff string whose partials the peaks show
// plainly stretched, in bins; 0 when they are not.
float HarmonicCheck::StretchedFirstPartial(float candidate) const {
    // Partial n lies at n f0 sqrt(1 + B n^2), so (p_n / n)^2 = f0^2 + f0^2 B n^2:
    // a straight line in n^2, fitted with the peaks' weights. Partials are
    // matched from the bottom up, each predicted from the fit so far.
    float sw = 0.0f, sx = 0.0f, sy = 0.0f, sxx = 0.0f, sxy = 0.0f;
    float a = candidate * candidate, b = 0.0f;
    float root = candidate, stretch = 0.0f;
    int used = 0, last = 0;
    for (int i = 0; i < count_; ++i) {
        const Peak& p = peaks_[i];
        const int n = NearestPartial(p.bin, candidate, root, stretch);
        if (n <= last) continue;  // unmatched, or a second peak on one partial
        last = n;
        const float x = static_cast<float>(n) * static_cast<float>(n);
        const float y = (p.bin * p.bin) / x;
        sw += p.weight;
        sx += p.weight * x;
        sy += p.weight * y;
        sxx += p.weight * x * x;
        sxy += p.weight * x * y;
        if (++used >= 3) {
            const float det = sw * sxx - sx * sx;
            if (det > 0.0f) {
                const float slope = (sw * sxy - sx * sy) / det;
                const float base = (sy - slope * sx) / sw;
                if (base > 0.0f && slope >= 0.0f && slope < kMaxStretch * base) {
                    a = base;
                    b = slope;
                    root = std::sqrt(a);
                    stretch = b / a;
                }
            }
        }
    }
    const float det = sw * sxx - sx * sx;
    if (used < kStretchPartials || !(det > 0.0f)) return 0.0f;
    b = (sw * sxy - sx * sy) / det;
    a = (sy - b * sx) / sw;
    if (!(a > 0.0f) || !(b > 0.0f)) return 0.0f;
    root = std::sqrt(a);
    stretch = b / a;
    if (stretch < kMinStretch || stretch > kMaxStretch) return 0.0f;

    // The slope must stand clear of its standard error (weighted residuals
    // over the same partials).
    float rss = 0.0f;
    last = 0;
    for (int i = 0; i < count_; ++i) {
        const Peak& p = peaks_[i];
        const int n = NearestPartial(p.bin, candidate, root, stretch);
        if (n <= last) continue;
        last = n;
        const float x = static_cast<float>(n) * static_cast<float>(n);
        const float r = (p.bin * p.bin) / x - (a + b * x);
        rss += p.weight * r * r;
    }
    const float variance = rss / sw * static_cast<float>(used) / static_cast<float>(used - 2);
    const float se = std::sqrt(variance * sw / det);
    if (!(b > kStretchT * se)) return 0.0f;
    return std::sqrt(a + b);
}

// A fundamental below kTimedBelow bins (`f`) taken from the period at
// which the samples repeat best within kTimedReach of it. Its partials lie
// under four bins apart, so the peaks place it only to a semitone or two
// (a 31 Hz B0 read anywhere from 31 to 36 Hz), while the period is a few
// hundred samples long and its dip sharp. `f` itself when no window is
// given, f lies higher, or no dip in that range is deep enough.
float HarmonicCheck::Timed(float f, int n, const Periodicity* window) {
    if (!window || !(f < kTimedBelow)) return f;
    const float lag = 2.0f * static_cast<float>(n) / f;
    float depth = 2.0f;
    const float best = window->Deepest(lag / (1.0f + kTimedReach), lag * (1.0f + kTimedReach), &depth);
    if (!(best > 0.0f) || !(depth < kTimedDepth)) return f;
    return 2.0f * static_cast<float>(n) / best;
}

SeriesPick HarmonicCheck::Review(const SeriesPick& pick, const float* spectrum, int n, float binWidth,
                                 const PeakPicker& picker, const Periodicity* window) {
    const int doubts = doubts_;
    doubts_ = 0;
    const bool wasSparse = sparse_;
    sparse_ = false;
    const bool onset = !heard_ || (doubts > 0 && doubts < kOnsetDoubts);
    heard_ = false;  // until a candidate survives
    const float before = lowered_;
    lowered_ = 0.0f;  // until a candidate is lowered
    const float withheld = withheld_;
    withheld_ = 0.0f;  // until a candidate is withheld
    verdict_ = Verdict::Kept;
    if (!(pick.frequency > 0.0f) || !(pick.energy > 0.0f)) return pick;
    ListPeaks(spectrum, picker);

    if (count_ == 0) return pick;
    const float candidate = pick.frequency / binWidth;
    const float own = Explained(candidate);

    float lower = LowerFundamental(candidate, own, binWidth);
    if (lower == candidate && own < kRebuildShare * totalWeight_) {
        const float rebuilt = Rebuilt(candidate, binWidth);
        if (rebuilt > 0.0f) lower = rebuilt;
    }
    if (lower == candidate && before > 0.0f && before < kBlurred) {
        const float carried = Carried(candidate, before);
        if (carried > 0.0f) lower = carried;
    }

    // The samples have the last word on the octave: a tone repeats at its
    // period and its multiples, not at a fraction of it.
    bool doubtfulOnset = false;
    if (window) {
        const float lagC = 2.0f * static_cast<float>(n) / candidate;  // samples per period
        float dC = -1.0f;  // found when first needed
        const auto candidateDifference = [&] {
            if (dC < 0.0f) dC = window->Difference(lagC, Periodicity::kLagSpread);
            return dC;
        };
        if (lower != candidate) {
            // A lower fundamental the peaks call for must repeat plainly
            // better than the candidate; partials of a strong octave that
            // happen to fall on its places do not make it so.
            const float dL = window->Difference(2.0f * static_cast<float>(n) / lower, Periodicity::kLagSpread);
            if (!(dL < kLowerGain * candidateDifference())) {
                lower = candidate;
            } else {
                // The samples repeat at every multiple of a period: when the
                // fundamental is an even divisor of the candidate, its octave
                // (still a divisor) is the period if it repeats in its own
                // right, as a horn's low note does at twice its period.
                const float k = std::floor(candidate / lower + 0.5f);
                if (k >= 4.0f && std::fmod(k, 2.0f) == 0.0f && window->Repeats(static_cast<float>(n) / lower)) {
                    lower *= 2.0f;
                }
            }
        } else if (lagC >= Periodicity::kShortLag && window->At(static_cast<int>(lagC + 0.5f)) > kNotPeriodic &&
                   candidateDifference() > kNotPeriodic) {
            // (The nearest whole lag first: the floor of the dip lies no
            // higher, so a plain tone costs one pass over the samples. The
            // peaks cannot tell these cases: a low string's fundamental and
            // odd partials may stand below the picker's threshold.)
            // A candidate that does not repeat at its own period while the
            // samples repeat at twice it is the octave of a fundamental the
            // peaks hide (a low string whose first partials stand apart);
            // one that repeats at neither while they repeat plainly better
            // at four times it is that fundamental's fourth partial (a stiff
            // bass string whose fourth partial outweighs the rest, so far
            // from whole multiples that the peaks make no case for it).
            const float dD = window->Difference(2.0f * lagC, Periodicity::kLagSpread);
            if (dD < kDoubleGain * dC) {
                lower = 0.5f * candidate;
            } else if (0.25f * candidate * binWidth >= kLowestFundamental) {
                const float dQ = window->Difference(4.0f * lagC, Periodicity::kLagSpread);
                if (dQ < kDoubleGain * dC && dQ < kDoubleGain * dD) lower = 0.25f * candidate;
            }
        }
        // A note's first reading is the one a player judges the octave by,
        // and its window is half empty. Its candidate is withheld (for at
        // most kOnsetDoubts spectra) unless the samples back it: they
        // repeat well at its period and not nearly as well at a half, third
        // or quarter of it (the attack of a string or a reed often lifts a
        // partial below the note). Whether twice the period repeats better
        // is no guide here: at an attack both differences lie near zero,
        // and right notes (a plucked string's high notes) often repeat
        // better at twice their period.
        if (onset) {
            const float lagF = 2.0f * static_cast<float>(n) / lower;
            const float dF = lower == candidate ? candidateDifference() : window->Difference(lagF, Periodicity::kLagSpread);
            doubtfulOnset = dF > kOnsetPeriodic;
            for (int k = 2; k <= kOnsetDivisor && !doubtfulOnset; ++k) {
                const float part = lagF / static_cast<float>(k);
                if (part < Periodicity::kShortLag) break;
                doubtfulOnset = window->Difference(part, Periodicity::kLagSpread) < dF + kOnsetSlack;
            }
        } else if (doubts >= kOnsetDoubts && withheld > 0.0f) {
            // The candidate after the last spectrum withheld goes out
            // unchecked. Where it is the octave of the candidate withheld,
            // and the samples repeat at that one's period at least as well
            // as at half of it, the attack lifted the note's octave (an
            // organ pipe's higher rank speaking first, a bass string's second
            // partial) and the candidate withheld was the note.
            const float ratio = lower / withheld;
            const float lagW = 2.0f * static_cast<float>(n) / withheld;
            if (ratio > kOctaveLow && ratio < kOctaveHigh) {
                const float dW = window->Difference(lagW, Periodicity::kLagSpread);
                if (dW < kOnsetPeriodic && !(window->Difference(0.5f * lagW, Periodicity::kLagSpread) < dW)) {
                    lower = withheld;
                }
            }
        }
    }

    // Noise: the chosen series a sliver of the power; or many peaks, the
    // series a small part of the power, and neither it nor a lower
    // fundamental explaining nearly all of them.
    const float power = picker.Mean() * static_cast<float>(n);
    const bool sliver = pick.energy < kSliverShare * power;
    const bool scattered = allPeaks_ >= kNoisePeaks && pick.energy < kNoiseShare * power &&
                           (lower == candidate ? own < kToneCoverage * totalWeight_
                                               : Explained(lower) < kNoiseCoverage * totalWeight_);
    if (sliver || scattered) {
        verdict_ = Verdict::Withdrawn;
        return SeriesPick{0.0f, 0.0f};
    }
    heard_ = true;

    // The first spectrum of a note after silence sees it through a half
    // empty window: its partials are blurred and the weaker ones (a faint
    // fundamental, the harmonics between two formants) are not yet above
    // the picker's threshold. With only a few peaks nothing above could be
    // checked, and when the chosen series also holds much less than the
    // spectrum's power, the rest is unresolved and the candidate doubtful:
    // it is withheld, which costs one spectrum (46 ms) of a report that is
    // often an octave wrong. Only once: the next spectrum is not withheld
    // for few peaks again, but the note's first reading comes from it, so
    // the samples must back it as they back any first candidate.
    const bool sparse = onset && !wasSparse && count_ < kOnsetPeaks && pick.energy < kOnsetShare * power;
    if (doubtfulOnset || sparse) {
        doubts_ = doubts + 1;
        withheld_ = lower;
        sparse_ = sparse && !doubtfulOnset;
        verdict_ = Verdict::Withheld;
        return SeriesPick{0.0f, 0.0f};
    }
    if (lower != candidate) {
        lowered_ = lower;
        verdict_ = Verdict::Lowered;
        return SeriesPick{Timed(lower, n, window) * binWidth, pick.energy};
    }
    if (candidate < kTimedBelow && window) {
        const float timed = Timed(candidate, n, window);
        if (timed != candidate) {
            verdict_ = Verdict::Timed;
            return SeriesPick{timed * binWidth, pick.energy};
        }
    }

    const float first = StretchedFirstPartial(candidate);
    if (first > 0.0f) {
        const float cents = 1200.0f * std::log2(candidate / first);
        if (std::fabs(cents) > kMinShift) {
            verdict_ = Verdict::Stretched;
            return SeriesPick{first * binWidth, pick.energy};
        }
    }
    return pick;
}

}  // namespace qx
