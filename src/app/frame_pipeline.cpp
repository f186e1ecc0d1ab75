// The tick in its three modes and SndProc on the shared analysis path.
#include "app/frame_pipeline.h"

#include <chrono>
#include <thread>

#include "analysis/frame_analyzer.h"
#include "app/live_feed.h"
#include "app/tuner_app.h"
#include "audio/sndin.h"
#include "audio/sndout.h"
#include "audio/stall_rule.h"
#include "audio/tick_count.h"

namespace qx {
namespace {

constexpr uint16_t kScopeTone = 0x0F9F;  // cyan: the synthesizer's output
constexpr uint16_t kScopeLive = 0xF0FF;  // magenta: the microphone

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using Clock = std::chrono::steady_clock;

int64_t Nanoseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
}

// Where a reported pitch goes: the idle timer, the scope delay, the view.
// Keeps the time spent here, so that the statistics can tell the analysis
// from the drawing it causes.
class PitchToView final : public PitchListener {
public:
    // `samples`: the `count` samples the readings come from (their level goes to the feed).
    PitchToView(TunerApp& app, const int16_t* samples, int count) : app_(app), samples_(samples), count_(count) {}
    void OnPitch(float f, SpectrumSlot slot) override {
        // A reading older than a preview already shown would step the
        // picture, the trace and the feed back in time.
        const double seconds = EndSeconds(WindowEnd(slot));
        if (seconds <= app_.previewEnd) return;
        Show(f, seconds);
    }
    // The time of a window that ends `end` samples after the frame's start
    // (the view's clock stands there).
    double EndSeconds(int end) const { return app_.tunerView.clock + end / double{kSampleRate}; }
    // A reading whose window ended at `seconds` on the view's clock.
    void Show(float f, double seconds) {
        const Clock::time_point start = Clock::now();
        TunerView& view = app_.tunerView;
        view.readingSeconds = seconds;
        if (app_.resetIdleTimer != nullptr) app_.resetIdleTimer();
        const float rate = static_cast<float>(Sndin::SampleRate());
        app_.phaseScope.SetDelay(static_cast<double>(rate / f * 0.25f));
        app_.tunerView.OnFrequency(f);
        if (app_.feed != nullptr) {
            // Both spectra of a frame share its samples: their level is summed once.
            if (!levelKnown_) levelDb_ = LevelDb(samples_, count_);
            levelKnown_ = true;
            app_.feed->OnReading(view, f, levelDb_);
        }
        viewNs += Nanoseconds(start, Clock::now());
    }
    int64_t viewNs = 0;

private:
    TunerApp& app_;
    const int16_t* samples_;
    int count_;
    bool levelKnown_ = false;
    float levelDb_ = 0.0f;
};

// With a window to wait on, a tuner that shows nothing of what it hears
// (hidden, or its picture paused) does not listen meanwhile: an open
// capture would cost its threads a wake-up per buffer for samples nobody
// reads, and keep the microphone from others. It listens again, to fresh
// samples, on the first tick that shows them. Without a window the
// one-frame-a-tick rules hold.
void ListenOnlyWhileShown(TunerApp& app) {
    if (app.waitForMessage == nullptr) return;
    const bool shown = app.ready && !app.inactive && !app.tunerView.frozen;
    if (shown != Sndin::Resting()) return;
    if (shown) {
        Sndin::Listen();
    } else {
        Sndin::Rest();
    }
}

// Capture opened by anyone but the stall rule (start-up, the end of a rest,
// another device): a fresh open, with the first samples' full patience.
void NoticeOpens(TunerApp& app) {
    const uint32_t starts = Sndin::Starts();
    if (starts == app.seenStarts) return;
    app.seenStarts = starts;
    app.stall.Opened(TickCount(), true);
    if (app.tunerView.NoSoundShown()) {
        app.tunerView.ClearNoSound();
        app.display->Present(&app.background, &app.overlay);
    }
}

// One failed poll for a frame through the stall rule. True when the tick
// is to end without a frame: after a restart, or after kLongestWaitMs.
bool WatchStall(TunerApp& app) {
    const uint32_t now = TickCount();
    const StallRule::Step step = app.stall.Poll(now, Sndin::Delivered());
    if (step == StallRule::Step::kRestart) {
        app.nSndinRestart += 1;
        Sndin::Suspend();
    } else if (step == StallRule::Step::kReopen) {
        Sndin::Reopen();
        app.stall.Opened(TickCount(), false);
        app.seenStarts = Sndin::Starts();
    }
    if (app.stall.Silent(now) && !app.tunerView.NoSoundShown()) {
        app.tunerView.ShowNoSound(Sndin::SourceName());
        app.display->Present(&app.background, &app.overlay);
        app.presentedMs = now;
    }
    if (step != StallRule::Step::kRestart && app.waitMs < kLongestWaitMs) return false;
    app.waitMs = 0;
    return true;
}

// While a frame is still arriving: a new note's first reading from the
// samples come so far (the default chain only), shown some 20 ms after its
// onset instead of at the end of the frame that holds it; the frame's own
// readings follow as ever. Once per new capture buffer; nothing allocated.
// True when it presented a reading.
bool PreviewOnset(TunerApp& app) {
    if (!app.harmonicCheck) return false;
    const unsigned since = Sndin::AvailableSamples();
    if (since == app.previewed || since >= static_cast<unsigned>(app.frameLen)) return false;
    app.previewed = since;
    const int count = static_cast<int>(since);
    if (!Sndin::PeekUnread(app.sinceBuf, count)) return false;
    const float f = app.analyzer->Preview(app.sinceBuf, count);
    if (!(f > 0.0f)) return false;
    PitchToView report(app, app.sinceBuf, count);
    report.Show(f, report.EndSeconds(count));
    app.previewEnd = app.tunerView.readingSeconds;
    app.display->Present(&app.background, &app.overlay);
    app.presentedMs = TickCount();
    return true;
}

// A frame came: samples flow, and a notice of silence goes.
void HeardFrame(TunerApp& app) {
    app.waitMs = 0;
    app.previewed = 0;
    app.stall.Heard(TickCount());
    if (app.tunerView.NoSoundShown()) app.tunerView.ClearNoSound();
}

}  // namespace

