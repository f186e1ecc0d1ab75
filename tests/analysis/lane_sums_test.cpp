// Lane sums: every fast form gives the bits of the literal lane loop.
#include "analysis/lane_sums.h"

#include <gtest/gtest.h>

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

// Samples of a wide range of magnitudes, so that rounding in a different
// order would show.
std::vector<float> Values(int n) {
    std::vector<float> x(static_cast<size_t>(n));
    unsigned seed = 11;
    for (float& v : x) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<float>(static_cast<int>((seed >> 8) & 0xFFFF) - 32768) * ((seed & 3) ? 1.0f : 0.013f);
    }
    return x;
}

TEST(LaneSumsTest, EveryFormMatchesTheLiteralLoop) {
    const std::vector<float> x = Values(700);
    for (int count = 1; count <= kMaxTogether; ++count) {
        for (int m = 0; m <= 70; m += (m < 40 ? 1 : 7)) {
            // Misaligned starts and lengths that differ by a few products,
            // as consecutive lags give them.
            const float* a[kMaxTogether];
            const float* b[kMaxTogether];
            int lengths[kMaxTogether];
            for (int i = 0; i < count; ++i) {
                a[i] = x.data() + 3 * i + 1;
                b[i] = x.data() + 200 + 5 * i;
                lengths[i] = m + (i % 2 == 0 ? 17 * i : -(m < i ? m : i));
            }
            double pairs[kMaxTogether], of[kMaxTogether], squares[kMaxTogether];
            LaneDots(a, b, lengths, count, pairs);
            LaneDotsOf(a[0], b, lengths, count, of);
            LaneSquares(a, lengths, count, squares);
            for (int i = 0; i < count; ++i) {
                const int n = lengths[i];
                EXPECT_TRUE(SameBits(pairs[i], Literal(a[i], b[i], n))) << count << " sums, length " << n;
                EXPECT_TRUE(SameBits(of[i], Literal(a[0], b[i], n))) << count << " sums, length " << n;
                EXPECT_TRUE(SameBits(squares[i], Literal(a[i], a[i], n))) << count << " sums, length " << n;
                if (i == 0) {
                    EXPECT_TRUE(SameBits(LaneDot(a[0], b[0], n), pairs[0])) << n;
                }
            }
        }
    }
}

TEST(LaneSumsTest, EveryPrefixMatchesItsOwnSum) {
    const std::vector<float> x = Values(1000);
    LanePrefix<1024> prefix;
    EXPECT_TRUE(SameBits(prefix.Build(x.data(), 1000), Literal(x.data(), x.data(), 1000)));
    for (int len = 0; len <= 1000; ++len) {
        ASSERT_TRUE(SameBits(prefix.Sum(len), Literal(x.data(), x.data(), len))) << len;
    }
}

}  // namespace
}  // namespace qx
