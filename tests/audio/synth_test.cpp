// The synthesizer: tone set-up, envelope, mix, stealing and clipping.
#include "audio/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fixed/fixed_point.h"

namespace qx {
namespace {

constexpr int kRate = 22050;

class SynthTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildTables(); }
    void SetUp() override { synth.Init(kRate); }

    // Renders `count` samples and returns them.
    std::vector<int16_t> Render(int count) {
        std::vector<int16_t> out(static_cast<size_t>(count));
        synth.Render(out.data(), count);
        return out;
    }

    Synth synth;
};

TEST(TimbreTable, NearestKeyWithTiesGoingUp) {
    struct Case { int timbre; int key; };
    const Case cases[] = {
        {26, 26}, {27, 27}, {28, 27}, {29, 30}, {1, 2}, {0, 0}, {-5, 0},
        {11, 10}, {15, 19}, {14, 10}, {120, 118}, {123, 127}, {122, 118}, {127, 127},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimbreTable[TimbreRowIndex(static_cast<int8_t>(c.timbre))].key, c.key) << c.timbre;
    }
}

TEST(TimbreTable, IsSortedByKey) {
    for (int i = 1; i < kTimbreRows; ++i) EXPECT_LT(TimbreTable[i - 1].key, TimbreTable[i].key);
}

TEST_F(SynthTest, StartSetsRatesDurationAndStepForTimbre27) {
    SynthVoice v;
    EXPECT_EQ(v.Start(27, 120, 440.0f, 5000, kRate), 1);
    EXPECT_EQ(v.amplitude, 24576);
    EXPECT_EQ(v.durationSamples, 110189);
    EXPECT_EQ(v.attackSamples, 2154);
    EXPECT_EQ(v.attackStep, 124621);
    EXPECT_EQ(v.decayRate, 4);
    EXPECT_EQ(v.releaseRate, 243);
    EXPECT_EQ(v.phaseStep, 21426140);
}

TEST_F(SynthTest, VolumeCodeIsMantissaAndExponent) {
    struct Case { int volume; int amplitude; };
    const Case cases[] = {{0, 128}, {15, 248}, {16, 256}, {112, 16384}, {120, 24576}, {127, 31744}, {-1, 31744}};
    for (const Case& c : cases) {
        SynthVoice v;
        v.Start(27, static_cast<int8_t>(c.volume), 440.0f, 100, kRate);
        EXPECT_EQ(v.amplitude, c.amplitude) << c.volume;
    }
}

TEST_F(SynthTest, PartialWeightsFollowTheLoudspeakerBand) {
    struct Case { int timbre; float hz; int16_t w[5]; };
    const Case cases[] = {
        {27, 440.0f, {9362, 11702, 7021, 3510, 1170}},   // all in the flat band
        {27, 110.0f, {19, 13484, 11558, 5779, 1926}},    // 110 Hz: 1; 220 Hz: 10 * 70
        {27, 55.0f, {81, 81, 7335, 17117, 8150}},        // low ramp for partials 3 .. 5
        {27, 151.0f, {130, 16318, 9790, 4895, 1631}},    // just above 150 Hz
        {27, 1000.0f, {10913, 13641, 8184, 13, 13}},     // 4 and 5 kHz: outside
        {26, 88.9f, {15, 4133, 12718, 9539, 6359}},      // the frequency is truncated
        {74, 3001.0f, {32636, 32, 32, 32, 32}},          // high ramp
        {74, 3999.0f, {6553, 6553, 6553, 6553, 6553}},
        {78, 100.0f, {65, 32701, 0, 0, 0}},              // zero weight in the band stays 0
        {10, 1400.0f, {5447, 27237, 27, 27, 27}},
    };
    for (const Case& c : cases) {
        SynthVoice v;
        v.Start(static_cast<int8_t>(c.timbre), 120, c.hz, 100, kRate);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(v.weights[k], c.w[k]) << "timbre " << c.timbre << " at " << c.hz << " Hz, partial " << k + 1;
        }
    }
}

TEST_F(SynthTest, ReleaseOfOneFitsAndEndsTheToneAtOnce) {
    // Key 127: release 1 gives 60869, beyond 16 bits. The envelope must fall
    // (not grow) and the tone stop within a few decay steps of the duration.
    SynthVoice& v = synth.voices[0];
    synth.StartTone(127, 127, 440.0f, 20);
    EXPECT_EQ(v.releaseRate, 60869);
    const int duration = v.durationSamples;
    std::vector<int16_t> out = Render(duration + 64);
    EXPECT_EQ(v.sounding, 0);
    EXPECT_LT(v.counter, duration + 32);
    EXPECT_EQ(synth.idle, 0);
    Render(1);
    EXPECT_EQ(synth.idle, 1);
}

