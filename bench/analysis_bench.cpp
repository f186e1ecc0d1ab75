// Hot paths of the analysis: the dual FFT, the whole per-frame analysis, and
// aubio's yinfft on the same frames as a peer.
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "analysis/fft.h"
#include "fixed/fixed_point.h"
#include "analysis/frame_analyzer.h"
#include "analysis/octave_chain.h"
#include "analysis/periodicity.h"

namespace qx {
namespace {

constexpr int kFrames = 64;  // frames cycled through by each benchmark

// A plucked-like test signal: a few harmonics of a slowly gliding note,
// decaying, with a little noise, at 11025 Hz.
const std::vector<int16_t>& Frames() {
    static const std::vector<int16_t> samples = [] {
        std::vector<int16_t> s(static_cast<size_t>(kFrames * kFrameLen));
        unsigned seed = 1;
        double phase = 0.0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double hz = 110.0 * std::pow(2.0, static_cast<double>(i) / s.size());
            phase += 6.283185307179586 * hz / kSampleRate;
            double v = 0.0;
            for (int h = 1; h <= 6; ++h) v += std::sin(h * phase) / h;
            seed = seed * 1103515245u + 12345u;
            const double noise = static_cast<double>((seed >> 16) & 0x7FFF) / 32768.0 - 0.5;
            const double envelope = std::exp(-static_cast<double>(i % 22050) / 8000.0);
            s[i] = static_cast<int16_t>(std::lrint(9000.0 * envelope * v + 300.0 * noise));
        }
        return s;
    }();
    return samples;
}

const int16_t* FrameAt(int k) { return Frames().data() + static_cast<size_t>(k % kFrames) * kFrameLen; }

void BM_DualSpectrum1024(benchmark::State& state) {
    BuildTables();
    std::vector<int32_t> first(kFrameLen), second(kFrameLen);
    int k = 0;
    for (auto _ : state) {
        DualSpectrum(kFftLog2, kFftDivisor, FrameAt(k), FrameAt(k + 1), GaussWindow(), first.data(),
                     second.data());
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(second.data());
        ++k;
    }
}
BENCHMARK(BM_DualSpectrum1024)->Unit(benchmark::kMicrosecond);

// Both spectra, the float conversion and two DetectPitch calls per frame.
void BM_FrameAnalysis(benchmark::State& state) {
    BuildTables();
    PitchEstimator estimator;
    FrameAnalyzer analyzer(estimator);
    int k = 0;
    for (auto _ : state) {
        analyzer.Analyze(FrameAt(k++), false, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameAnalysis)->Unit(benchmark::kMicrosecond);

// A dense worst case for the harmonic check: a 33 Hz note with its
// fundamental 24 dB under the octave and 60 partials, so the spectrum holds
// as many peaks as the check lists.
const std::vector<int16_t>& DenseFrames() {
    static const std::vector<int16_t> samples = [] {
        std::vector<int16_t> s(static_cast<size_t>(kFrames * kFrameLen));
        unsigned seed = 3;
        for (size_t i = 0; i < s.size(); ++i) {
            double v = 0.04 * std::sin(6.283185307179586 * 33.4 * i / kSampleRate);
            for (int h = 2; h <= 60; ++h) {
                v += 0.3 / std::pow(h, 0.7) * std::sin(6.283185307179586 * 33.4 * h * i / kSampleRate + h);
            }
            seed = seed * 1103515245u + 12345u;
            const double noise = static_cast<double>((seed >> 16) & 0x7FFF) / 32768.0 - 0.5;
            s[i] = static_cast<int16_t>(std::lrint(3000.0 * v + 100.0 * noise));
        }
        return s;
    }();
    return samples;
}

// The octave chain's rules of the peaks alone (no samples given), on both
// spectra of each frame as the analyzer hands them over (after the picker
// ran). Arg 0: the gliding test tone; 1: the dense low note.
void BM_OctaveChainPeaks(benchmark::State& state) {
    BuildTables();
    const std::vector<int16_t>& source = state.range(0) ? DenseFrames() : Frames();
    struct Spectrum {
        std::vector<float> bins;
        PeakPicker picker;
        SeriesPick pick;
    };
    std::vector<Spectrum> spectra;
    {
        PitchEstimator estimator;
        FrameAnalyzer analyzer(estimator);
        const float binWidth = static_cast<float>(kSampleRate) / kFrameLen;
        for (int k = 0; k < kFrames; ++k) {
            analyzer.Analyze(source.data() + static_cast<size_t>(k) * kFrameLen, false, nullptr);
            for (const float* bins : {analyzer.SpectrumB(), analyzer.SpectrumA()}) {
                Spectrum sp{std::vector<float>(bins, bins + kFrameLen), PeakPicker(), SeriesPick{}};
                sp.pick = sp.picker.Pick(sp.bins.data(), kHalfFrame, binWidth);
                spectra.push_back(std::move(sp));
            }
        }
    }
    OctaveChain chain;
    const float binWidth = static_cast<float>(kSampleRate) / kFrameLen;
    size_t k = 0;
    for (auto _ : state) {
        for (int twice = 0; twice < 2; ++twice) {  // two spectra per frame
            const Spectrum& sp = spectra[k++ % spectra.size()];
            benchmark::DoNotOptimize(chain.Review(ChainInput{sp.pick, sp.bins.data(), kHalfFrame, binWidth, &sp.picker}));
        }
    }
    state.SetLabel("per frame (two spectra)");
}
BENCHMARK(BM_OctaveChainPeaks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The whole analysis with the harmonic check on, as --analyze and the live
// tuner run it. Arg 0: the gliding test tone; 1: the dense low note, whose
// period the check times in the samples.
void BM_FrameAnalysisChecked(benchmark::State& state) {
    BuildTables();
    const std::vector<int16_t>& source = state.range(0) ? DenseFrames() : Frames();
    PitchEstimator estimator;
    FrameAnalyzer analyzer(estimator);
    analyzer.EnableHarmonicCheck(true);
    int k = 0;
    for (auto _ : state) {
        analyzer.Analyze(source.data() + static_cast<size_t>(k++ % kFrames) * kFrameLen, false, nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameAnalysisChecked)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The fold's release test on a fresh window: the fine floor at a period
// that falls half way between two whole lags (a 350 Hz tone with partials
// to 2.8 kHz) and at twice it, as a candidate an octave above a held note
// costs it.
void BM_PeriodicityFinestPair(benchmark::State& state) {
    std::vector<int16_t> window(Periodicity::kMaxLen);
    for (size_t i = 0; i < window.size(); ++i) {
        double v = 0.0;
        for (int h = 1; h <= 8; ++h) v += 0.4 * std::sin(6.283185307179586 * h * i / 31.5 + h);
        window[i] = static_cast<int16_t>(std::lrint(8000.0 * v));
    }
    Periodicity p;
    for (auto _ : state) {
        p.Load(window.data(), static_cast<int>(window.size()));  // forgets what it measured
        benchmark::DoNotOptimize(p.Finest(31.5f, Periodicity::kLagSpread));
        benchmark::DoNotOptimize(p.Finest(63.0f, Periodicity::kLagSpread));
    }
}
BENCHMARK(BM_PeriodicityFinestPair)->Unit(benchmark::kMicrosecond);

// aubio's yinfft with buffer 1024 and hop 512: two hops per 1024-sample
// frame, as many estimates per frame as the analyzer makes.
class AubioYinFft {
public:
    AubioYinFft()
        : pitch_(new_aubio_pitch("yinfft", kFrameLen, kHalfFrame, kSampleRate)),
          hop_(new_fvec(kHalfFrame)),
          out_(new_fvec(1)) {}
    ~AubioYinFft() {
        del_aubio_pitch(pitch_);
        del_fvec(hop_);
        del_fvec(out_);
    }
    float Frame(const int16_t* frame) {
        for (int h = 0; h < 2; ++h) {
            for (int i = 0; i < kHalfFrame; ++i) {
                hop_->data[i] = static_cast<smpl_t>(frame[h * kHalfFrame + i]) / 32768.0f;
            }
            aubio_pitch_do(pitch_, hop_, out_);
        }
        return out_->data[0];
    }

private:
    aubio_pitch_t* pitch_;
    fvec_t* hop_;
    fvec_t* out_;
};

template <typename F>
double MicrosPerFrame(int frames, F&& analyse) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < frames; ++k) analyse(k);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
}

// Reports aubio's time per frame, and, measured right after on the same
// frames, the analyzer's, with the ratio aubio / analyzer; then both on the
// dense low note (aubio's time barely depends on the signal, the check's
// does).
void BM_AubioYinFft(benchmark::State& state) {
    AubioYinFft aubio;
    int k = 0;
    for (auto _ : state) benchmark::DoNotOptimize(aubio.Frame(FrameAt(k++)));

    BuildTables();
    PitchEstimator estimator;
    FrameAnalyzer analyzer(estimator);
    constexpr int kRounds = 20 * kFrames;
    const double aubioUs = MicrosPerFrame(kRounds, [&](int f) { benchmark::DoNotOptimize(aubio.Frame(FrameAt(f))); });
    const double ourUs = MicrosPerFrame(kRounds, [&](int f) { analyzer.Analyze(FrameAt(f), false, nullptr); });
    PitchEstimator checkedEstimator;
    FrameAnalyzer checked(checkedEstimator);
    checked.EnableHarmonicCheck(true);
    const double checkedUs = MicrosPerFrame(kRounds, [&](int f) { checked.Analyze(FrameAt(f), false, nullptr); });
    state.counters["aubio_us"] = aubioUs;
    state.counters["quillorax_us"] = ourUs;
    state.counters["aubio/quillorax"] = aubioUs / ourUs;
    state.counters["checked_us"] = checkedUs;
    state.counters["aubio/checked"] = aubioUs / checkedUs;

    // The same on the dense low note, the check's costliest case.
    const auto dense = [](int f) { return DenseFrames().data() + static_cast<size_t>(f % kFrames) * kFrameLen; };
    PitchEstimator denseEstimator;
    FrameAnalyzer denseChecked(denseEstimator);
    denseChecked.EnableHarmonicCheck(true);
    const double aubioDenseUs = MicrosPerFrame(kRounds, [&](int f) { benchmark::DoNotOptimize(aubio.Frame(dense(f))); });
    const double checkedDenseUs = MicrosPerFrame(kRounds, [&](int f) { denseChecked.Analyze(dense(f), false, nullptr); });
    state.counters["aubio_dense_us"] = aubioDenseUs;
    state.counters["checked_dense_us"] = checkedDenseUs;
    state.counters["aubio/checked_dense"] = aubioDenseUs / checkedDenseUs;
}
BENCHMARK(BM_AubioYinFft)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qx
