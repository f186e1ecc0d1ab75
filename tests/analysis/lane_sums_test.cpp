// Lane sums: every fast form gives the bits of the literal lane loop.
#include "analysis/lane_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace qx {
namespace {

// The sum as its contract states it, one product at a time.
double Literal(const float* a, const float* b, int m) {
    float lanes[kSumLanes] = {};
    const int whole = m - m % kSumLanes;
    for (int j = 0; j < whole; ++j) lanes[j % kSumLanes] += a[j] * b[j];
    for (int j = whole; j < m; ++j) lanes[0] += a[j] * b[j];
    double sum = 0.0;
    for (int k = 0; k < kSumLanes; ++k) sum += lanes[k];
    return sum;
}

bool SameBits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

// Values of a wide range of magnitudes, so that rounding in another order
// would show: whole numbers up to 2^17 (the lanes pass 2^24 and round), or
// with a stretch of tiny fractions among them, so that lanes of far
// different sizes meet in the double sum.
std::vector<float> Values(int n, bool whole) {
    std::vector<float> x(static_cast<size_t>(n));
    unsigned seed = 11;
    for (size_t i = 0; i < x.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        const float sample = static_cast<float>(static_cast<int>((seed >> 8) & 0x3FFFF) - 131072);
        const bool small = (seed & 3) == 0;
        if (whole) {
            x[i] = small ? std::floor(sample / 97.0f) : sample;
        } else {
            x[i] = (i / 40) % 2 == 1 ? sample * 1.0e-9f : (small ? sample * 0.013f : sample);
        }
    }
    return x;
}

TEST(LaneSumsTest, EveryFormMatchesTheLiteralLoop) {
    const std::vector<float> any = Values(700, false);
    const std::vector<float> whole = Values(700, true);
    for (int count = 1; count <= kMaxTogether; ++count) {
        for (int m = 0; m <= 70; m += (m < 40 ? 1 : 7)) {
            // Misaligned starts and lengths that differ by a few products,
            // as consecutive lags give them.
            int lengths[kMaxTogether];
            int offsets[kMaxTogether];
            for (int i = 0; i < count; ++i) {
                offsets[i] = 3 * i + 1;
                lengths[i] = m + (i % 2 == 0 ? 17 * i : -(m < i ? m : i));
            }
            for (const std::vector<float>* x : {&any, &whole}) {
                const float* a[kMaxTogether];
                const float* b[kMaxTogether];
                for (int i = 0; i < count; ++i) {
                    a[i] = x->data() + offsets[i];
                    b[i] = x->data() + 200 + 5 * i;
                }
                double pairs[kMaxTogether];
                LaneDots(a, b, lengths, count, pairs);
                for (int i = 0; i < count; ++i) {
                    EXPECT_TRUE(SameBits(pairs[i], Literal(a[i], b[i], lengths[i]))) << count << " " << lengths[i];
                    if (i == 0) {
                        EXPECT_TRUE(SameBits(LaneDot(a[0], b[0], lengths[0]), pairs[0])) << lengths[0];
                    }
                }
                if (x != &whole) continue;
                double of[kMaxTogether], squares[kMaxTogether];
                LaneDotsOf(a[0], b, lengths, count, of);
                LaneSquares(a, lengths, count, squares);
                for (int i = 0; i < count; ++i) {
                    const int n = lengths[i];
                    EXPECT_TRUE(SameBits(of[i], Literal(a[0], b[i], n))) << count << " sums, length " << n;
                    EXPECT_TRUE(SameBits(squares[i], Literal(a[i], a[i], n))) << count << " sums, length " << n;
                }
            }
        }
    }
}

TEST(LaneSumsTest, EveryPrefixMatchesItsOwnSum) {
    const std::vector<float> x = Values(1000, true);
    LanePrefix<1024> prefix;
    EXPECT_TRUE(SameBits(prefix.Build(x.data(), 1000), Literal(x.data(), x.data(), 1000)));
    int lens[kMaxTogether + 1];
    double sums[kMaxTogether + 1];
    for (int len = 0; len + kMaxTogether <= 1000; ++len) {
        for (int i = 0; i <= kMaxTogether; ++i) lens[i] = len + 3 * i % 5;
        prefix.Sums(lens, kMaxTogether + 1, sums);
        for (int i = 0; i <= kMaxTogether; ++i) {
            ASSERT_TRUE(SameBits(sums[i], Literal(x.data(), x.data(), lens[i]))) << lens[i];
        }
    }
}

}  // namespace
}  // namespace qx
