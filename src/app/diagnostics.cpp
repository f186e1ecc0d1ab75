// The diagnostic commands, timed with the millisecond tick count.
#include "app/diagnostics.h"

#include "fixed/fixed_point.h"
#include "analysis/fft.h"
#include "app/frame_pipeline.h"
#include "app/message_box.h"
#include "app/tuner_app.h"
#include "audio/sndin.h"
#include "audio/sndout.h"
#include "audio/tick_count.h"

namespace qx {
namespace {

constexpr std::size_t kTextSize = 200;
uint32_t gStopwatchStamp = 0;

// The test signal: an 88 Hz tone of timbre 26, one frame of it in frameBuf.
void RenderTestFrame(TunerApp& app) {
    app.synth.StartTone(26, 127, 88.0f, 10000);
    app.synth.Render(app.frameBuf, app.frameLen);
}

void TimeSndProc(TunerApp& app) {
    Stopwatch("", 100);
    for (int i = 0; i < 100; ++i) SndProc(app, app.frameBuf, app.frameLen, false, false);
    Stopwatch("SndProc", 100);
}

}  // namespace

void Stopwatch(const char* label, int count) {
    if (label == nullptr || label[0] == '\0') {
        gStopwatchStamp = TickCount();
        return;
    }
    const uint32_t t = TickCount() - gStopwatchStamp;
    char text[kTextSize];
    // A long label is cut to what the 200-byte report holds.
    if (std::snprintf(text, sizeof text, "%s\n\nTime = %f ms", label,
                      static_cast<double>(static_cast<float>(t) / static_cast<float>(count))) < 0) {
        return;
    }
    ShowMessage("Time Stat", text);
}

void SndProcTest(TunerApp& app) {
    RenderTestFrame(app);
    TimeSndProc(app);
}

void TimingSeries(TunerApp& app) {
    const GaussWindow window;
    char label[kTextSize];
    std::snprintf(label, sizeof label, "%dpt dbl FFT", app.frameLen);
    Stopwatch("", 100);
    for (int i = 0; i < 100; ++i) {
        DualSpectrum(app.fftLog2, 2, app.frameBuf, app.halfBuf, window, app.spectrumA,
                     app.spectrumB);
    }
    Stopwatch(label, 100);

    Stopwatch("", 10);
    for (int i = 0; i < 10; ++i) app.display->Present(&app.background, &app.overlay);
    Stopwatch("BlitBuf.MergePaint() ", 10);

    Stopwatch("", 100);
    for (int i = 0; i < 100; ++i) app.background.fade();
    Stopwatch("fade() ", 100);

    for (int v = 0; v < 8; ++v) app.synth.StartTone(26, 127, 88.0f, 10000);
    std::snprintf(label, sizeof label, "Synth 8 channels:\n %d samples", 22050);
    Stopwatch("", 10);
    for (int i = 0; i < 10; ++i) {
        const int blocks = Sndout::SampleRate() / app.outLen;
        for (int b = 0; b < blocks; ++b) app.synth.Render(app.outBuf, app.outLen);
    }
    Stopwatch(label, 10);

    RenderTestFrame(app);
    TimeSndProc(app);
}

void FormatTimingStats(const TunerApp& app, char* text, std::size_t size) {
    const uint32_t ticks = TicksPerSecond();
    const uint32_t tunerTime = app.TunerTime;
    // With no live analysis yet the rates are 0/0; show 0.0 rather than nan.
    const float seconds = static_cast<float>(app.TunerTime);
    const float fps = seconds != 0.0f
        ? static_cast<float>(ticks * static_cast<uint32_t>(app.totalFrames)) / seconds : 0.0f;
    const float bps = seconds != 0.0f
        ? static_cast<float>(ticks * static_cast<uint32_t>(app.nBlit)) / seconds : 0.0f;
    std::snprintf(text, size,
                  "%s\nTunerTime = %ld\ntotal Frames = %ld\nTuner Frame Per Sec = %4.1f\n"
                  "Blit per Sec = %4.1f\nnSndinRestart = %ld\nnSndinDrop = %ld",
                  "(" QX_BUILD_TYPE " Build)", static_cast<long>(tunerTime / ticks),
                  static_cast<long>(app.totalFrames), static_cast<double>(fps),
                  static_cast<double>(bps), static_cast<long>(app.nSndinRestart),
                  static_cast<long>(app.nSndinDrop));
}

void ShowStatistics(TunerApp& app) {
    char text[kTextSize];
    FormatTimingStats(app, text, sizeof text);
    ShowMessage("timing and FPS stat", text);
    Sndout::FormatStats(text, sizeof text);
    ShowMessage("Sound Out Stat", text);
    Sndin::FormatStats(text, sizeof text);
    ShowMessage("Sound In Stat", text);
}

void DrawingTest(TunerApp& app) {
    app.overlay.colour = 0xFF0F;
    app.overlay.plot(50, 150);
    app.display->BlitTest(&app.overlay);
    app.display->Present(&app.background, &app.overlay);
}

void PrintExitStats(const TunerApp& app, std::FILE* out) {
    // The overflow count lives in capture's own statistics text.
    char sndin[kTextSize];
    Sndin::FormatStats(sndin, sizeof sndin);
    long overflows = 0;
    if (std::sscanf(sndin, "nSndinOverflow = %ld", &overflows) != 1) overflows = 0;
    const double frames = app.totalFrames > 0 ? app.totalFrames : 1;
    const double analysisUs = static_cast<double>(app.analysisNs) / 1000.0 / frames;
    const double viewUs = static_cast<double>(app.viewNs) / 1000.0 / frames;
    std::fprintf(out,
                 "quillorax: frames analysed %ld, pictures shown %ld, frames dropped %ld, "
                 "capture restarts %ld, capture overflows %ld, analysis %.1f us per frame "
                 "(and %.1f us of view updates)",
                 static_cast<long>(app.totalFrames), static_cast<long>(app.nBlit),
                 static_cast<long>(app.nSndinDrop), static_cast<long>(app.nSndinRestart),
                 overflows, analysisUs, viewUs);
    if (app.strobePictures > 0 && app.TunerTime > 0) {
        std::fprintf(out, ", strobe pictures %ld (%.1f per second)", static_cast<long>(app.strobePictures),
                     app.strobePictures * 1000.0 / app.TunerTime);
    }
    std::fputc('\n', out);
}

}  // namespace qx
