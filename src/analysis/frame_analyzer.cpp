// Frame analysis: companion half frame, dual spectrum, float scaling, estimator.
#include "analysis/frame_analyzer.h"

#include <cstring>

#include "analysis/fft.h"

namespace qx {
namespace {

// 1 / (2^26 - 1) rounded to double: makes the power that of the
// full-scale-normalised, window-weighted signal.
constexpr double kPowerScale = 1.4901161415892264e-8;

void ToFloat(const int32_t* power, float* out) {
    for (int j = 0; j < kFrameLen; ++j) {
        out[j] = static_cast<float>(static_cast<double>(power[j]) * kPowerScale);
    }
}

// The same note through a short gap: a power rise under 3 dB from one
// spectrum to the next is no new attack; a gap of at most four spectra
// (186 ms) is a dropout, not a rest; a note held for six reports in a row
// (about a quarter second) is past its attack, whose first tens of
// milliseconds may hold another octave.
constexpr float kAttackRise = 2.0f;
constexpr int kMaxGap = 4;
constexpr int kHeldReports = 6;
// Two reports in a row within a quarter tone: the note is past its first
// spectrum. From then on a candidate near its octave, beyond the fold's
// reach, is a new note only where the samples repeat at the candidate's
// own period about as well as at twice it: a decaying string or a choir's
// vowel lifts its octave partial until the looser test would pass. (Three
// reports had been asked for, and a choir's A#2 was read an octave high
// 0.39 s in, between its second and third; five sets of notes lose no
// right reading to the earlier bar.)
constexpr int kSteadyReports = 1;
constexpr float kSettledSlack = 0.02f;
// Three reports in a row within a quarter tone (about 140 ms): the note has
// settled past its attack.
constexpr int kSettledReports = 3;
// A settled note that the picker reads an octave, a twelfth or two octaves
// below, with no new attack, is still that note where the samples repeat
// at its period within this of how well they repeat at the candidate's:
// the candidate's period is then only a multiple of the note's. A
// nylon-string C4 decaying past its first second lifted a sympathetic F
// below into a series on F2: read F2 in five of its last seven spectra.
constexpr int kMaxSubmultiple = 4;
constexpr float kSubmultipleSlack = 0.1f;
// A quarter tone: how far from the tracked pitch's octave a candidate may
// lie and still be taken for it when the samples do not show its period.
constexpr float kOctaveSlack = 1.0293f;
// A candidate an octave above the note the fold holds is a note of its own
// only where the samples repeat at its period within this of how well they
// repeat at twice it. On a bassoon's G#3 and A#3, whose odd partials lie
// about 20 dB down, the octave's period repeats only 0.015 to 0.025 worse
// than the note's, and the looser tests let the fold go: the note was read
// an octave high for a third of a second. Where the octave above really is
// the note (a saxophone past the subharmonic its attack sounds), its period
// repeats at least as well as twice it.
// In a note's first quarter second (kHeldReports) the window may still
// hold an attack that sounded the octave below (a saxophone's or a
// flute's subharmonic) while its later half has moved on to the note: a
// candidate whose period that half shows as plainly is let go as well.
// The fold had held such notes an octave low for a spectrum or more after
// the instrument left the subharmonic.
constexpr float kReleaseSlack = 0.01f;

}  // namespace

FrameAnalyzer::FrameAnalyzer(PitchEstimator& estimator, int sampleRate)
    : estimator_(estimator),
      sampleRate_(sampleRate),
      halfBuf_(new int16_t[kFrameLen]()),
      powerA_(new int32_t[kFrameLen]()),
      powerB_(new int32_t[kFrameLen]()),
      floatA_(new float[kFrameLen]()),
      floatB_(new float[kFrameLen]()) {}

bool FrameAnalyzer::ShowsOwnPeriod(float lag) const {
    return held_ >= kSteadyReports ? window_.RepeatsAsWell(lag, kSettledSlack) : window_.Repeats(lag);
}

bool FrameAnalyzer::ShowsOwnPeriodPlainly(float lag, const int16_t* samples) {
    // The whole window's floors are found finely: the slack is a hundredth,
    // and a whole lag's parabola can miss a period's floor by twice that.
    const float twice = window_.Finest(2.0f * lag, Periodicity::kLagSpread);
    if (twice < 2.0f && window_.Finest(lag, Periodicity::kLagSpread) < twice + kReleaseSlack) return true;
    if (held_ >= kHeldReports) return false;
    recent_.Load(samples + kHalfFrame, kHalfFrame);
    return recent_.RepeatsAsWell(lag, kReleaseSlack);
}

float FrameAnalyzer::HeldNoteAbove(float candidate, float binWidth) const {
    const float rate = static_cast<float>(sampleRate_);
    for (int k = 2; k <= kMaxSubmultiple; ++k) {
        const float up = candidate * static_cast<float>(k);
        const float ratio = up / lastFreq_;
        if (ratio > 1.0f / kOctaveSlack && ratio < kOctaveSlack) {
            const float dHeld = window_.Difference(rate / up, Periodicity::kLagSpread);
            const float dCandidate = window_.Difference(rate / candidate, Periodicity::kLagSpread);
            return dHeld < dCandidate + kSubmultipleSlack ? check_.PlacedOnPeaks(up, binWidth) : candidate;
        }
    }
    return candidate;
}

void FrameAnalyzer::Analyze(const int16_t* frame, bool singing, PitchListener* listener) {
    // The companion starts half a frame before this one: its first half is
    // the second half of the previous frame, its second half the first half
    // of this one.
    std::memcpy(halfBuf_.get() + kHalfFrame, frame, kHalfFrame * sizeof(int16_t));
    DualSpectrum(kFftLog2, kFftDivisor, frame, halfBuf_.get(), GaussWindow(), powerA_.get(),
                 powerB_.get());

    // The older spectrum first.
    struct Pass {
        const int32_t* power;
        float* spectrum;
        SpectrumSlot slot;
        const int16_t* samples;
    };
    const Pass passes[2] = {{powerB_.get(), floatB_.get(), SpectrumSlot::B, halfBuf_.get()},
                            {powerA_.get(), floatA_.get(), SpectrumSlot::A, frame}};
    for (const Pass& pass : passes) {
        ToFloat(pass.power, pass.spectrum);
        const float rate = static_cast<float>(sampleRate_);
        const float binWidth = rate / static_cast<float>(kFrameLen);
        PitchResult r;
        if (checkOn_) {
            SeriesPick pick = estimator_.Propose(pass.spectrum, kFrameLen, binWidth);
            window_.Load(pass.samples, kFrameLen);
            pick = check_.Review(pick, pass.spectrum, kHalfFrame, binWidth, estimator_.Picker(), &window_);
            // The picker summed the spectrum below kHalfFrame (bins 0 and
            // 1, which it zeroed, add nothing), in the order a sum here would.
            const float power = estimator_.Picker().Power();
            const bool attack = power > kAttackRise * prevPower_;
            prevPower_ = power;
            // After a dropout without a new attack the note is the one held
            // before it: a candidate an octave from it is taken as that note.
            if (pick.frequency > 0.0f && !attack && sinceReport_ > 0 && sinceReport_ <= kMaxGap &&
                held_ >= kHeldReports) {
                const float ratio = pick.frequency / lastFreq_;
                if (ratio > 1.9908f && ratio < 2.0093f) pick.frequency *= 0.5f;
                else if (ratio > 0.49769f && ratio < 0.50231f) pick.frequency *= 2.0f;
            }
            // A settled note read at a fraction of itself, with no new
            // attack: the note where its own period still repeats.
            if (pick.frequency > 0.0f && !attack && sinceReport_ == 0 && held_ >= kSettledReports) {
                pick.frequency = HeldNoteAbove(pick.frequency, binWidth);
            }
            // A candidate near the tracked pitch's octave but outside the
            // fold's reach (a voice's vibrato, a low string's pitch falling
            // after its attack), whose own period the samples do not show
            // while they repeat at twice it, is that octave of the note.
            if (pick.frequency > 0.0f && estimator_.NearOctave(pick.frequency, kOctaveSlack, singing) &&
                !estimator_.WouldFold(pick.frequency, singing) && !ShowsOwnPeriod(rate / pick.frequency)) {
                pick.frequency *= 0.5f;
            }
            // The octave fold keeps a note that was first heard an octave
            // low there for as long as it sounds; a candidate whose own
            // period the samples show as plainly as twice it is no octave
            // of the tracked pitch.
            if (pick.frequency > 0.0f && estimator_.WouldFold(pick.frequency, singing) &&
                ShowsOwnPeriodPlainly(rate / pick.frequency, pass.samples)) {
                estimator_.Release();
            }
            r = PitchResult{estimator_.Decide(pick.frequency, pick.energy, singing),
                            estimator_.State().outputFreq};
        } else {
            r = estimator_.DetectPitch(pass.spectrum, kFrameLen, binWidth, singing);
        }
        if (checkOn_) {
            if (r.found) {
                const float step = lastFreq_ > 0.0f ? r.frequency / lastFreq_ : 0.0f;
                held_ = step > 0.9715f && step < 1.0293f ? held_ + 1 : 0;
                lastFreq_ = r.frequency;
                sinceReport_ = 0;
            } else {
                ++sinceReport_;
            }
        }
        if (r.found && listener) listener->OnPitch(r.frequency, pass.slot);
    }
    // Ready for the next frame: the second half of this one starts its companion.
    std::memcpy(halfBuf_.get(), frame + kHalfFrame, kHalfFrame * sizeof(int16_t));
}

}  // namespace qx