uint32_t ElapsedMs(uint32_t& stamp) {
    const uint32_t now = TickCount();
    const uint32_t elapsed = now - stamp;
    stamp = now;
    return elapsed;
}

uint32_t TicksPerSecond() { return 1000; }

bool AnimateStrobe(TunerApp& app) {
    TunerView& view = app.tunerView;
    if (view.mode != ViewMode::Strobe || view.frozen) return false;
    // A pause longer than a few pictures (a dialog, playback) is not shown
    // as one big jump.
    constexpr uint32_t kLongestStepMs = 100;
    const uint32_t ms = ElapsedMs(app.strobeStamp);
    view.AnimateStrobe(static_cast<float>(ms < kLongestStepMs ? ms : kLongestStepMs) / 1000.0f);
    app.strobePictures += 1;
    return true;
}

void SndProc(TunerApp& app, const int16_t* samples, int count, bool displayOnly,
             bool skipDrawing) {
    // The strobe bands take the scope's place.
    const bool scope = app.tunerView.mode == ViewMode::Spiral;
    if (!skipDrawing) {
        app.background.fade();
        app.background.colour = displayOnly ? kScopeTone : kScopeLive;
        // The scope always shows one analysis frame, whatever count is.
        if (scope) app.phaseScope.Draw(samples, app.frameLen);
    }
    if (displayOnly) return;
    (void)count;  // the analysis path always takes one whole frame
    const Clock::time_point start = Clock::now();
    PitchToView report(app, samples, app.frameLen);
    app.analyzer->Analyze(samples, app.tunerView.singing, &report);
    app.previewEnd = -1.0;
    const int64_t total = Nanoseconds(start, Clock::now());
    app.tunerView.OnSamples(samples, app.frameLen);  // the strobe: not the analysis's time
    app.analysisNs += static_cast<uint64_t>(total - report.viewNs);
    app.viewNs += static_cast<uint64_t>(report.viewNs);
    app.TunerTime += ElapsedMs(app.tunerStamp);  // unsigned: wraps, never overflows
    app.totalFrames += 1;
}

