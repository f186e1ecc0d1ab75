// Dual fixed-point FFT: naive DFT agreement, truncation rules and edge cases.
#include "analysis/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace qx {
namespace {

constexpr double kScale = 1.4901161415892264e-8;  // 1 / (2^26 - 1), as the analyzer uses

class Fft : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildTables(); }
};

// The power the transform should give, from a double-precision DFT of the
// same windowed integers: |(1/N) sum x[n] e^(-2 pi i n k / N)|^2 / 2^32.
std::vector<double> NaivePower(int m, const std::vector<int16_t>& frame) {
    const int n = 1 << m;
    GaussWindow window;
    std::vector<int32_t> x(static_cast<size_t>(n));
    ApplyWindow(m, 2, frame.data(), window, x.data());
    std::vector<double> power(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum = 0.0;
        for (int i = 0; i < n; ++i) {
            sum += static_cast<double>(x[static_cast<size_t>(i)]) *
                   std::polar(1.0, -2.0 * M_PI * i * k / n);
        }
        power[static_cast<size_t>(k)] = std::norm(sum / static_cast<double>(n)) / 4294967296.0;
    }
    return power;
}

std::vector<int16_t> Sine(int n, double hz, double amplitude, double phase = 0.0) {
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        s[static_cast<size_t>(i)] = static_cast<int16_t>(
            std::lrint(amplitude * std::sin(2.0 * M_PI * hz * i / 11025.0 + phase)));
    }
    return s;
}

std::vector<int16_t> Noise(int n, unsigned seed, int amplitude) {
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (auto& v : s) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<int16_t>(static_cast<int>((seed >> 8) % (2u * amplitude + 1u)) - amplitude);
    }
    return s;
}

