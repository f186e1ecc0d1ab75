// Frame analysis: companion half frame, dual spectrum, float scaling, estimator.
#include "analysis/frame_analyzer.h"

#include <algorithm>
#include <cstring>

#include "analysis/fft.h"

namespace qx {

FrameAnalyzer::FrameAnalyzer(PitchEstimator& estimator, int sampleRate)
    : estimator_(estimator),
      sampleRate_(sampleRate),
      halfBuf_(new int16_t[kFrameLen]()),
      powerA_(new int32_t[kFrameLen]()),
      powerB_(new int32_t[kFrameLen]()),
      floatA_(new float[kFrameLen]()),
      floatB_(new float[kFrameLen]()),
      preview_(new int16_t[kHalfFrame + kFrameLen]()) {}

float FrameAnalyzer::Preview(const int16_t* since, int count) {
    if (!checkOn_ || NoteHeld(estimator_.State())) return 0.0f;
    if (count < OnsetPeriod::kMinSpan || count >= kFrameLen) return 0.0f;
    // The newest samples, at most a frame of them: the end of the last
    // frame (its second half starts the next companion) and then these.
    std::memcpy(preview_.get(), halfBuf_.get(), kHalfFrame * sizeof(int16_t));
    std::memcpy(preview_.get() + kHalfFrame, since, static_cast<size_t>(count) * sizeof(int16_t));
    const int n = std::min(kHalfFrame + count, kFrameLen);
    return onset_.FirstReading(preview_.get() + (kHalfFrame + count - n), n, static_cast<float>(sampleRate_), 0.0f);
}

void FrameAnalyzer::Analyze(const int16_t* frame, bool singing, PitchListener* listener) {
    // The companion starts half a frame before this one: its first half is
    // the second half of the previous frame, its second half the first half
    // of this one.
    std::memcpy(halfBuf_.get() + kHalfFrame, frame, kHalfFrame * sizeof(int16_t));
    DualSpectrum(kFftLog2, kFftDivisor, frame, halfBuf_.get(), GaussWindow(), powerA_.get(),
                 powerB_.get());

    // Both spectra scaled, and their sums taken together (each a chain of
    // additions the other overlaps); then the older spectrum first.
    PowerToFloat(powerB_.get(), kFrameLen, floatB_.get());
    PowerToFloat(powerA_.get(), kFrameLen, floatA_.get());
    float sumB = 0.0f, sumA = 0.0f;
    SpectrumPowers(floatB_.get(), floatA_.get(), kHalfFrame, &sumB, &sumA);
    struct Pass {
        float* spectrum;
        float sum;
        SpectrumSlot slot;
        const int16_t* samples;
    };
    const Pass passes[2] = {{floatB_.get(), sumB, SpectrumSlot::B, halfBuf_.get()},
                            {floatA_.get(), sumA, SpectrumSlot::A, frame}};
    for (const Pass& pass : passes) {
        const float rate = static_cast<float>(sampleRate_);
        const float binWidth = rate / static_cast<float>(kFrameLen);
        PitchResult r;
        if (checkOn_) {
            ChainInput in{estimator_.Propose(pass.spectrum, kFrameLen, binWidth, pass.sum), pass.spectrum, kHalfFrame, binWidth,
                          &estimator_.Picker(), pass.samples, &estimator_.State(), singing};
            const ChainOutput out = chain_.Review(in);
            const SettleStep settled =
                out.afresh || !settleOn_ ? SettleStep::kNone : settle_.Review(out.pick.frequency, out.pick.energy, singing, estimator_);
            r = PitchResult{estimator_.Decide(out.pick.frequency, out.pick.energy, singing, out.afresh),
                            estimator_.State().outputFreq};
            chain_.Reported(r.found, r.frequency);
            reportRule_ = chain_.Rule();
            if (reportRule_ == OctaveRule::kDesigned && settled != SettleStep::kNone) {
                reportRule_ = settled == SettleStep::kRestart ? OctaveRule::kSettleRestart : OctaveRule::kSettleScoop;
            }
            // A new note the spectrum cannot read yet: its first reading from
            // the samples after its onset (not where the samples doubted the
            // candidate's octave or the chain found no tone, nor while a note
            // is held).
            const bool doubted = reportRule_ == OctaveRule::kOnsetDoubt || reportRule_ == OctaveRule::kNoise;
            if (!r.found && !doubted && !NoteHeld(estimator_.State())) {
                const float first = onset_.FirstReading(pass.samples, kFrameLen, rate, in.pick.frequency);
                if (first > 0.0f) {
                    r = PitchResult{true, first};
                    reportRule_ = OctaveRule::kOnsetPeriod;
                }
            }
            if (listener && WithholdsReading(reportRule_)) listener->OnWithheld(pass.slot, reportRule_);
        } else {
            r = estimator_.DetectPitch(pass.spectrum, kFrameLen, binWidth, singing, pass.sum);
            reportRule_ = OctaveRule::kDesigned;
        }
        if (r.found && listener) listener->OnPitch(r.frequency, pass.slot);
    }
    // Ready for the next frame: the second half of this one starts its companion.
    std::memcpy(halfBuf_.get(), frame + kHalfFrame, kHalfFrame * sizeof(int16_t));
}

}  // namespace qx