void IdleTick(TunerApp& app) {
    ListenOnlyWhileShown(app);
    // No stream stays open on the sound server while nothing sounds.
    Sndout::RestWhenQuiet();
    if (app.inactive || !app.ready) {
        ElapsedMs(app.tunerStamp);
        if (app.waitForMessage != nullptr) {
            app.waitForMessage(kIdleWaitMs);
        } else {
            Sleep(kIdleSleepMs);
        }
        return;
    }
    const bool playing = app.synth.idle == 0;
    const bool frozen = app.tunerView.frozen;
    if (frozen || playing) ElapsedMs(app.tunerStamp);

    while (Sndin::FillPercent() > kDropAbovePercent) {
        if (!Sndin::ReadFrame(app.frameBuf, app.frameLen)) break;
        app.nSndinDrop += 1;
        app.tunerView.clock += static_cast<double>(app.frameLen) / kSampleRate;  // heard, not analysed
    }

    if (playing) {
        app.synth.Render(app.outBuf, app.outLen);
        if (!frozen) SndProc(app, app.outBuf, app.outLen, true, false);
        app.display->Present(&app.background, &app.overlay);
        app.presentedMs = TickCount();
        Sndout::Write(app.outBuf, app.outLen);
        return;
    }

    // A frozen picture shows nothing new, so the tick does not poll for
    // frames every 11 ms: capture rests (ListenOnlyWhileShown), anything
    // queued is passed over, and the tick waits for the user (a window
    // message) for about a frame's time; the menus still answer. Nothing is
    // presented: only input changes a frozen picture, and input presents
    // itself (PresentAfterInput). Without a window to wait on, one frame
    // and one picture a tick. (The pass is bounded: with no capture open,
    // every read succeeds.)
    if (frozen && app.waitForMessage != nullptr) {
        for (unsigned n = Sndin::AvailableSamples() / static_cast<unsigned>(app.frameLen);
             n > 0 && Sndin::ReadFrame(app.frameBuf, app.frameLen); --n) {
        }
        app.waitMs = 0;
        app.waitForMessage(kIdleWaitMs);
        return;
    }

    NoticeOpens(app);
    const bool strobe = app.tunerView.mode == ViewMode::Strobe;
    const int pollMs = strobe ? kStrobePollMs : kPollMs;
    while (!Sndin::ReadFrame(app.frameBuf, app.frameLen)) {
        Sleep(pollMs);
        app.waitMs += pollMs;
        // The bands keep moving between frames: only their rows are merged.
        if (strobe && TickCount() - app.strobeStamp >= kStrobeFrameMs && AnimateStrobe(app)) {
            const StrobeBands& b = app.tunerView.bands;
            const int top = b.BandTop(0);
            app.display->MergePaint(&app.background, &app.overlay, 0, top, app.background.width,
                                    b.BandTop(StrobeBands::kBands - 1) + b.BandHeight() - top);
        }
        // A new note shown before its frame is whole ends the tick: the
        // next one waits on for the frame.
        if (PreviewOnset(app)) return;
        // A microphone that is slow to start, silent or gone: the window's
        // messages are handled between waits, and the stall rule restarts
        // capture at its own pace. The next tick waits on.
        if (WatchStall(app)) return;
    }
    HeardFrame(app);
    if (!frozen) SndProc(app, app.frameBuf, app.frameLen, false, false);

    const int queued = static_cast<int>(Sndin::AvailableSamples());
    for (int i = 0; i < queued / app.frameLen + 1; ++i) {
        if (app.tunerView.frozen) continue;
        if (Sndin::ReadFrame(app.frameBuf, app.frameLen)) {
            SndProc(app, app.frameBuf, app.frameLen, false, true);
        }
    }
    AnimateStrobe(app);
    if (!app.tunerView.frozen) app.tunerView.AnimateTrace();
    app.display->Present(&app.background, &app.overlay);
    app.presentedMs = TickCount();
    app.nBlit += 1;
}

void PresentAfterInput(TunerApp& app) {
    if (!app.ready || app.inactive) return;
    const uint32_t now = TickCount();
    const bool ticksPresent = !(app.tunerView.frozen && app.waitForMessage != nullptr);
    if (ticksPresent && now - app.presentedMs < static_cast<uint32_t>(kStalePictureMs)) return;
    app.display->Present(&app.background, &app.overlay);
    app.presentedMs = now;
}

}  // namespace qx
