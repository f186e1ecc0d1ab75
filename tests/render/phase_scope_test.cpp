// The phase scope: delay storage, automatic gain and the plotted points.
#include "render/phase_scope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/blit_buf.h"
#include "render/picture_geometry.h"

namespace qx {
namespace {

constexpr int kWidth = kPictureWidth;
constexpr int kHeight = kPictureHeight;
constexpr int kCx = kPictureWidth / 2;
constexpr int kCy = kScopeCentreY;
constexpr int kL = 31;  // 32767 >> 10
constexpr uint16_t kPen = colours::kMagenta;

class PhaseScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        pixels.assign(kWidth * kHeight, 0);
        buf.pixels = pixels.data();
        buf.width = kWidth;
        buf.height = kHeight;
        buf.count = kWidth * kHeight;
        buf.colour = kPen;
        scope.target = &buf;
        scope.Init(kCx, kCy, 10);
    }

    struct Lit { int dx, dy; };
    // Offsets from the centre of every pixel in the pen colour.
    std::vector<Lit> LitPixels() const {
        std::vector<Lit> lit;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pixels[y * kWidth + x] == kPen) lit.push_back({x - kCx, y - kCy});
        return lit;
    }

    std::vector<uint16_t> pixels;
    BlitBuf buf;
    PhaseScope scope;
};

TEST(PhaseScopeDelay, KeepsSixteenBitsOfWholeAndFraction) {
    struct Case { double d; uint16_t whole, frac; };
    const Case cases[] = {
        {25.0625, 25, 4096},
        {static_cast<double>(11025.0f / 440.0f * 0.25f), 6, 17314},  // a detected 440 Hz
        {64.0, 64, 0},
        {0.0, 0, 0},          // a tap without sound output
        {65536.5, 0, 32768},  // the whole part wraps at 16 bits
        {70000.25, 4464, 16384},
        {-3.5, 0, 0},         // no meaning: treated as no delay
    };
    for (const Case& c : cases) {
        PhaseScope s;
        s.SetDelay(c.d);
        EXPECT_EQ(s.delayInt, c.whole) << c.d;
        EXPECT_EQ(s.delayFrac, c.frac) << c.d;
    }
    PhaseScope s;
    s.Init(1, 2, 10);
    EXPECT_EQ(s.delayInt, 64);
}

TEST(PhaseScopeGain, LinearBelowThreePercentLogarithmicAbove) {
    // Radius in pixels of a symmetric frame with the given extremes.
    auto radius = [](int16_t hi, int16_t lo) {
        const int16_t frame[] = {hi, 0, lo};
        return kL * (hi > -lo ? 2.0 * hi : 1.0 - 2.0 * lo) / PhaseScope::AutoScale(frame, 3);
    };
    EXPECT_NEAR(radius(5000, -1000), 17.9, 0.05);    // p = 10000
    EXPECT_NEAR(radius(16384, -16384), 26.2, 0.05);  // p = 32769 from the negative side
    EXPECT_NEAR(radius(32767, -100), 31.0, 0.01);    // p = 65534
    EXPECT_NEAR(radius(983, 0), 6.5, 0.05);          // p = 1966: the knee
    const int16_t quiet[] = {900, -982};             // p = 1965: the floor
    EXPECT_FLOAT_EQ(PhaseScope::AutoScale(quiet, 2), 9362.2861f);
}

TEST(PhaseScopeGain, IsBitExactWithLogarithmsInDouble) {
    // Goldens of p / (0.21f + (1 - 0.21f) * ln(double(p * 0.00050862634f)) /
    // ln(100 / 3.0)) cut to float; single-precision logarithms miss each by
    // one ulp.
    struct Case { int16_t hi; float gain; };
    const Case cases[] = {
        {1029, 0x1.23f066p+13f},   // p = 2058
        {5014, 0x1.0f84ep+14f},    // p = 10028
        {20001, 0x1.5f9f86p+15f},  // p = 40002
        {27502, 0x1.bf6068p+15f},  // p = 55004
    };
    for (const Case& c : cases) {
        const int16_t frame[] = {c.hi, 0};
        EXPECT_EQ(PhaseScope::AutoScale(frame, 2), c.gain) << 2 * c.hi;
    }
}

