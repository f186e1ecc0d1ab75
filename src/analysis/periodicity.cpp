// Normalised time-domain difference of a window at chosen lags.
#include "analysis/periodicity.h"

#include <algorithm>
#include <cmath>

#include "analysis/lane_sums.h"

namespace qx {
namespace {

// d from the products of two stretches compared: 2 for silence, to rounding.
float Normalised(double cross, double both) {
    if (!(both > 1.0)) return 2.0f;
    return static_cast<float>(1.0 - 2.0 * cross / both);
}

// The parabola through d at three equally spaced lags: where its vertex
// lies, in steps from the middle lag, and d there. Without an upward curve
// the vertex is the middle lag (and, for a dip whose ends equal its middle,
// d there).
struct Vertex {
    bool curved;
    float offset;
    float floor;
};
Vertex ParabolaVertex(float l, float mid, float r) {
    const float curve = l + r - 2.0f * mid;
    const bool curved = curve > 0.0f;
    return {curved, curved ? 0.5f * (l - r) / curve : 0.0f,
            mid - 0.125f * (r - l) * (r - l) / (curved ? curve : 1.0f)};
}

}  // namespace

void Periodicity::Load(const int16_t* samples, int n) {
    samples_ = samples;
    n_ = n < kMaxLen ? n : kMaxLen;
    ready_ = false;
    coarse_ = false;
    if (++window_ == 0) {  // after 2^32 windows: no entry may pass for this one's
        std::fill(known_, known_ + kMaxLen, 0u);
        window_ = 1;
    }
}

void Periodicity::Prepare() const {
    for (int i = 0; i < n_; ++i) x_[i] = static_cast<float>(samples_[i]);
    total_ = energy_.Build(x_, n_);
    ready_ = true;
}

namespace {

// d at `count` (1 .. kMaxTogether) whole lags of the n values x, whose
// energy is `total` and whose first stretches' energies `prefix` holds:
// the products of x against itself `lag` later, and the energies of the
// two stretches compared (all but the last `lag` values, and all but the
// first), summed together for all the lags.
template <class Prefix>
void Differences(const float* x, int n, double total, const Prefix& prefix, const int* lags, int count,
                 float* d) {
    const float* later[kMaxTogether] = {};
    const float* tail[kMaxTogether] = {};
    int overlap[kMaxTogether] = {};
    double cross[kMaxTogether] = {}, last[kMaxTogether] = {};
    for (int i = 0; i < count; ++i) {
        later[i] = x + lags[i];
        overlap[i] = n - lags[i];
        tail[i] = x + overlap[i];
    }
    LaneDotsOf(x, later, overlap, count, cross);
    LaneSquares(tail, lags, count, last);
    double first[kMaxTogether] = {};
    prefix.Sums(lags, count, first);
    for (int i = 0; i < count; ++i) d[i] = Normalised(cross[i], (total - last[i]) + (total - first[i]));
}

}  // namespace

float Periodicity::At(int lag) const {
    if (lag < 1 || n_ - lag < kMinOverlap) return 2.0f;
    if (known_[lag] != window_) Fill(lag, lag);
    return at_[lag];
}

namespace {

// Sums together gain most in groups of equal size: `pending` lags are
// split into as few groups as kMaxTogether allows, evenly.
int GroupSize(int pending) {
    const int groups = (pending + kMaxTogether - 1) / kMaxTogether;
    return groups == 0 ? 0 : (pending + groups - 1) / groups;
}

}  // namespace

void Periodicity::Fill(int first, int last) const {
    first = std::max(first, 1);
    last = std::min(last, n_ - kMinOverlap);
    int pending = 0;
    for (int lag = first; lag <= last; ++lag) pending += known_[lag] == window_ ? 0 : 1;
    if (pending == 0) return;
    if (!ready_) Prepare();
    const int size = GroupSize(pending);
    int lags[kMaxTogether];
    float d[kMaxTogether];
    int count = 0;
    for (int lag = first; lag <= last && pending > 0; ++lag) {
        if (known_[lag] == window_) continue;
        lags[count++] = lag;
        --pending;
        if (count < size && pending > 0) continue;
        Differences(x_, n_, total_, energy_, lags, count, d);
        for (int i = 0; i < count; ++i) {
            at_[lags[i]] = d[i];
            known_[lags[i]] = window_;
        }
        count = 0;
    }
}

namespace {

// The lag in [first, last] whose d (from `at`) is the lowest, when it lies
// inside the range and no end is as low; 0 otherwise. `l`, `mid` and `r`
// receive d before, at and after it.
template <class At>
int Dip(int first, int last, const At& at, float* l, float* mid, float* r) {
    if (last - first < 2) return 0;
    int best = 0;
    float before = at(first);
    float here = at(first + 1);
    float edge = before;  // the lower d at either end
    for (int lag = first + 1; lag < last; ++lag) {
        const float after = at(lag + 1);
        if (here < 2.0f && here <= before && here <= after && (best == 0 || here < *mid)) {
            best = lag;
            *l = before;
            *mid = here;
            *r = after;
        }
        before = here;
        here = after;
    }
    if (here < edge) edge = here;
    if (best == 0 || !(*l < 2.0f) || !(*r < 2.0f) || edge < *mid) return 0;
    return best;
}

}  // namespace

void Periodicity::Decimate() const {
    if (!ready_) Prepare();
    coarseN_ = n_ / kDecimation;
    for (int i = 0; i < coarseN_; ++i) {
        float sum = 0.0f;
        for (int k = 0; k < kDecimation; ++k) sum += x_[kDecimation * i + k];
        y_[i] = sum;
    }
    coarseTotal_ = coarseEnergy_.Build(y_, coarseN_);
    coarse_ = true;
}

void Periodicity::CoarseRange(int first, int last, float* d) const {
    for (int lag = first; lag <= last; ++lag) d[lag - first] = 2.0f;
    const int from = std::max(first, 1);
    const int to = std::min(last, coarseN_ - kMinOverlap / kDecimation);
    if (to < from) return;
    const int size = GroupSize(to - from + 1);
    int lags[kMaxTogether];
    for (int start = from; start <= to; start += size) {
        const int count = std::min(size, to - start + 1);
        for (int i = 0; i < count; ++i) lags[i] = start + i;
        Differences(y_, coarseN_, coarseTotal_, coarseEnergy_, lags, count, d + (start - first));
    }
}

float Periodicity::Deepest(float lo, float hi, float* depth) const {
    *depth = 2.0f;
    int first = static_cast<int>(std::ceil(lo));
    int last = static_cast<int>(std::floor(hi));
    if (first < 1 || last - first < 2) return 0.0f;
    float l = 2.0f, mid = 2.0f, r = 2.0f;
    const auto full = [this](int lag) { return At(lag); };
    if (last - first >= 4 * kDecimation) {
        // The dip found at a quarter of the rate (a quarter of the lags,
        // each a quarter of the products), its floor then at the full rate
        // within one coarse step of it.
        if (!coarse_) Decimate();
        const int cFirst = (first + kDecimation - 1) / kDecimation, cLast = last / kDecimation;
        // Past cFit too few sums are left to compare: d is 2 there.
        const int cFit = std::min(cLast, coarseN_ - kMinOverlap / kDecimation);
        float d[kMaxLen / kDecimation];
        CoarseRange(cFirst, cFit, d);
        const auto coarse = [&d, cFirst, cFit](int lag) { return lag <= cFit ? d[lag - cFirst] : 2.0f; };
        const int c = Dip(cFirst, cLast, coarse, &l, &mid, &r);
        if (c == 0) return 0.0f;
        first = std::max(first, kDecimation * (c - 1));
        last = std::min(last, kDecimation * (c + 1));
    }
    Fill(first, last);
    const int best = Dip(first, last, full, &l, &mid, &r);
    if (best == 0) return 0.0f;
    const Vertex v = ParabolaVertex(l, mid, r);  // within half a sample: mid is the lowest
    *depth = v.floor > 0.0f ? v.floor : 0.0f;
    return static_cast<float>(best) + v.offset;
}

float Periodicity::Difference(float lag, float spread) const {
    const WholeDip dip = DipNear(lag, spread);
    if (dip.lag == 0) return 2.0f;
    if (dip.IsDip()) {
        const Vertex v = ParabolaVertex(dip.left, dip.mid, dip.right);
        if (v.curved) return v.floor > 0.0f ? v.floor : 0.0f;
    }
    return dip.mid;
}

Periodicity::WholeDip Periodicity::DipNear(float lag, float spread) const {
    WholeDip dip;
    if (!(lag > 0.0f)) return dip;
    int reach = static_cast<int>(lag * spread + 0.5f);
    if (reach < 1) reach = 1;
    if (reach > kMaxReach) reach = kMaxReach;
    const int centre = static_cast<int>(lag + 0.5f);
    // d at every whole lag of the range and one beyond each end, for the
    // parabola. (Rich tones make d ripple at the period of their highest
    // partials, so the floor is looked for over the whole range.)
    float d[2 * kMaxReach + 3];
    const int first = centre - reach - 1;
    const int count = 2 * reach + 3;
    Fill(first, first + count - 1);
    for (int i = 0; i < count; ++i) d[i] = At(first + i);
    int best = 0;
    for (int i = 1; i + 1 < count; ++i) {
        if (d[i] < 2.0f && (best == 0 || d[i] < d[best])) best = i;
    }
    if (best == 0) return dip;
    dip.lag = first + best;
    dip.left = d[best - 1];
    dip.mid = d[best];
    dip.right = d[best + 1];
    return dip;
}

float Periodicity::Finest(float lag, float spread) const {
    const WholeDip dip = DipNear(lag, spread);
    if (dip.lag == 0) return 2.0f;
    if (!dip.IsDip()) return dip.mid;
    // The floor lies within half a sample of the lowest whole lag, on the
    // side of its lower neighbour: first where the whole lags' parabola
    // puts it, then where a parabola through d there and a quarter sample
    // either side does.
    const float at = static_cast<float>(dip.lag) +
                     std::clamp(ParabolaVertex(dip.left, dip.mid, dip.right).offset, -0.5f, 0.5f);
    constexpr float kStep = 0.25f;
    const float here = Interpolated(at), before = Interpolated(at - kStep), after = Interpolated(at + kStep);
    float lowest = std::min({dip.mid, here, before, after});
    const Vertex fine = ParabolaVertex(before, here, after);
    if (here < 2.0f && before < 2.0f && after < 2.0f && fine.curved) {
        lowest = std::min(lowest, Interpolated(at + std::clamp(kStep * fine.offset, -kStep, kStep)));
    }
    return lowest;
}

float Periodicity::Interpolated(float lag) const {
    if (!(lag >= 1.0f)) return 2.0f;
    if (!ready_) Prepare();
    const int whole = static_cast<int>(lag);
    const float f = lag - static_cast<float>(whole);
    // x(j + lag) from x[j + whole - 1] .. x[j + whole + 2] (Lagrange).
    const int m = n_ - whole - 2;
    if (m < kMinOverlap) return 2.0f;
    const float c0 = -f * (f - 1.0f) * (f - 2.0f) / 6.0f;
    const float c1 = (f + 1.0f) * (f - 1.0f) * (f - 2.0f) / 2.0f;
    const float c2 = -(f + 1.0f) * f * (f - 2.0f) / 2.0f;
    const float c3 = (f + 1.0f) * f * (f - 1.0f) / 6.0f;
    const float* from = x_ + whole - 1;
    for (int j = 0; j < m; ++j) {
        shifted_[j] = c0 * from[j] + c1 * from[j + 1] + c2 * from[j + 2] + c3 * from[j + 3];
    }
    const float* a[2] = {x_, shifted_};
    const float* b[2] = {shifted_, shifted_};
    const int lengths[2] = {m, m};
    double sums[2];
    LaneDots(a, b, lengths, 2, sums);
    return Normalised(sums[0], energy_.Sum(m) + sums[1]);
}

}  // namespace qx
