// Input gain staging: lifts a quiet microphone to the level the analysis expects.
#pragma once

#include <atomic>
#include <cstdint>

namespace qx {

// The gain a user chooses: automatic, a fixed gain in dB, or off (the
// classic chain exactly, samples untouched).
struct GainSetting {
    enum class Mode : uint8_t { Auto, Fixed, Off };
    Mode mode = Mode::Auto;
    float db = 0.0f;  // Fixed only

    static constexpr float kMinDb = -24.0f;
    static constexpr float kMaxDb = 48.0f;

    static GainSetting Auto() { return {}; }
    static GainSetting Off() { return {Mode::Off, 0.0f}; }
    static GainSetting Fixed(float db) { return {Mode::Fixed, db}; }
    bool operator==(const GainSetting& o) const { return mode == o.mode && (mode != Mode::Fixed || db == o.db); }
    bool operator!=(const GainSetting& o) const { return !(*this == o); }
};

// Parses "auto", "off" or a gain in dB ("12", "+12", "-6.5") within
// GainSetting::kMinDb .. kMaxDb. False on anything else.
bool ParseGainSetting(const char* text, GainSetting& setting);

// What a level meter shows: the largest sample after gain since the last
// TakeLevel (0 .. 32767) and whether anything clipped meanwhile.
struct InputLevel {
    int peak = 0;
    bool clipped = false;
};

// GainStage: the host-side gain between the device (or file) and the
// capture ring. Processes signed 16-bit mono samples in place, block by
// block; any split of a stream into blocks gives the same samples.
//
// The rule. Every kStep samples the stage decides the gain for the next
// kStep samples from what it has heard, and ramps to it linearly:
// - Auto: the gain brings the input's peak envelope (instant attack,
//   falling 20 dB/s, so it follows a decaying string) to kTargetPeak,
//   the level the analysis reads best at, and never above kMaxGain. After
//   a pause the envelope starts afresh, so each note gets its own gain.
//   It moves only by more than 0.5 dB at a time, so that a steady note's
//   gain stays constant instead of following its envelope's ripple.
// - Fixed: the chosen gain, lowered only where it would pass -1 dBFS.
// - A gate keeps noise where it is: the input's mean level is compared
//   with a noise floor learnt while the gate is closed (the floor falls
//   to a quieter level at up to 40 dB/s and creeps up 3 dB/s, so it
//   settles low in the spread of a noise's level; 1 dB/s while sound
//   passes). The gate opens 12 dB above the floor (over the last eight
//   steps, or 18 dB over the last four) and closes under 6 dB above it
//   (last four steps); while it is closed no gain above unity is applied,
//   so silence and room noise are never lifted into readings. The floor
//   starts at about -63 dBFS, so noise from the first moment stays down.
// - Nothing clips: a sample that the gain would push past full scale takes
//   the gain down to the target at that sample, until the next decision,
//   which accounts for that peak. No look-ahead, no delay.
// Off leaves the samples untouched and only measures them.
//
// Cost: two passes over the block (level, then gain), one short decision
// per kStep samples; well under a microsecond per 1024 samples. Never
// allocates or locks. Set and TakeLevel may be called from any thread
// (atomics); Process and Reset from one thread at a time.
class GainStage {
public:
    static constexpr int kStep = 64;                // samples per gain decision, 5.8 ms at 11025 Hz
    static constexpr float kFullScale = 32767.0f;
    static constexpr float kTargetPeak = 16384.0f;  // -6 dBFS
    static constexpr float kMaxGain = 1000.0f;      // +60 dB

    explicit GainStage(int sampleRate = 11025);

    // Takes effect at the next Process call.
    void Set(GainSetting setting);
    GainSetting Setting() const;

    // Back to the state of a new stage (keeps the setting), e.g. for a new
    // stream; the second form also for a stream at another rate. Not while
    // Process runs.
    void Reset();
    void Reset(int sampleRate);

    void Process(int16_t* samples, int count);

    // Peak after gain and clip flag since the previous call.
    InputLevel TakeLevel();

    // The gain that the next sample will get before limiting (for tests and
    // diagnostics).
    float CurrentGain() const { return gain_; }
    bool GateOpen() const { return open_; }

private:
    void Apply(int16_t* samples, int count);
    void EndStep();
    float Decide() const;

    // Per-step rates, from the sample rate.
    float envFall_;     // peak envelope, -20 dB/s
    float floorRise_;   // noise floor while the gate is closed, +3 dB/s
    float floorFall_;   // and down towards a quieter level, -40 dB/s
    float floorCreep_;  // noise floor while it is open, +1 dB/s

    std::atomic<uint32_t> request_;  // encoded GainSetting
    uint32_t applied_;
    GainSetting setting_;
    float fixedGain_ = 1.0f;

    // Gain of the step in progress: from gain_ at its start to next_ at its end.
    float gain_ = 1.0f;
    float next_ = 1.0f;
    float limit_ = 3.4e38f;  // cap set by the limiter within this step
    int pos_ = 0;            // samples done in this step
    int32_t stepPeak_ = 0;   // largest |input| in this step
    int32_t stepSum_ = 0;    // sum of |input| in this step
    static constexpr int kLevelSteps = 8;  // the gate's level: the last eight steps
    int32_t sums_[kLevelSteps] = {};       // sums of |input| of those steps, a ring
    int sumIndex_ = 0;                     // the oldest
    int32_t sumAll_ = 0;                   // of all eight
    int32_t sumRecent_ = 0;                // of the newest four
    float env_ = 0.0f;       // peak envelope of the input
    float floor_;            // noise floor, mean |input|
    bool open_ = false;
    int closedSteps_ = 0;

    int32_t callPeak_ = 0;  // meter values of the current Process call
    bool callClip_ = false;
    std::atomic<int32_t> meterPeak_{0};
    std::atomic<bool> meterClip_{false};
};

}  // namespace qx