TEST(PhaseScopeGain, FloorForSilenceAndForSixteenBitWraps) {
    struct Case { std::vector<int16_t> frame; };
    const Case cases[] = {
        {{0, 0, 0, 0}},         // p = 1 - 0
        {{100, -32768}},        // 1 - (-32768) wraps to -32767: p = 1
        {{32767, -32767}},      // 1 - (-32767) wraps to -32768: p = -1
        {{-5}},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PhaseScope::AutoScale(c.frame.data(), static_cast<int>(c.frame.size())), 9362.2861f)
            << c.frame[0];
    }
    EXPECT_FLOAT_EQ(PhaseScope::AutoScale(nullptr, 0), 9362.2861f);
}

TEST_F(PhaseScopeTest, SilentFrameLandsOnTheCentre) {
    const std::vector<int16_t> frame(1024, 0);
    scope.Draw(frame.data(), 1024);
    const std::vector<Lit> lit = LitPixels();
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(lit[0].dx, 0);
    EXPECT_EQ(lit[0].dy, 0);
}

TEST_F(PhaseScopeTest, DelayThatLeavesNoPairDrawsNothing) {
    std::vector<int16_t> frame(1024);
    for (int i = 0; i < 1024; ++i) frame[i] = static_cast<int16_t>(i * 20 - 10000);
    scope.SetDelay(1023.0);
    scope.Draw(frame.data(), 1024);
    EXPECT_TRUE(LitPixels().empty());
    scope.SetDelay(1022.0);
    scope.Draw(frame.data(), 1024);
    EXPECT_EQ(LitPixels().size(), 1u);  // one pair: s[0] against s[1022]
}

TEST_F(PhaseScopeTest, QuarterPeriodDelayDrawsACircle) {
    // 440 Hz at 11025 Hz, at half scale: p = 32768, radius about 26.2.
    std::vector<int16_t> frame(1024);
    for (int i = 0; i < 1024; ++i) frame[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 440 * i / 11025.0));
    scope.SetDelay(11025.0f / 440.0f * 0.25f);
    scope.Draw(frame.data(), 1024);
    int quadrants[4] = {};
    for (const Lit& p : LitPixels()) {
        EXPECT_NEAR(std::hypot(p.dx, p.dy), 26.2, 1.6) << p.dx << "," << p.dy;
        quadrants[(p.dx >= 0) + 2 * (p.dy >= 0)]++;
    }
    for (int q : quadrants) EXPECT_GT(q, 10);
}

TEST_F(PhaseScopeTest, PointsBeyondTheSquareAreHeldOnItsEdge) {
    // -32768 wraps the gain to the floor, so a full-scale frame overshoots.
    std::vector<int16_t> frame(1024);
    for (int i = 0; i < 1024; ++i) frame[i] = static_cast<int16_t>(i % 2 ? -32768 : 30000);
    scope.SetDelay(1.0);
    scope.Draw(frame.data(), 1024);
    const std::vector<Lit> lit = LitPixels();
    ASSERT_EQ(lit.size(), 2u);
    for (const Lit& p : lit) {
        EXPECT_EQ(std::abs(p.dx), kL);
        EXPECT_EQ(p.dy, -p.dx);
    }
}

TEST_F(PhaseScopeTest, DelayedSampleIsInterpolatedAndPlotsDownwards) {
    // Alternating 0 and 4000 (p = 8000) with half a sample of delay: y is
    // always the midpoint 2000, below the centre; x alternates.
    std::vector<int16_t> frame(64);
    for (int i = 0; i < 64; ++i) frame[i] = static_cast<int16_t>(i % 2 ? 4000 : 0);
    scope.SetDelay(0.5);
    scope.Draw(frame.data(), 64);
    const float g = PhaseScope::AutoScale(frame.data(), 64);
    const int yExpected = static_cast<int>(static_cast<float>(2000 * 62) * (1.0f / g));
    const int xExpected = static_cast<int>(static_cast<float>(4000 * 62) * (1.0f / g));
    ASSERT_GT(yExpected, 0);
    const std::vector<Lit> lit = LitPixels();
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0].dx, 0);
    EXPECT_EQ(lit[1].dx, xExpected);
    EXPECT_EQ(lit[0].dy, yExpected);
    EXPECT_EQ(lit[1].dy, yExpected);
}

}  // namespace
}  // namespace qx