TEST_F(SynthTest, HoldAndReleaseDecayAtTheirTimeConstants) {
    // Timbre 27: hold 15000 (2.93 s), release 250 (48.8 ms), applied every
    // fourth sample as envelope * (1 - rate / 65536).
    SynthVoice& v = synth.voices[0];
    synth.StartTone(27, 120, 440.0f, 2000);
    Render(4000);  // past the attack (2154 samples)
    const double e0 = v.envelope;
    Render(kRate);
    EXPECT_NEAR(v.envelope / e0, std::exp(-5120.0 / 15000.0), 0.01);
    Render(v.durationSamples - v.counter);
    EXPECT_EQ(v.decayRate, 243);
    const double e1 = v.envelope;
    Render(2205);  // 0.1 s of release
    EXPECT_NEAR(v.envelope / e1, std::exp(-0.1 * 5120.0 / 250.0), 0.01);
}

TEST_F(SynthTest, AttackIsAQuarterSineToTheAmplitude) {
    SynthVoice& v = synth.voices[0];
    synth.StartTone(27, 120, 440.0f, 5000);
    const int attack = v.attackSamples;
    for (int n = 1; n < attack; ++n) {
        Render(1);
        if (n % 200 == 0 || n == attack - 1) {
            // The table index is truncated: at most one entry (2 pi / 1024) behind.
            const double angle = M_PI / 2 * n / attack;
            const double full = 24576.0 * 65535.0;  // the sine read at Q16 peaks at 65535
            EXPECT_LE(v.envelope, full * std::sin(angle) + 24576.0) << n;
            EXPECT_GE(v.envelope, full * std::sin(angle - 2 * M_PI / 1024) - 24576.0) << n;
        }
    }
}

TEST_F(SynthTest, DurationInsideTheAttackSwitchesToReleaseThere) {
    // The test note: 4 ms = 87 samples, attack 1077 samples.
    SynthVoice& v = synth.voices[0];
    synth.PlayNote(26, 127, 39, 4, 440.0f);
    EXPECT_EQ(v.durationSamples, 87);
    EXPECT_EQ(v.attackSamples, 1077);
    Render(86);
    const int32_t peak = v.envelope;
    EXPECT_NE(v.decayRate, v.releaseRate);
    Render(1);  // sample 87: the attack has ended, no decay step yet
    EXPECT_EQ(v.envelope, peak);
    EXPECT_EQ(v.decayRate, v.releaseRate);
    Render(1);  // sample 88: first release step
    EXPECT_EQ(v.envelope, peak - v.releaseRate * (peak >> 16));
}

TEST_F(SynthTest, PlayTestNoteRendersUntilIdle) {
    synth.PlayTestNote();
    EXPECT_EQ(synth.idle, 1);
    EXPECT_EQ(synth.voices[0].sounding, 0);
}

TEST_F(SynthTest, PureToneHasItsFrequency) {
    synth.PlayNote(74, 120, 69, 2000, 440.0f);  // one partial only
    std::vector<int16_t> out = Render(kRate);
    int crossings = 0;
    for (size_t i = 2205; i + 1 < out.size(); ++i) crossings += (out[i] < 0) != (out[i + 1] < 0);
    const double seconds = (out.size() - 2206) / double(kRate);
    EXPECT_NEAR(crossings / 2.0 / seconds, 440.0, 2.0);
}

TEST_F(SynthTest, NinthToneStealsTheOldestAndFadesItsLastSample) {
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(synth.StartTone(27, 120, 200.0f + 50 * i, 5000) >> 16, uint32_t(i));
        Render(100);  // voice 0 is now the oldest, voice 7 the youngest
    }
    SynthVoice& v = synth.voices[0];
    const int16_t last = v.lastOutput;
    ASSERT_NE(last, 0);
    const uint32_t handle = synth.StartTone(27, 120, 880.0f, 5000);
    EXPECT_EQ(handle, (0u << 16) | 2u);
    EXPECT_EQ(v.fading, 1);
    EXPECT_EQ(v.fadeValue, last);
    EXPECT_EQ(v.counter, 0);
    v.NextSample();
    EXPECT_EQ(v.fadeValue, static_cast<int16_t>((last * 31) >> 5));
}

TEST_F(SynthTest, StealingPrefersTheLowestVoiceOnATieAndVoice7WhenAllAreNew) {
    for (int i = 0; i < 8; ++i) synth.StartTone(27, 120, 440.0f, 5000);
    EXPECT_EQ(synth.StartTone(27, 120, 440.0f, 5000) >> 16, 7u);  // no counter above 0
    synth.voices[2].counter = 500;
    synth.voices[5].counter = 500;
    EXPECT_EQ(synth.StartTone(27, 120, 440.0f, 5000) >> 16, 2u);
}

