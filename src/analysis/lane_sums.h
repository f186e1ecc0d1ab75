// Sums of float products in fixed lanes: one at a time, several together, or every prefix of one.
#pragma once

namespace qx {

// LaneDot(a, b, m): the sum of a[j] * b[j] for j < m, each product rounded
// to float and added (in float) into lane j mod kSumLanes, the last
// m mod kSumLanes products into lane 0 in order, and the lanes then summed
// in double, lane 0 first. The order of every addition is fixed, so the
// bits depend on the operands alone: not on the machine, nor on whether a
// sum runs alone or beside others (LaneDots, LanePrefix).
constexpr int kSumLanes = 16;
double LaneDot(const float* a, const float* b, int m);

// out[i] = LaneDot(a[i], b[i], m[i]) for i < count (1 .. kMaxTogether).
// One sum alone waits on its own additions; several interleaved keep the
// adder busy: four together cost little more than one. Sums of about equal
// length gain most (the stretch they share runs together, the rest alone).
constexpr int kMaxTogether = 4;
void LaneDots(const float* const* a, const float* const* b, const int* m, int count, double* out);

// The forms below take whole numbers of magnitude below 2^17 (samples, or
// sums of a few): every lane then holds a whole number, the lanes' double
// sum is exact whatever the order, and it is taken as a tree instead of a
// chain. The result is LaneDot's all the same.

// LaneDots for one stretch against several (a[i] = a) and for several
// stretches by themselves (b[i] = a[i]): they read a shared stretch once.
void LaneDotsOf(const float* a, const float* const* b, const int* m, int count, double* out);
void LaneSquares(const float* const* a, const int* m, int count, double* out);

// The lanes of LaneDot(x, x, n) after every whole block of kSumLanes
// products, so that LaneDot(x, x, len) for any len <= n then costs the
// products of len mod kSumLanes. Returns LaneDot(x, x, n); `lanes` holds
// n / kSumLanes + 1 rows.
double LaneSquaresBlocks(const float* x, int n, float (*lanes)[kSumLanes]);
// out[i] = LaneDot(x, x, lens[i]) for i < count, from the rows
// LaneSquaresBlocks left.
void LaneSquaresPrefixes(const float* x, const int* lens, int count, const float (*lanes)[kSumLanes], double* out);

// LanePrefix: LaneDot(x, x, len) for every prefix of one stretch of up to
// Capacity whole numbers. Build costs one pass; Sum a few dozen additions.
// The stretch must stay unchanged between them. Storage is part of the
// object.
template <int Capacity>
class LanePrefix {
public:
    // Returns LaneDot(x, x, n), n <= Capacity.
    double Build(const float* x, int n) {
        x_ = x;
        return LaneSquaresBlocks(x, n, lanes_);
    }
    // out[i] = LaneDot(x, x, lens[i]), each 0 .. the n built.
    void Sums(const int* lens, int count, double* out) const { LaneSquaresPrefixes(x_, lens, count, lanes_, out); }
    double Sum(int len) const {
        double out = 0.0;
        Sums(&len, 1, &out);
        return out;
    }

private:
    const float* x_ = nullptr;
    alignas(64) float lanes_[Capacity / kSumLanes + 1][kSumLanes] = {};
};

}  // namespace qx
