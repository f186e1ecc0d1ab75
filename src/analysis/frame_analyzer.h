// The one analysis path: 1024-sample frames in, reported pitches out.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/octave_chain.h"
#include "analysis/onset_period.h"
#include "analysis/pitch_estimator.h"
#include "analysis/settling_average.h"

namespace qx {

constexpr int kFftLog2 = 10;
constexpr int kFrameLen = 1 << kFftLog2;  // 1024 samples, 92.9 ms at 11025 Hz
constexpr int kHalfFrame = kFrameLen / 2; // step between the two spectra of a frame
constexpr int kSampleRate = 11025;        // capture rate, Hz
constexpr int kFftDivisor = 2;            // keeps windowed samples below 2^29

// Which spectrum of a frame a report comes from. B is the older one: the
// window over the half-shifted companion frame, centred on the first sample
// of the current frame. A is the current frame, centred half a frame later.
enum class SpectrumSlot { B, A };

// Samples from the frame's first sample to the end of the slot's window:
// when its reading could be known at the earliest.
constexpr int WindowEnd(SpectrumSlot slot) { return slot == SpectrumSlot::A ? kFrameLen : kHalfFrame; }

// Receives every reported pitch, in time order (B before A within a frame).
class PitchListener {
public:
    virtual ~PitchListener() = default;
    virtual void OnPitch(float frequency, SpectrumSlot slot) = 0;
    // A candidate that the octave chain withheld or withdrew by `rule`, so
    // that the spectrum gives no report; in the same order. For a listener
    // that explains the readings; most need not know.
    virtual void OnWithheld(SpectrumSlot slot, OctaveRule rule) {
        (void)slot;
        (void)rule;
    }
};

// FrameAnalyzer: per frame, one dual transform of the frame and of the
// companion frame that starts half a frame earlier, the power spectra
// scaled to float, and the estimator run on B then A. About 7 us per
// frame; the buffers are allocated once at construction, nothing per frame.
// Leaves to the caller: where frames come from, what a report does
// (display, scope delay, idle timer), and the tables (BuildTables) and
// estimator, which must outlive it. Not thread-safe. The optional octave
// chain adds a few microseconds per frame (BM_FrameAnalysisChecked).
class FrameAnalyzer {
public:
    explicit FrameAnalyzer(PitchEstimator& estimator = SharedPitchEstimator(),
                           int sampleRate = kSampleRate);

    // With the check on, every candidate goes through the OctaveChain
    // and then the Settling between the picker and the estimator, and a
    // spectrum left without a reading at a new note's onset may take the
    // OnsetPeriod's (their rules: octave_chain.h, settling_average.h,
    // onset_period.h, docs/octave-rules.md). Off (the default), the classic
    // chain runs exactly.
    void EnableHarmonicCheck(bool on) { checkOn_ = on; }
    bool HarmonicCheckEnabled() const { return checkOn_; }
    // The settling is on by default with the check; off, the estimator
    // averages the reviewed candidates by its own blend alone (to see the octave
    // rules alone).
    void EnableSettling(bool on) { settleOn_ = on; }

    // The rule that set the octave of the report being delivered (or,
    // where none did, how the settling moved its average), from its
    // OnPitch on (kDesigned with the check off).
    OctaveRule ReportRule() const { return reportRule_; }

    // Analyses kFrameLen samples; reports to `listener` (may be null).
    void Analyze(const int16_t* frame, bool singing, PitchListener* listener);

    // Between two frames, for a live caller: the `count` samples that have
    // come since the last frame analysed (fewer than kFrameLen). With the
    // check on and no note held, a new note's first reading (Hz) from the
    // samples after its onset, as OnsetPeriod reads it without a spectrum's
    // proposal; else 0. Changes nothing the next Analyze sees.
    float Preview(const int16_t* since, int count);

    // The float spectra of the last analysis (kFrameLen entries each).
    const float* SpectrumA() const { return floatA_.get(); }
    const float* SpectrumB() const { return floatB_.get(); }

private:
    PitchEstimator& estimator_;
    int sampleRate_;
    bool checkOn_ = false;
    bool settleOn_ = true;
    OctaveChain chain_;
    Settling settle_;  // lets the estimator's average go of a note's first candidates
    OnsetPeriod onset_;  // a new note's first reading, before its spectrum gives one
    OctaveRule reportRule_ = OctaveRule::kDesigned;
    std::unique_ptr<int16_t[]> halfBuf_;   // companion frame, Q15, zero at start
    std::unique_ptr<int32_t[]> powerA_;    // power of the current frame
    std::unique_ptr<int32_t[]> powerB_;    // power of the companion frame
    std::unique_ptr<float[]> floatA_;      // powerA_ * 1/(2^26-1)
    std::unique_ptr<float[]> floatB_;
    std::unique_ptr<int16_t[]> preview_;   // the last frame's second half, then what came since
};

}  // namespace qx
