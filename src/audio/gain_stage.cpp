// Input gain staging: automatic or fixed gain, noise gate, look-ahead-free limiter.
#include "audio/gain_stage.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/decimal_number.h"

namespace qx {
namespace {

constexpr float kInitialFloor = 23.0f;  // mean |input| about -63 dBFS
constexpr float kLowestFloor = 1.0f;    // one step of the 16-bit scale
constexpr float kHighestFloor = 330.0f; // -40 dBFS: louder sound always passes
constexpr float kCloseAbove = 2.0f;     // gate closes below floor + 6 dB (last 4 steps)
constexpr float kOpenAbove = 4.0f;      // opens above floor + 12 dB (last 8 steps)
constexpr float kOpenAtOnce = 8.0f;     // or above floor + 18 dB in the last 4 steps
constexpr float kFixedCeiling = 29205.0f;  // -1 dBFS: where a fixed gain gives way
constexpr int kForgetSteps = 35;        // 0.2 s closed: the next note starts afresh
constexpr float kNoCap = 3.4e38f;
constexpr float kHold = 1.0592537f;     // 0.5 dB: smaller automatic moves are not made

// Per-step factor for a change of `dbPerSecond`.
float StepFactor(float dbPerSecond, int sampleRate) {
    const double seconds = static_cast<double>(GainStage::kStep) / sampleRate;
    return static_cast<float>(std::pow(10.0, dbPerSecond * seconds / 20.0));
}

uint32_t Encode(GainSetting s) {
    // Fixed gains to 1/100 dB: mode in the top byte, hundredths + 1e6 below.
    const long hundredths = s.mode == GainSetting::Mode::Fixed ? std::lround(s.db * 100.0f) : 0;
    return (static_cast<uint32_t>(s.mode) << 24) | static_cast<uint32_t>(hundredths + 1000000);
}

GainSetting Decode(uint32_t code) {
    GainSetting s;
    s.mode = static_cast<GainSetting::Mode>(code >> 24);
    s.db = static_cast<float>(static_cast<int32_t>(code & 0xFFFFFF) - 1000000) / 100.0f;
    return s;
}

int32_t RoundToSample(float v) { return static_cast<int32_t>(v + (v < 0.0f ? -0.5f : 0.5f)); }

// The two loops over the samples are shaped so that the compiler can
// vectorise them; on x86-64, AVX-512 and AVX2 copies are built beside the
// baseline one and chosen at load time (float results do not depend on the
// copy: no contraction, no reassociation). Sanitized builds keep the
// baseline only, as the copies' resolver runs before their runtimes.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define QX_GAIN_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QX_GAIN_CLONES
#endif

// One pass for the level of n samples (largest |sample| into *peak, sum of
// |sample| into *sum), then, when `scale` is set and no result can pass
// full scale, a second that multiplies sample i by
// min(g0 + slope * (first + i), cap) and rounds it. Returns the largest
// |result|, or -1 when nothing was scaled (the caller limits sample by
// sample). One call per step or block, so the dispatch is paid once.
QX_GAIN_CLONES
int32_t MeasureAndScale(int16_t* samples, int n, float g0, float slope, int first, float cap, bool scale,
                        int32_t* peak, int32_t* sum) {
    int32_t p = 0, t = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t a = std::abs(static_cast<int32_t>(samples[i]));
        p = std::max(p, a);
        t += a;
    }
    *peak = p;
    *sum = t;
    const float most = std::max(std::min(g0 + slope * static_cast<float>(first), cap),
                                std::min(g0 + slope * static_cast<float>(first + n - 1), cap));
    if (!scale || static_cast<float>(p) * most > GainStage::kFullScale) return -1;
    int32_t out = 0;
    for (int i = 0; i < n; ++i) {
        const float g = std::min(g0 + slope * static_cast<float>(first + i), cap);
        const int32_t v = RoundToSample(static_cast<float>(samples[i]) * g);
        samples[i] = static_cast<int16_t>(v);
        out = std::max(out, std::abs(v));
    }
    return out;
}

}  // namespace

