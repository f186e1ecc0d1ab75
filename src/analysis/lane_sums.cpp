// Fixed-lane float sums of products, written on the compiler's vector types.
#include "analysis/lane_sums.h"

#include <algorithm>
#include <cstring>

namespace qx {
namespace {

// On x86-64, AVX-512 and AVX2 copies are built beside the baseline one and
// chosen at load time (sanitized builds keep the baseline only: the resolver runs
// before their runtimes). The lanes make the result the same in both; the
// build forbids contracting a product and a sum into one rounding.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define QX_SUM_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define QX_SUM_CLONES
#endif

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

// The products past the last whole block into lane 0, then the lanes in double.
__attribute__((always_inline)) inline double Finish(const Lanes& l, const float* a, const float* b, int m) {
    float lanes[kSumLanes];
    std::memcpy(lanes, &l, sizeof l);
    for (int j = m - m % kSumLanes; j < m; ++j) lanes[0] += a[j] * b[j];
    double sum = 0.0;
    for (int k = 0; k < kSumLanes; ++k) sum += lanes[k];
    return sum;
}

// Finish for K sums at once: their lane-by-lane sums in double, each in
// its own order, interleaved, so that the K chains of additions overlap.
template <int K>
__attribute__((always_inline)) inline void FinishTogether(const Lanes* l, const float* const* a, const float* const* b,
                                                          const int* m, double* out) {
    float lanes[K][kSumLanes];
#pragma GCC unroll 4
    for (int i = 0; i < K; ++i) {
        std::memcpy(lanes[i], &l[i], sizeof l[i]);
        for (int j = m[i] - m[i] % kSumLanes; j < m[i]; ++j) lanes[i][0] += a[i][j] * b[i][j];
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
// loads of a stretch read more than once.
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
    FinishTogether<K>(l, first, second, m, out);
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

QX_SUM_CLONES
double LaneDot(const float* a, const float* b, int m) {
    double out = 0.0;
    Together<1, Shape::kPairs>(&a, &b, &m, &out);
    return out;
}

QX_SUM_CLONES
void LaneDots(const float* const* a, const float* const* b, const int* m, int count, double* out) {
    UpTo4<Shape::kPairs>(a, b, m, count, out);
}

QX_SUM_CLONES
void LaneDotsOf(const float* a, const float* const* b, const int* m, int count, double* out) {
    UpTo4<Shape::kOneAgainstMany>(&a, b, m, count, out);
}

QX_SUM_CLONES
void LaneSquares(const float* const* a, const int* m, int count, double* out) {
    UpTo4<Shape::kSquares>(a, a, m, count, out);
}

QX_SUM_CLONES
double LaneSquaresBlocks(const float* x, int n, float (*lanes)[kSumLanes]) {
    Lanes l = {};
    std::memset(lanes[0], 0, sizeof lanes[0]);
    for (int block = 0; block < n / kSumLanes; ++block) {
        AddBlocks(l, x, x, block, block + 1);
        std::memcpy(lanes[block + 1], &l, sizeof l);
    }
    return Finish(l, x, x, n);
}

double LaneSquaresPrefix(const float* x, int len, const float (*lanes)[kSumLanes]) {
    Lanes l;
    std::memcpy(&l, lanes[len / kSumLanes], sizeof l);
    return Finish(l, x, x, len);
}

void LaneSquaresPrefixes(const float* x, const int* lens, int count, const float (*lanes)[kSumLanes], double* out) {
    for (int done = 0; done < count; done += kMaxTogether) {
        const int k = std::min(count - done, kMaxTogether);
        Lanes l[kMaxTogether];
        const float* from[kMaxTogether] = {x, x, x, x};
        for (int i = 0; i < k; ++i) std::memcpy(&l[i], lanes[lens[done + i] / kSumLanes], sizeof l[i]);
        switch (k) {
            case 1: FinishTogether<1>(l, from, from, lens + done, out + done); break;
            case 2: FinishTogether<2>(l, from, from, lens + done, out + done); break;
            case 3: FinishTogether<3>(l, from, from, lens + done, out + done); break;
            default: FinishTogether<4>(l, from, from, lens + done, out + done); break;
        }
    }
}

}  // namespace qx
