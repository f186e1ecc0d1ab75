// The peaks of one spectrum and the series they call for.
#include "analysis/series_peaks.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace qx {
namespace {

constexpr int kMaxDivisor = 8;          // candidate as high as the 8th harmonic
constexpr float kLowestFundamental = SeriesPeaks::kLowestFundamental;
constexpr float kNoiseCoverage = SeriesPeaks::kNearlyAll;
constexpr int kPairDivisor = 5;         // one telling partial suffices up to the 5th harmonic
constexpr float kExtraShare = 0.3f;     // other harmonics' weight against the candidate's own
constexpr float kCoverage = 0.7f;       // share of all peak weight a lower series must explain
constexpr float kRivalMargin = 1.25f;   // a still lower fundamental must explain this much more
constexpr float kOnPlace = 0.25f;       // a lone telling member within this share of its tolerance ...
constexpr float kAllOfThem = 0.99f;     // ... among peaks the lower series explains this much of
constexpr int kStretchPartials = 4;     // fewest partials for a stretch fit
constexpr float kMinStretch = 2.0e-5f;  // smallest inharmonicity taken as plain
constexpr float kMaxStretch = 1.0e-3f;   // beyond what a string shows in a spectrum
constexpr float kStretchT = 6.0f;       // stretch must stand this many standard errors above 0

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

void SeriesPeaks::List(const float* s, const PeakPicker& picker) {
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
float SeriesPeaks::Explained(float fundamental) const {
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
float SeriesPeaks::Place(float guess, int below) const {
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
float SeriesPeaks::Rebuilt(float candidate, float binWidth) const {
    int strongest = 0;
    for (int i = 1; i < count_; ++i) {
        if (peaks_[i].weight > peaks_[strongest].weight) strongest = i;
    }
    for (int k = 1; k <= kMaxDivisor; ++k) {
        const float guess = peaks_[strongest].bin / static_cast<float>(k);
        if (HzOf(guess, binWidth) < kLowestFundamental) break;
        const float f = Place(guess, 4 * k);
        if (HzOf(f, binWidth) < kLowestFundamental) continue;
        if (std::fabs(f - candidate) <= Tolerance(candidate, candidate)) continue;  // found lacking
        if (Explained(f) >= kNoiseCoverage * totalWeight_) return f;
    }
    return 0.0f;
}

// The fundamental, at or below `candidate` (bins), that the peaks plainly
// call for; `candidate` itself when nothing lower is plain. `own` is the
// weight the candidate explains by itself.
float SeriesPeaks::LowerFundamental(float candidate, float own, float binWidth) const {
    // The other members lie off the candidate's harmonics, so they weigh at
    // most what it leaves unexplained: when that is too little, no lower
    // fundamental can be plain.
    if (totalWeight_ - own < kExtraShare * own) return candidate;
    float best = candidate;
    float bestExtra = 0.0f;
    for (int k = 2; k <= kMaxDivisor; ++k) {
        if (HzOf(candidate / static_cast<float>(k), binWidth) < kLowestFundamental) break;
        const float sub = Place(candidate / static_cast<float>(k), 4 * k);
        if (HzOf(sub, binWidth) < kLowestFundamental) continue;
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
            extraCount >= 2 || (extraCount == 1 && k <= kPairDivisor && extraDeviation < kOnPlace &&
                                extra + shared >= kAllOfThem * totalWeight_);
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
float SeriesPeaks::Carried(float candidate, float before) const {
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
int SeriesPeaks::NearestPartial(float bin, float candidate, float root, float stretch) {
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
float SeriesPeaks::StretchedFirstPartial(float candidate) const {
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

}  // namespace qx
