// The one analysis path: 1024-sample frames in, reported pitches out.
#pragma once

#include <cstdint>
#include <memory>

#include "analysis/harmonic_check.h"
#include "analysis/pitch_estimator.h"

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

// Receives every reported pitch, in time order (B before A within a frame).
class PitchListener {
public:
    virtual ~PitchListener() = default;
    virtual void OnPitch(float frequency, SpectrumSlot slot) = 0;
};

// FrameAnalyzer: per frame, one dual transform of the frame and of the
// companion frame that starts half a frame earlier, the power spectra
// scaled to float, and the estimator run on B then A. About 7 us per
// frame; the buffers are allocated once at construction, nothing per frame.
// Leaves to the caller: where frames come from, what a report does
// (display, scope delay, idle timer), and the tables (BuildTables) and
// estimator, which must outlive it. Not thread-safe. The optional harmonic
// check adds about half a microsecond per frame.
class FrameAnalyzer {
public:
    explicit FrameAnalyzer(PitchEstimator& estimator = SharedPitchEstimator(),
                           int sampleRate = kSampleRate);

    // With the check on, every candidate is reviewed by a HarmonicCheck
    // (lower fundamentals, stretched partials, noise, the octave in the
    // samples) before the estimator decides, and a candidate whose own
    // period the samples show (early in a note, the later half of them)
    // is not folded onto a tracked pitch an octave below it, while one
    // within a quarter tone of that octave, beyond the fold's reach, whose
    // period they do not show is folded (halved); once the note is past
    // its first spectrum, they must show that period about as well as
    // twice it. A note held steadily that drops out for a moment and comes
    // back exactly an octave away, with no new attack (no power rise), is
    // taken as the note it was, and so is a settled note read at a half,
    // third or quarter of itself with no new attack while the samples still
    // repeat at its period. Off (the default), the classic chain runs
    // exactly.
    void EnableHarmonicCheck(bool on) { checkOn_ = on; }
    bool HarmonicCheckEnabled() const { return checkOn_; }
    const HarmonicCheck& Check() const { return check_; }

    // Analyses kFrameLen samples; reports to `listener` (may be null).
    void Analyze(const int16_t* frame, bool singing, PitchListener* listener);

    // The float spectra of the last analysis (kFrameLen entries each).
    const float* SpectrumA() const { return floatA_.get(); }
    const float* SpectrumB() const { return floatB_.get(); }

private:
    // Whether the window under review repeats at `lag` in its own right,
    // to the bar that fits how long the note has been held.
    bool ShowsOwnPeriod(float lag) const;
    // `candidate` (Hz), or the settled note it is a half, third or quarter
    // of (within a quarter tone), placed on the peaks, where the samples
    // repeat at that note's period nearly as well as at the candidate's.
    float HeldNoteAbove(float candidate, float binWidth) const;
    // Whether the window repeats at `lag` within kReleaseSlack of how well
    // it repeats at twice it; early in a note, its later half (of
    // `samples`, the window) may show it instead.
    bool ShowsOwnPeriodPlainly(float lag, const int16_t* samples);

    PitchEstimator& estimator_;
    int sampleRate_;
    bool checkOn_ = false;
    HarmonicCheck check_;
    Periodicity window_;  // the samples of the spectrum under review
    Periodicity recent_;  // the later half of them, when an attack needs it
    std::unique_ptr<int16_t[]> halfBuf_;   // companion frame, Q15, zero at start
    std::unique_ptr<int32_t[]> powerA_;    // power of the current frame
    std::unique_ptr<int32_t[]> powerB_;    // power of the companion frame
    std::unique_ptr<float[]> floatA_;      // powerA_ * 1/(2^26-1)
    std::unique_ptr<float[]> floatB_;
    // The same note without a new attack (check on only).
    float lastFreq_ = 0.0f;   // the last reported pitch, Hz; 0 before any
    float prevPower_ = 0.0f;  // the last spectrum's power below kHalfFrame
    int sinceReport_ = 0;     // spectra since the last report
    int held_ = 0;            // reports in a row within a quarter tone of the one before
};

}  // namespace qx