bool ParseGainSetting(const char* text, GainSetting& setting) {
    if (std::strcmp(text, "auto") == 0) {
        setting = GainSetting::Auto();
        return true;
    }
    if (std::strcmp(text, "off") == 0) {
        setting = GainSetting::Off();
        return true;
    }
    if (!IsDecimalNumber(text)) return false;
    errno = 0;
    char* end = nullptr;
    const double db = std::strtod(text, &end);
    if (end == text || *end != '\0' || errno != 0 || !std::isfinite(db)) return false;
    if (db < GainSetting::kMinDb || db > GainSetting::kMaxDb) return false;
    setting = GainSetting::Fixed(static_cast<float>(db));
    return true;
}

GainStage::GainStage(int sampleRate)
    : request_(Encode(GainSetting::Auto())), applied_(Encode(GainSetting::Auto())) {
    Reset(sampleRate);
}

void GainStage::Reset(int sampleRate) {
    envFall_ = StepFactor(-20.0f, sampleRate);
    floorRise_ = StepFactor(3.0f, sampleRate);
    floorFall_ = StepFactor(-40.0f, sampleRate);
    floorCreep_ = StepFactor(1.0f, sampleRate);
    Reset();
}

void GainStage::Set(GainSetting setting) { request_.store(Encode(setting), std::memory_order_relaxed); }

GainSetting GainStage::Setting() const { return Decode(request_.load(std::memory_order_relaxed)); }

void GainStage::Reset() {
    applied_ = request_.load(std::memory_order_relaxed);
    setting_ = Decode(applied_);
    fixedGain_ = static_cast<float>(std::pow(10.0, setting_.db / 20.0));
    gain_ = next_ = setting_.mode == GainSetting::Mode::Fixed ? std::min(fixedGain_, 1.0f) : 1.0f;
    limit_ = kNoCap;
    pos_ = 0;
    stepPeak_ = stepSum_ = 0;
    // Until four steps are heard, the level is taken to be the floor's.
    std::fill(std::begin(sums_), std::end(sums_), static_cast<int32_t>(kInitialFloor) * kStep);
    sumAll_ = sums_[0] * kLevelSteps;
    sumRecent_ = sums_[0] * (kLevelSteps / 2);
    sumIndex_ = 0;
    env_ = 0.0f;
    floor_ = kInitialFloor;
    open_ = false;
    closedSteps_ = kForgetSteps;
}

InputLevel GainStage::TakeLevel() {
    InputLevel level;
    level.peak = meterPeak_.exchange(0, std::memory_order_relaxed);
    level.clipped = meterClip_.exchange(false, std::memory_order_relaxed);
    return level;
}

void GainStage::Process(int16_t* samples, int count) {
    const uint32_t request = request_.load(std::memory_order_relaxed);
    if (request != applied_) {
        applied_ = request;
        setting_ = Decode(request);
        fixedGain_ = static_cast<float>(std::pow(10.0, setting_.db / 20.0));
        next_ = Decide();  // the new setting from the next step on
    }
    callPeak_ = 0;
    callClip_ = false;
    while (count > 0) {
        const int n = std::min(count, kStep - pos_);
        Apply(samples, n);
        samples += n;
        count -= n;
        pos_ += n;
        if (pos_ == kStep) EndStep();
    }
    // One atomic update per call for the meter.
    int32_t old = meterPeak_.load(std::memory_order_relaxed);
    while (callPeak_ > old && !meterPeak_.compare_exchange_weak(old, callPeak_, std::memory_order_relaxed)) {}
    if (callClip_) meterClip_.store(true, std::memory_order_relaxed);
}

