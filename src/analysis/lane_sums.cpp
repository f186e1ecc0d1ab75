// Fixed-lane float sums of products, written on the compiler's vector types.
#include "analysis/lane_sums.h"

#include <algorithm>
#include <cstring>

#include "base/vector_clones.h"

namespace qx {
namespace {

// The sums run in vector copies (QX_VECTOR_CLONES); the lanes make the
// result the same in every copy.

// The kSumLanes partial sums of one LaneDot in one value: the operators
// work lane by lane, in float, rounding as the scalar operators do; the
// compiler maps them on whatever vector registers the copy has (four of
// SSE2's, two of AVX2's, one of AVX-512's). Read through LanesLoose, any
// kSumLanes consecutive floats are Lanes.
typedef float Lanes __attribute__((vector_size(kSumLanes * sizeof(float))));
typedef float LanesLoose __attribute__((vector_size(kSumLanes * sizeof(float)), aligned(alignof(float)), may_alias));

inline const LanesLoose& Load(const float* p) { return *reinterpret_cast<const LanesLoose*>(p); }

// Products of whole blocks [from, to) (in blocks) added into `l`.
__attribute__((always_inline)) inline void AddBlocks(Lanes& l, const float* a, const float* b, int from, int to) {
    for (int j = from * kSumLanes; j < to * kSumLanes; j += kSumLanes) {
        l += Load(a + j) * Load(b + j);
    }
}

// The double sum of lanes that hold whole numbers, as a tree (exact).
template <class L>
__attribute__((always_inline)) inline double WholeLanes(const L& lanes) {
    double d[kSumLanes / 2];
#pragma GCC unroll 16
    for (int k = 0; k < kSumLanes / 2; ++k) {
        d[k] = static_cast<double>(lanes[k]) + static_cast<double>(lanes[k + kSumLanes / 2]);
    }
#pragma GCC unroll 4
    for (int k = 0; k < kSumLanes / 4; ++k) d[k] += d[k + kSumLanes / 4];
    return (d[0] + d[2]) + (d[1] + d[3]);
}

// Finish for K sums at once, interleaved, so that their chains of
// additions overlap. Of whole numbers (`Whole`), every product and every
// lane is a whole number (a float at or above 2^24 is one, and below it
// the sums are exact), so the double sum of the lanes, far below 2^53, is
// exact in any order: it is taken as a tree, not a chain of sixteen.
template <int K, bool Whole>
__attribute__((always_inline)) inline void FinishTogether(const Lanes* l, const float* const* a, const float* const* b,
                                                          const int* m, double* out) {
    float lanes[K][kSumLanes];
#pragma GCC unroll 4
    for (int i = 0; i < K; ++i) {
        std::memcpy(lanes[i], &l[i], sizeof l[i]);
        for (int j = m[i] - m[i] % kSumLanes; j < m[i]; ++j) lanes[i][0] += a[i][j] * b[i][j];
    }
    if (Whole) {
#pragma GCC unroll 4
        for (int i = 0; i < K; ++i) out[i] = WholeLanes(lanes[i]);
        return;
    }
    double sum[K] = {};
    for (int k = 0; k < kSumLanes; ++k) {
#pragma GCC unroll 4
        for (int i = 0; i < K; ++i) sum[i] += lanes[i][k];
    }
#pragma GCC unroll 4
    for (int i = 0; i < K; ++i) out[i] = sum[i];
}

// What the K sums of Together multiply: any pairs, one stretch against
// several, or several stretches by themselves. Saying which spares the
// loads of a stretch read more than once; the last two take whole numbers.
enum class Shape { kPairs, kOneAgainstMany, kSquares };

// K LaneDots, their shared whole blocks interleaved: K independent chains
// of additions, so each add need not wait for the one before it. The
// loops over the sums are unrolled, so that each stays in its registers.
template <int K, Shape S>
__attribute__((always_inline)) inline void Together(const float* const* a, const float* const* b, const int* m,
                                                    double* out) {
    const float* first[K];
    const float* second[K];
    Lanes l[K];
    int common = m[0] / kSumLanes;
#pragma GCC unroll 4
    for (int i = 0; i < K; ++i) {
        first[i] = S == Shape::kOneAgainstMany ? a[0] : a[i];
        second[i] = S == Shape::kSquares ? a[i] : b[i];
        l[i] = Lanes{};
        common = std::min(common, m[i] / kSumLanes);
    }
    for (int j = 0; j < common * kSumLanes; j += kSumLanes) {
        const Lanes shared = Load(first[0] + j);
#pragma GCC unroll 4
        for (int i = 0; i < K; ++i) {
            if (S == Shape::kSquares) {
                const Lanes v = Load(first[i] + j);
                l[i] += v * v;
            } else {
                l[i] += (S == Shape::kOneAgainstMany ? shared : Lanes(Load(first[i] + j))) * Load(second[i] + j);
            }
        }
    }
#pragma GCC unroll 4
    for (int i = 0; i < K; ++i) AddBlocks(l[i], first[i], second[i], common, m[i] / kSumLanes);
    FinishTogether<K, S != Shape::kPairs>(l, first, second, m, out);
}

template <Shape S>
__attribute__((always_inline)) inline void UpTo4(const float* const* a, const float* const* b, const int* m, int count,
                                                 double* out) {
    switch (count) {
        case 1: Together<1, S>(a, b, m, out); break;
        case 2: Together<2, S>(a, b, m, out); break;
        case 3: Together<3, S>(a, b, m, out); break;
        case 4: Together<4, S>(a, b, m, out); break;
        default: break;
    }
}

}  // namespace

QX_VECTOR_CLONES
double LaneDot(const float* a, const float* b, int m) {
    double out = 0.0;
    Together<1, Shape::kPairs>(&a, &b, &m, &out);
    return out;
}

QX_VECTOR_CLONES
void LaneDots(const float* const* a, const float* const* b, const int* m, int count, double* out) {
    UpTo4<Shape::kPairs>(a, b, m, count, out);
}

QX_VECTOR_CLONES
void LaneDotsOf(const float* a, const float* const* b, const int* m, int count, double* out) {
    UpTo4<Shape::kOneAgainstMany>(&a, b, m, count, out);
}

QX_VECTOR_CLONES
void LaneSquares(const float* const* a, const int* m, int count, double* out) {
    UpTo4<Shape::kSquares>(a, a, m, count, out);
}

QX_VECTOR_CLONES
double LaneSquaresBlocks(const float* x, int n, float (*lanes)[kSumLanes]) {
    Lanes l = {};
    std::memset(lanes[0], 0, sizeof lanes[0]);
    for (int block = 0; block < n / kSumLanes; ++block) {
        AddBlocks(l, x, x, block, block + 1);
        std::memcpy(lanes[block + 1], &l, sizeof l);
    }
    double out = 0.0;
    FinishTogether<1, true>(&l, &x, &x, &n, &out);
    return out;
}

// The lengths of consecutive lags mostly end in one block: there the
// tail of the longer continues the shorter's chain into lane 0, step for
// step, so it goes on from where that one stopped instead of anew.
QX_VECTOR_CLONES
void LaneSquaresPrefixes(const float* x, const int* lens, int count, const float (*lanes)[kSumLanes], double* out) {
    float chain = 0.0f;  // lane 0 of lens[i - 1]
    for (int i = 0; i < count; ++i) {
        const int len = lens[i];
        const int block = len / kSumLanes;
        const bool goesOn = i > 0 && lens[i - 1] <= len && lens[i - 1] / kSumLanes == block;
        float first = goesOn ? chain : lanes[block][0];
        for (int j = goesOn ? lens[i - 1] : block * kSumLanes; j < len; ++j) first += x[j] * x[j];
        chain = first;
        Lanes l;
        std::memcpy(&l, lanes[block], sizeof l);
        l[0] = first;
        out[i] = WholeLanes(l);
    }
}

}  // namespace qx