// The transform as a literal loop: bit reversal counting from 1, then for
// each stage the twiddle accumulator, j outer and groups inner, with the
// shared FracMul. The product reorders this work; the bits must not change.
void LiteralFft(int m, int32_t* re, int32_t* im) {
    const int n = 1 << m;
    int j = 1;
    for (int i = 1; i < n; ++i) {
        if (i < j) {
            std::swap(re[i - 1], re[j - 1]);
            std::swap(im[i - 1], im[j - 1]);
        }
        int k = n / 2;
        while (k < j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    for (int s = 1; s <= m; ++s) {
        const int b = 1 << s, h = b / 2;
        const int32_t c = -(1 << 29) / h;
        uint32_t d = 0;
        int32_t e = 2147483647, f = 0;
        for (int jj = 1; jj <= h; ++jj) {
            for (int g = jj; g <= n; g += b) {
                const int lo = g - 1, up = g - 1 + h;
                const int32_t tr = FracMul(re[up], e) - FracMul(im[up], f);
                const int32_t ti = FracMul(im[up], e) + FracMul(re[up], f);
                re[up] = (re[lo] >> 1) - tr;
                im[up] = (im[lo] >> 1) - ti;
                re[lo] = (re[lo] >> 1) + tr;
                im[lo] = (im[lo] >> 1) + ti;
            }
            d = (d + static_cast<uint32_t>(c)) & 0x3FFFFFFFu;
            e = PhaseCos(d);
            f = PhaseSin(d);
        }
    }
}

// A window that is not the Gaussian: exercises the per-sample Value call.
class RampWindow final : public WindowFunction {
public:
    int Value(int index, int log2Size) const override { return 70000 - index * (1 << (10 - log2Size)); }
};

TEST_F(Fft, BitForBitLikeTheLiteralLoops) {
    for (int m = 1; m <= 10; ++m) {
        const int n = 1 << m;
        for (unsigned seed : {1u, 2u, 3u}) {
            std::vector<int16_t> a = Noise(n, seed, seed == 3 ? 32767 : 20000);
            std::vector<int16_t> b = Noise(n, seed + 10, 32767);
            if (seed == 3) a[0] = -32768;
            const GaussWindow gauss;
            const RampWindow ramp;
            for (const WindowFunction* window : {static_cast<const WindowFunction*>(&gauss),
                                                 static_cast<const WindowFunction*>(&ramp)}) {
                std::vector<int32_t> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    const int w = static_cast<int16_t>(window->Value(i, m));
                    re[static_cast<size_t>(i)] = a[static_cast<size_t>(i)] * w / 2;
                    im[static_cast<size_t>(i)] = b[static_cast<size_t>(i)] * w / 2;
                }
                std::vector<int32_t> first(static_cast<size_t>(n)), second(static_cast<size_t>(n));
                ApplyWindow(m, 2, a.data(), *window, first.data());
                ApplyWindow(m, 2, b.data(), *window, second.data());
                ASSERT_EQ(first, re) << m;
                ASSERT_EQ(second, im) << m;
                std::vector<int32_t> thirds(static_cast<size_t>(n));
                ApplyWindow(m, 3, a.data(), *window, thirds.data());
                for (int i = 0; i < n; ++i) {
                    const int w = static_cast<int16_t>(window->Value(i, m));
                    ASSERT_EQ(thirds[static_cast<size_t>(i)], a[static_cast<size_t>(i)] * w / 3);
                }
                LiteralFft(m, re.data(), im.data());
                FftInPlace(m, first.data(), second.data());
                ASSERT_EQ(first, re) << "m=" << m << " seed=" << seed;
                ASSERT_EQ(second, im) << "m=" << m << " seed=" << seed;
                for (int k = 1; k < n / 2; ++k) {
                    const size_t kk = static_cast<size_t>(k), q = static_cast<size_t>(n - k);
                    const int32_t pa = FracMul((re[kk] + re[q]) / 2, (re[kk] + re[q]) / 2) +
                                       FracMul((im[kk] - im[q]) / 2, (im[kk] - im[q]) / 2);
                    const int32_t pb = FracMul((im[kk] + im[q]) / 2, (im[kk] + im[q]) / 2) +
                                       FracMul((re[q] - re[kk]) / 2, (re[q] - re[kk]) / 2);
                    re[kk] = re[q] = pa;
                    im[kk] = im[q] = pb;
                }
                re[0] = im[0] = 0;
                SeparatePower(m, first.data(), second.data());
                ASSERT_EQ(first, re) << "m=" << m << " seed=" << seed;
                ASSERT_EQ(second, im) << "m=" << m << " seed=" << seed;
            }
        }
    }
}

// Both signals of one call against the naive DFT, for several sizes and
// signals (sines, noise, full scale of either sign).
TEST_F(Fft, MatchesANaiveDft) {
    struct Case { int m; std::vector<int16_t> a, b; };
    std::vector<Case> cases;
    for (int m : {2, 4, 7, 10}) {
        const int n = 1 << m;
        cases.push_back({m, Sine(n, 440.0, 8000.0), Noise(n, 7u, 20000)});
        cases.push_back({m, Noise(n, 99u, 32767), Sine(n, 97.3, 30000.0, 1.0)});
        cases.push_back({m, std::vector<int16_t>(static_cast<size_t>(n), 32767),
                         std::vector<int16_t>(static_cast<size_t>(n), -32768)});
    }
    GaussWindow window;
    for (const Case& c : cases) {
        const int n = 1 << c.m;
        std::vector<int32_t> first(static_cast<size_t>(n)), second(static_cast<size_t>(n));
        ASSERT_EQ(DualSpectrum(c.m, 2, c.a.data(), c.b.data(), window, first.data(), second.data()), 0);
        const std::vector<double> pa = NaivePower(c.m, c.a), pb = NaivePower(c.m, c.b);
        double peak = 1.0;
        for (int k = 1; k < n / 2; ++k) peak = std::max({peak, pa[k], pb[k]});
        for (int k = 1; k < n / 2; ++k) {
            // A few units of the last stage's truncation, relative to the peak.
            const double tolerance = 4.0 + 2e-4 * std::sqrt(peak * std::max(pa[k], pb[k]) + 1.0);
            EXPECT_NEAR(first[static_cast<size_t>(k)], pa[k], tolerance) << "m=" << c.m << " k=" << k;
            EXPECT_NEAR(second[static_cast<size_t>(k)], pb[k], tolerance) << "m=" << c.m << " k=" << k;
            EXPECT_EQ(first[static_cast<size_t>(k)], first[static_cast<size_t>(n - k)]);
            EXPECT_EQ(second[static_cast<size_t>(k)], second[static_cast<size_t>(n - k)]);
        }
        EXPECT_EQ(first[0], 0);
        EXPECT_EQ(second[0], 0);
    }
}

TEST_F(Fft, SilenceGivesZeroEverywhere) {
    std::vector<int16_t> silence(1024, 0);
    std::vector<int32_t> first(1024, 77), second(1024, 77);
    DualSpectrum(10, 2, silence.data(), silence.data(), GaussWindow(), first.data(), second.data());
    for (int k = 0; k < 1024; ++k) {
        ASSERT_EQ(first[static_cast<size_t>(k)], 0) << k;
        ASSERT_EQ(second[static_cast<size_t>(k)], 0) << k;
    }
}

TEST_F(Fft, ConstantFrameLeaksOnlyIntoTheFirstTwoBins) {
    std::vector<int16_t> dc(1024, 1000), silence(1024, 0);
    std::vector<int32_t> first(1024), second(1024);
    DualSpectrum(10, 2, dc.data(), silence.data(), GaussWindow(), first.data(), second.data());
    EXPECT_EQ(first[0], 0);
    EXPECT_NEAR(first[1] * kScale, 5.4e-5, 0.05e-5);
    EXPECT_NEAR(first[2] * kScale, 1.2e-6, 0.05e-6);
    for (int k = 3; k < 512; ++k) EXPECT_EQ(first[static_cast<size_t>(k)], 0) << k;
}

TEST_F(Fft, SineAt440PeaksAtBin41) {
    const std::vector<int16_t> sine = Sine(1024, 440.0, 8000.0);
    const std::vector<int16_t> silence(1024, 0);
    std::vector<int32_t> first(1024), second(1024);
    DualSpectrum(10, 2, sine.data(), silence.data(), GaussWindow(), first.data(), second.data());
    int best = 1;
    for (int k = 1; k < 512; ++k) {
        if (first[static_cast<size_t>(k)] > first[static_cast<size_t>(best)]) best = k;
        EXPECT_LE(second[static_cast<size_t>(k)], 2) << k;
    }
    EXPECT_EQ(best, 41);
    EXPECT_NEAR(first[41] * kScale, 0.00284, 0.00002);
}

// Hand-worked values where a shift and a division would differ.
TEST_F(Fft, TruncatesAsDivisionsAndShiftsAsWritten) {
    // Window, 4 points (weights 600, 12054, 32767, 12054): -3 * 32767 / 2
    // is -49150 (a shift would give -49151).
    const int16_t frame[4] = {-1, 1, -3, -3};
    int32_t windowed[4];
    ApplyWindow(2, 2, frame, GaussWindow(), windowed);
    EXPECT_EQ(windowed[0], -300);
    EXPECT_EQ(windowed[1], 6027);
    EXPECT_EQ(windowed[2], -49150);
    EXPECT_EQ(windowed[3], -18081);

    // Butterfly: the lower operand is shifted (-3 >> 1 == -2), the upper one
    // goes through FracMul with the Q31 unit twiddle (5 -> 2).
    int32_t re[2] = {-3, 5}, im[2] = {0, 0};
    FftInPlace(1, re, im);
    EXPECT_EQ(re[0], 0);
    EXPECT_EQ(re[1], -4);

    // Separation halves by division: (-13107199 + 0) / 2 = -6553599, whose
    // FracMul square is 9998 (a shift would give -6553600 and 10000).
    int32_t sr[4] = {11, -13107199, 5, 0}, si[4] = {13, 0, 7, 0};
    SeparatePower(2, sr, si);
    EXPECT_EQ(sr[1], 9998);
    EXPECT_EQ(sr[3], 9998);
    EXPECT_EQ(si[1], 9998);
    EXPECT_EQ(si[3], 9998);
    EXPECT_EQ(sr[0], 0);
    EXPECT_EQ(si[0], 0);
    EXPECT_EQ(sr[2], 5);  // index N/2 is left as the transform gave it
    EXPECT_EQ(si[2], 7);
}

// An impulse at position p of 16 comes out with the phase of p: this pins
// the bit-reversal permutation (0, 8, 4, 12, 2, ...).
TEST_F(Fft, ImpulsesLandWithTheirOwnPhase) {
    for (int p = 0; p < 16; ++p) {
        int32_t re[16] = {}, im[16] = {};
        re[p] = 1 << 24;
        FftInPlace(4, re, im);
        for (int k = 0; k < 16; ++k) {
            const std::complex<double> expected = std::polar((1 << 24) / 16.0, -2.0 * M_PI * p * k / 16.0);
            EXPECT_NEAR(re[k], expected.real(), 8.0) << p << "," << k;
            EXPECT_NEAR(im[k], expected.imag(), 8.0) << p << "," << k;
        }
    }
}

}  // namespace
}  // namespace qx