// Samples [pos_, pos_ + count) of the step. The gain of the sample at
// position p is gain_ + (next_ - gain_) * (p + 1) / kStep, capped by limit_.
void GainStage::Apply(int16_t* samples, int count) {
    const bool off = setting_.mode == GainSetting::Mode::Off;
    const float slope = (next_ - gain_) / static_cast<float>(kStep);
    const float g0 = gain_;
    const float lim = limit_;
    const int p0 = pos_;
    int32_t peak = 0;
    int32_t sum = 0;
    int32_t outPeak = MeasureAndScale(samples, count, g0, slope, p0 + 1, lim, !off, &peak, &sum);
    stepPeak_ = std::max(stepPeak_, peak);
    stepSum_ += sum;
    if (peak >= 32767) callClip_ = true;

    if (off) {
        callPeak_ = std::max(callPeak_, std::min(peak, int32_t{32767}));
        return;
    }
    if (outPeak < 0) {
        // Some sample would pass full scale: sample by sample, with the same gains.
        outPeak = 0;
        bool limited = false;
        float cap = lim;
        for (int i = 0; i < count; ++i) {
            const float x = static_cast<float>(samples[i]);
            float v = x * std::min(g0 + slope * static_cast<float>(p0 + i + 1), cap);
            if (std::fabs(v) > kFullScale) {
                // From this sample on, down to the target: the next, larger
                // samples of the same rise then fit without touching full scale.
                cap = kTargetPeak / std::fabs(x);
                v = x * cap;
                limited = true;
            }
            const int32_t r = RoundToSample(v);
            samples[i] = static_cast<int16_t>(r);
            outPeak = std::max(outPeak, std::abs(r));
        }
        limit_ = cap;
        if (limited && setting_.mode == GainSetting::Mode::Fixed) callClip_ = true;
    }
    callPeak_ = std::max(callPeak_, outPeak);
}

// The gain for the next step from what is known now.
float GainStage::Decide() const {
    float g = 1.0f;
    switch (setting_.mode) {
        case GainSetting::Mode::Off:
            return 1.0f;
        case GainSetting::Mode::Auto:
            g = env_ > 0.0f ? std::min(kMaxGain, kTargetPeak / env_) : kMaxGain;
            break;
        case GainSetting::Mode::Fixed:
            g = env_ > 0.0f ? std::min(fixedGain_, kFixedCeiling / env_) : fixedGain_;
            break;
    }
    return open_ ? g : std::min(g, 1.0f);
}

void GainStage::EndStep() {
    // Running sums over the last kLevelSteps steps and the last half of them.
    constexpr int kHalf = kLevelSteps / 2;
    sumAll_ += stepSum_ - sums_[sumIndex_];
    sumRecent_ += stepSum_ - sums_[(sumIndex_ + kHalf) % kLevelSteps];
    sums_[sumIndex_] = stepSum_;
    sumIndex_ = (sumIndex_ + 1) % kLevelSteps;
    const float level = static_cast<float>(sumAll_) * (1.0f / (kLevelSteps * kStep));
    const float recentLevel = static_cast<float>(sumRecent_) * (1.0f / (kHalf * kStep));

    // The gate and its noise floor. The floor follows the level down fast
    // and up slowly, so it settles low in the spread of a noise's level.
    if (open_) {
        floor_ *= floorCreep_;
        if (recentLevel < floor_ * kCloseAbove) open_ = false;
    } else {
        floor_ = level < floor_ ? std::max(level, floor_ * floorFall_) : floor_ * floorRise_;
        if (level > floor_ * kOpenAbove || recentLevel > floor_ * kOpenAtOnce) open_ = true;
    }
    floor_ = std::clamp(floor_, kLowestFloor, kHighestFloor);

    // The peak envelope; after a pause the next sound starts from nothing.
    closedSteps_ = open_ ? 0 : std::min(closedSteps_ + 1, kForgetSteps);
    const float peak = static_cast<float>(stepPeak_);
    env_ = closedSteps_ >= kForgetSteps ? peak : std::max(peak, env_ * envFall_);

    // The step ends on the gain it reached, limiter included. An automatic
    // gain moves only when it has to move by more than kHold: a steady
    // note's envelope ripples from step to step, and a gain that followed
    // it would modulate the note the analysis sees.
    gain_ = std::min(next_, limit_);
    limit_ = kNoCap;
    const float g = Decide();
    const bool small = g < gain_ * kHold && g * kHold > gain_;
    next_ = setting_.mode == GainSetting::Mode::Auto && small ? gain_ : g;
    pos_ = 0;
    stepPeak_ = stepSum_ = 0;
}

}  // namespace qx