TEST_F(SynthTest, NegativeFadeSticksWhilePositiveFadeEnds) {
    // floor(31 x / 32) leaves every x in -31 .. -1 where it is: a negative
    // tail stops at the first of them it reaches (-31 from below -31) and the
    // voice keeps fading; a positive tail reaches 0 and ends.
    struct Case { int16_t start; int16_t settles; uint8_t fading; };
    const Case cases[] = {{-20000, -31, 1}, {-31, -31, 1}, {-1, -1, 1}, {-40, -31, 1}, {20000, 0, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SynthVoice v;
        v.fading = 1;
        v.fadeValue = c.start;
        for (int i = 0; i < 2000 && v.fading; ++i) v.NextSample();
        EXPECT_EQ(v.fadeValue, c.settles) << c.start;
        EXPECT_EQ(v.fading, c.fading) << c.start;
    }
}

TEST_F(SynthTest, EightFullScaleVoicesClipAtPlusMinus32767) {
    for (int i = 0; i < 8; ++i) synth.StartTone(74, 127, 440.0f, 5000);
    std::vector<int16_t> out = Render(8000);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32767);
}

TEST_F(SynthTest, FadeTailOnAFastAttackSaturatesInsteadOfWrapping) {
    // Key 127 reaches full level in 22 samples while a cut-off tail near full
    // scale has not died away: their sum passes 16 bits. Both are positive for
    // the first half period of the 100 Hz sine, so no sample may turn negative.
    SynthVoice v;
    v.sounding = 1;
    v.lastOutput = 32000;
    v.Start(127, 127, 100.0f, 5000, kRate);
    int16_t top = 0;
    for (int n = 0; n < 100; ++n) {
        const int16_t s = v.NextSample();
        EXPECT_GE(s, 0) << n;
        top = std::max(top, s);
    }
    EXPECT_EQ(top, 32767);
}

TEST_F(SynthTest, RenderSetsIdleOnlyWhenNoVoiceSounded) {
    EXPECT_EQ(synth.idle, 1);
    synth.StartTone(27, 120, 440.0f, 5000);
    EXPECT_EQ(synth.idle, 0);
    synth.Render(nullptr, 0);
    EXPECT_EQ(synth.idle, 1);  // count 0 counts as silent
    Render(10);
    EXPECT_EQ(synth.idle, 0);

    // A voice that only fades is not rendered: its tail waits.
    synth.Init(kRate);
    SynthVoice& v = synth.voices[3];
    v.fading = 1;
    v.fadeValue = 1000;
    std::vector<int16_t> out = Render(50);
    EXPECT_EQ(synth.idle, 1);
    EXPECT_EQ(v.fadeValue, 1000);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(SynthTest, PlayNoteUsesTheEqualTemperedFrequency) {
    synth.PlayNote(27, 120, 81, 100, 440.0f);  // A5
    EXPECT_EQ(synth.voices[0].phaseStep, 2 * 21426140);
    synth.PlayNote(27, 120, 57, 100, 440.0f);  // A3
    EXPECT_EQ(synth.voices[1].phaseStep, 10713070);
}

// A held tone keeps its level after the attack for as long as it is held
// (a minute here; its counter stops instead of wrapping, so days too), and
// dies away at the release rate once released. A stale handle releases
// nothing; ReleaseAll ends the other tones too.
TEST_F(SynthTest, AHeldToneSoundsUntilReleased) {
    const uint32_t handle = synth.HoldNote(27, 120, 69, 440.0f);
    EXPECT_TRUE(synth.Holding());
    SynthVoice& v = synth.voices[handle >> 16];
    Render(v.attackSamples + 10);
    const int32_t level = v.envelope;
    EXPECT_GT(level >> 16, 24000);
    for (int second = 0; second < 60; ++second) Render(kRate);
    EXPECT_EQ(v.envelope, level);
    EXPECT_EQ(synth.idle, 0);

    v.counter = INT32_MAX - 3;
    Render(100);
    EXPECT_EQ(v.counter, INT32_MAX);
    EXPECT_EQ(v.envelope, level);

    synth.Release(handle + 1);  // another tone's handle: nothing
    EXPECT_TRUE(synth.Holding());
    const uint32_t plain = synth.PlayNote(27, 120, 57, 5000, 440.0f);
    EXPECT_EQ(synth.voices[plain >> 16].decayRate, 4);
    synth.ReleaseAll();
    EXPECT_FALSE(synth.Holding());
    EXPECT_EQ(synth.voices[plain >> 16].decayRate, 243);
    Render(kRate);  // release 250: a time constant of about 49 ms
    EXPECT_EQ(v.sounding, 0);
    EXPECT_EQ(synth.voices[plain >> 16].sounding, 0);
}

// Released inside its attack, a held tone decays from where the attack was.
TEST_F(SynthTest, AHeldToneReleasedInItsAttackDecaysFromThere) {
    const uint32_t handle = synth.HoldNote(27, 120, 69, 440.0f);
    SynthVoice& v = synth.voices[handle >> 16];
    Render(v.attackSamples / 2);
    const int32_t reached = v.envelope;
    synth.Release(handle);
    Render(4);
    EXPECT_LT(v.envelope, reached);
    EXPECT_EQ(v.decayRate, v.releaseRate);
}

}  // namespace
}  // namespace qx
