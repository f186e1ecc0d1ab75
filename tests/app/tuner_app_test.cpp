// The application object in-process: start-up, the tick's modes, commands, taps, settings.
#include "app/tuner_app.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "analysis/frame_analyzer.h"
#include "app/commands.h"
#include "app/diagnostics.h"
#include "app/frame_pipeline.h"
#include "app/input_choice.h"
#include "app/live_feed.h"
#include "app/main_window.h"
#include "app/settings_io.h"
#include "app/view_choice.h"
#include "audio/sndin.h"
#include "audio/test_wave_in.h"
#include "audio/tick_count.h"
#include "os/help_viewer.h"
#include "os/settings_store.h"
#include "render/picture_geometry.h"
#include "resources/command_table.h"
#include "support/file_size_limit.h"
#include "support/run_binary.h"
#include "support/scratch_files.h"

// Counts heap allocations while `gCounting` is set, to show that a tick in
// steady state allocates nothing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
static std::atomic<long> gAllocations{0};
static std::atomic<bool> gCounting{false};

void* operator new(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qx {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Capture hands on whole device buffers only, so tests feed whole buffers.
size_t WholeBuffers(size_t samples) {
    const size_t b = Sndin::kBufferSamples;
    return (samples + b - 1) / b * b;
}

// A tone with five harmonics of falling amplitude, at least `samples` long
// and cut to whole capture buffers.
std::vector<int16_t> Tone(double hz, size_t samples, double amplitude = 6000.0) {
    samples = WholeBuffers(samples);
    std::vector<int16_t> s(samples);
    for (size_t i = 0; i < samples; ++i) {
        double v = 0.0;
        for (int h = 1; h <= 5; ++h) v += std::sin(kTwoPi * hz * h * i / kSampleRate) / h;
        s[i] = static_cast<int16_t>(std::lrint(amplitude * v / 2.0));
    }
    return s;
}

std::string SettingsPath(const std::string& root) {
    return root + "/quillorax/settings";
}

// One application on a test microphone, started and shut down per test,
// with its settings in a scratch directory.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);  // boxes go to stderr
        Sndin::UseWaveIn(&mic_);
        Start();
    }
    void TearDown() override {
        Stop();
        Sndin::UseWaveIn(nullptr);
    }

    void Start() {
        app_ = std::make_unique<TunerApp>(display_);
        AttachMainWindow(nullptr, app_.get());
        ASSERT_TRUE(StartUp(*app_, kPictureWidth, kPictureHeight).IsOk());
    }
    void Stop() {
        if (!app_) return;
        // Capture keeps reporting what was left unread until the next run's
        // first buffer arrives: read it all, so each test starts from zero.
        static int16_t sink[Sndin::kBufferSamples * Sndin::kBufferCount];
        const unsigned left = Sndin::AvailableSamples();
        if (left > 0) Sndin::ReadFrame(sink, static_cast<int>(left));
        ShutDown(*app_);
        AttachMainWindow(nullptr, nullptr);
        app_.reset();
    }

    // Records the samples and waits until capture holds at least `total`
    // samples (all of them when nothing else is queued). A fresh start may
    // still report the last run's count until its first buffer arrives, so
    // the wait is for a total, not for an increase.
    void Feed(const std::vector<int16_t>& samples, size_t total = 0) {
        if (total == 0) total = samples.size();
        mic_.Feed(samples.data(), samples.size());
        ASSERT_TRUE(WaitUntil([&] { return Sndin::AvailableSamples() >= total; }));
    }

    // Ticks `ticks` times, each after two frames of `tone`: what the ticks
    // after the first three (the warm-up) allocated.
    long SteadyTickAllocations(const std::vector<int16_t>& tone, int ticks) {
        long allocations = 0;
        for (int tick = 0; tick < ticks; ++tick) {
            Feed(tone, 2 * kFrameLen);
            gAllocations = 0;
            gCounting = tick >= 3;
            IdleTick(*app_);
            gCounting = false;
            allocations += gAllocations;
        }
        return allocations;
    }

    int CountPixels(const BlitBuf& layer, uint16_t colour) const {
        int n = 0;
        for (int i = 0; i < layer.count; ++i) n += layer.pixels[i] == colour;
        return n;
    }

    ScratchDir config_;
    TestWaveIn mic_;
    Display display_;
    std::unique_ptr<TunerApp> app_;
};

TEST_F(AppTest, StartUpLeavesTheDesignedState) {
    TunerApp& app = *app_;
    EXPECT_EQ(app.ready, 1);
    EXPECT_EQ(app.inactive, 0);
    EXPECT_EQ(app.frameLen, 1024);
    EXPECT_EQ(app.outLen, 4410);
    EXPECT_EQ(app.sndoutOk, 0);  // no output device in this test: tones run silently
    EXPECT_FLOAT_EQ(app.tunerView.tracker.a4, 440.0f);
    EXPECT_EQ(app.tunerView.presetCommand, 0);  // a zero record: Guitar is selected
    EXPECT_EQ(app.background.fadeRate, 60);
    EXPECT_EQ(app.phaseScope.centreX, kPictureWidth / 2);
    EXPECT_EQ(app.phaseScope.centreY, kScopeCentreY);
    for (int i = 0; i < kFrameLen; ++i) ASSERT_EQ(app.halfBuf[i], 0);
}

TEST_F(AppTest, LiveTickAnalysesEveryQueuedFrameAndPresentsOnce) {
    Feed(Tone(440.0, 3 * kFrameLen));  // 3303 samples
    IdleTick(*app_);
    // The frame waited for, then q / N + 1 = 3 catch-up passes of which two read.
    EXPECT_EQ(app_->totalFrames, 3);
    EXPECT_EQ(app_->nBlit, 1);
    EXPECT_EQ(Sndin::AvailableSamples(), WholeBuffers(3 * kFrameLen) - 3 * kFrameLen);
    EXPECT_NEAR(app_->tunerView.tracker.freq, 440.0f, 2.0f);
    EXPECT_EQ(app_->tunerView.tracker.nearestNote, 69);
    // The scope's quarter period at the capture rate: 6.26 samples at 440 Hz.
    EXPECT_EQ(app_->phaseScope.delayInt, 6);
    EXPECT_GT(CountPixels(app_->background, 0xF0FF), 0);  // magenta scope of the microphone
}

// While capture is stalled no tick presents, so a tap presents itself: the
// slider's new A4 reaches the screen at once. Right after a tick's picture
// the tap waits for the next tick, as it always did.
TEST_F(AppTest, ATapWhileCaptureIsStalledIsPresented) {
    const A4Slider& slider = app_->tunerView.slider;
    const auto screen = [&] {
        return std::vector<uint16_t>(display_.Surface(), display_.Surface() + kPictureWidth * kPictureHeight);
    };
    struct Case { const char* name; bool tickJustPresented; bool presented; };
    for (const Case c : {Case{"stalled", false, true}, Case{"ticking", true, false}}) {
        SCOPED_TRACE(c.name);
        if (c.tickJustPresented) {
            Feed(Tone(440.0, kFrameLen));
            IdleTick(*app_);
        } else {
            app_->presentedMs = TickCount() - kStalePictureMs;  // no tick for a while
        }
        const std::vector<uint16_t> before = screen();
        const int16_t x = static_cast<int16_t>(slider.x + (c.tickJustPresented ? slider.width / 4 : slider.width * 3 / 4));
        OnTap(*app_, x, static_cast<int16_t>(slider.y + 7));
        EXPECT_EQ(screen(), before) << "a tap only draws into the layers";
        PresentAfterInput(*app_);
        EXPECT_EQ(screen() != before, c.presented);
    }
}

TEST_F(AppTest, InactiveTickTouchesNothing) {
    Feed(Tone(440.0, 2 * kFrameLen));
    app_->inactive = 1;
    IdleTick(*app_);
    EXPECT_EQ(app_->totalFrames, 0);
    EXPECT_EQ(app_->nBlit, 0);
    EXPECT_EQ(Sndin::AvailableSamples(), WholeBuffers(2 * kFrameLen));
}

TEST_F(AppTest, FrozenTickConsumesOneFrameAndAnalysesNone) {
    ASSERT_EQ(OnCommand(*app_, commands::kPause), 1);
    ASSERT_TRUE(app_->tunerView.frozen);
    Feed(Tone(440.0, 3 * kFrameLen));
    IdleTick(*app_);
    EXPECT_EQ(app_->totalFrames, 0);
    EXPECT_EQ(app_->TunerTime, 0);
    EXPECT_EQ(app_->nBlit, 1);
    EXPECT_EQ(Sndin::AvailableSamples(), WholeBuffers(3 * kFrameLen) - kFrameLen);
}

// With a window to wait on, a frozen tick passes over every queued frame
// and waits for the user once, instead of polling for frames; it still
// analyses none.
int gFrozenWaits = 0;
int gFrozenWaitMs = 0;
void CountWait(int ms) {
    gFrozenWaits += 1;
    gFrozenWaitMs = ms;
}

TEST_F(AppTest, FrozenTickWithAWindowPassesOverTheQueueAndWaits) {
    ASSERT_EQ(OnCommand(*app_, commands::kPause), 1);
    app_->waitForMessage = CountWait;
    gFrozenWaits = 0;
    Feed(Tone(440.0, 3 * kFrameLen));
    IdleTick(*app_);
    app_->waitForMessage = nullptr;
    EXPECT_EQ(app_->totalFrames, 0);
    EXPECT_EQ(gFrozenWaits, 1);
    EXPECT_EQ(gFrozenWaitMs, kIdleWaitMs);
    EXPECT_LT(Sndin::AvailableSamples(), static_cast<size_t>(kFrameLen));
}

// With a window, a tuner that shows nothing of what it hears (picture
// paused, window hidden) lets capture rest, so no thread wakes for samples
// nobody reads; the first tick that shows them again listens, to fresh
// samples only. Without a window capture never rests.
TEST_F(AppTest, CaptureRestsWhileFrozenOrHiddenAndListensAgainWhenShown) {
    struct Case { const char* name; bool frozen; uint8_t inactive; };
    for (const Case c : {Case{"frozen", true, 0}, Case{"hidden", false, 1}}) {
        SCOPED_TRACE(c.name);
        app_->tunerView.frozen = c.frozen;
        app_->inactive = c.inactive;
        app_->waitForMessage = CountWait;
        const int before = app_->totalFrames;
        Feed(Tone(440.0, 2 * kFrameLen));
        IdleTick(*app_);
        EXPECT_TRUE(Sndin::Resting());
        EXPECT_FALSE(mic_.running);
        EXPECT_EQ(Sndin::AvailableSamples(), 0u);
        EXPECT_EQ(app_->totalFrames, before);

        app_->tunerView.frozen = false;
        app_->inactive = 0;
        const std::vector<int16_t> tone = Tone(440.0, kFrameLen);  // one frame and a few samples
        std::thread later([&] {  // sound that comes while the tick waits for a frame
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            mic_.Feed(tone.data(), tone.size());
        });
        IdleTick(*app_);
        later.join();
        app_->waitForMessage = nullptr;
        EXPECT_FALSE(Sndin::Resting());
        EXPECT_TRUE(mic_.running);
        EXPECT_EQ(app_->nSndinRestart, 0);
        EXPECT_EQ(app_->totalFrames, before + 1) << "only a frame heard after listening again";
    }
}

TEST_F(AppTest, OverFullQueueIsDroppedToSeventyPercent) {
    // 9175 of 11010 samples: 83 %, then 74 %, then 64 % after two drops.
    Feed(Tone(440.0, 9000));
    IdleTick(*app_);
    EXPECT_EQ(app_->nSndinDrop, 2);
    EXPECT_EQ(app_->nBlit, 1);
}

TEST_F(AppTest, TappedNotePlaysAndTheNextTickShowsItsScopeInCyan) {
    TunerView& view = app_->tunerView;
    const int semitone = 9;  // the A of the lowest turn
    const auto p = view.spiral.notePositions[semitone];
    ASSERT_EQ(OnTap(*app_, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)), 1);
    EXPECT_EQ(app_->synth.idle, 0);
    EXPECT_EQ(view.spiral.selectedNote, -1);  // played once, not again by a later tap
    const int before = app_->nBlit;
    IdleTick(*app_);  // playback: render, cyan scope, present, (silent) write
    EXPECT_EQ(app_->nBlit, before);
    EXPECT_GT(CountPixels(app_->background, 0x0F9F), 0);
    EXPECT_EQ(CountPixels(app_->background, 0xF0FF), 0);
}

TEST_F(AppTest, UsedTapUnfreezesAndAMissDoesNot) {
    OnCommand(*app_, commands::kPause);
    ASSERT_EQ(OnTap(*app_, 2, 260), 0);  // nothing there
    EXPECT_TRUE(app_->tunerView.frozen);
    EXPECT_EQ(OnTap(*app_, 10, -1), 0);  // negative y: default processing
    const auto p = app_->tunerView.spiral.notePositions[0];
    ASSERT_EQ(OnTap(*app_, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)), 1);
    EXPECT_FALSE(app_->tunerView.frozen);
}

TEST_F(AppTest, CommandsOfTheDispatcher) {
    EXPECT_EQ(OnCommand(*app_, commands::kFreeze), 1);
    EXPECT_TRUE(app_->tunerView.frozen);
    EXPECT_EQ(OnCommand(*app_, commands::kUnfreeze), 1);
    EXPECT_FALSE(app_->tunerView.frozen);
    EXPECT_EQ(OnCommand(*app_, commands::kTestButton), 0);  // does nothing
    EXPECT_EQ(OnCommand(*app_, 12345), 0);
    EXPECT_EQ(OnCommand(*app_, commands::kViolin), 1);
    EXPECT_EQ(app_->tunerView.presetCommand, commands::kViolin);
    EXPECT_EQ(OnCommand(*app_, commands::kClose), 1);
    EXPECT_EQ(app_->ready, 0);
    IdleTick(*app_);  // the remaining tick idles
    EXPECT_EQ(app_->nBlit, 0);
}

TEST_F(AppTest, WindowProcedureActivationAndQuit) {
    WindowMessage m;
    m.kind = WindowMessageKind::kActivate;
    m.state = 0;  // minimised or hidden
    WindowProc(*app_, m);
    EXPECT_EQ(app_->inactive, 1);
    m.state = 2;  // any non-zero state activates, as 1 does
    WindowProc(*app_, m);
    EXPECT_EQ(app_->inactive, 0);

    // Every way out deactivates before the window closes, so the last tick
    // idles: Ctrl+Q, and the close of the window manager or of a signal.
    WindowMessage quit;
    quit.kind = WindowMessageKind::kCommand;
    quit.command = commands::kQuit;
    WindowMessage close;
    close.kind = WindowMessageKind::kClose;
    for (const WindowMessage& way : {quit, close}) {
        SCOPED_TRACE(static_cast<int>(way.kind));
        m.kind = WindowMessageKind::kActivate;
        m.state = 1;
        WindowProc(*app_, m);
        const int32_t shown = app_->nBlit;
        WindowProc(*app_, way);
        EXPECT_EQ(app_->inactive, 1);
        EXPECT_EQ(app_->ready, 1);
        IdleTick(*app_);
        EXPECT_EQ(app_->nBlit, shown);
    }
}

// F1 on a machine without xdg-open: said once on stderr, naming the
// manual, however often it is pressed; no box.
TEST_F(AppTest, ManualWithoutAViewerIsSaidOnce) {
    ScratchDir data;
    std::ofstream(data.File("Quillorax.htm")) << "<html></html>";
    const HelpViewer viewer(data.Path(), "");
    SetHelpViewer(&viewer);
    const char* path = std::getenv("PATH");
    const std::string keep = path ? path : "/usr/bin:/bin";
    setenv("PATH", data.File("no-programs-here").c_str(), 1);
    WindowMessage f1;
    f1.kind = WindowMessageKind::kCommand;
    f1.command = commands::kManual;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) WindowProc(*app_, f1);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("PATH", keep.c_str(), 1);
    SetHelpViewer(nullptr);
    EXPECT_EQ(said, "quillorax: cannot open the manual: xdg-open is not installed (the manual is " +
                        data.File("Quillorax.htm") + ")\n");
}

// Ctrl+Shift+R times the analysis and exercises the widgets; the user's
// reference, preset and the widgets' places come out as they went in.
TEST_F(AppTest, ResetViewDiagnosticKeepsTheUsersState) {
    OnCommand(*app_, commands::kViolin);
    const A4Slider& slider = app_->tunerView.slider;
    OnTap(*app_, static_cast<int16_t>(slider.x + slider.width / 4), static_cast<int16_t>(slider.y + 7));
    TunerView& view = app_->tunerView;
    const float a4 = view.tracker.a4;
    ASSERT_NE(a4, 440.0f);
    const auto notePositions = view.spiral.notePositions;
    const int meterX = view.meter.x, meterTop = view.meter.top;
    Settings before = app_->settings;
    view.StoreSettings(before);

    testing::internal::CaptureStderr();
    ASSERT_EQ(OnCommand(*app_, commands::kSndProcTestAndReset), 1);
    testing::internal::GetCapturedStderr();

    EXPECT_FLOAT_EQ(view.tracker.a4, a4);
    EXPECT_TRUE(view.tracker.fixedNotes) << "the header still says Violin: the range must not follow";
    EXPECT_EQ(view.presetCommand, commands::kViolin);
    EXPECT_EQ(view.meter.x, meterX);
    EXPECT_EQ(view.meter.top, meterTop);
    EXPECT_EQ(view.spiral.notePositions, notePositions) << "taps must still hit their notes";
    Settings after = app_->settings;
    view.StoreSettings(after);
    EXPECT_EQ(std::memcmp(before.bytes, after.bytes, Settings::kSize), 0);
    // A tap on a note plays that note, as before the diagnostic.
    const auto p = view.spiral.notePositions[0];
    OnTap(*app_, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    EXPECT_EQ(app_->synth.idle, 0);
}

// 24.8 days of analysis pass 2^31 ms: the counter wraps as unsigned
// arithmetic does, never as a signed overflow.
TEST_F(AppTest, TunerTimePassesTwoToTheThirtyFirstMilliseconds) {
    app_->TunerTime = 0x7FFFFFF0u;
    Feed(Tone(440.0, kFrameLen));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    IdleTick(*app_);
    ASSERT_GT(app_->totalFrames, 0);
    EXPECT_GT(app_->TunerTime, 0x80000000u);
    char text[200];
    FormatTimingStats(*app_, text, sizeof text);
    EXPECT_NE(std::string(text).find("\nTunerTime = 2147483\n"), std::string::npos) << text;
}

// A save that fails (here: a file-size limit, which binds the superuser
// too) is said once on stderr; the old record stays whole.
TEST_F(AppTest, AFailedSaveIsSaidAndKeepsTheOldRecord) {
    Stop();
    Start();  // the record exists now, with the defaults
    const std::string path = SettingsPath(config_.Path());
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> old((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(old.size(), 104u);
    const A4Slider& slider = app_->tunerView.slider;
    OnTap(*app_, static_cast<int16_t>(slider.x + slider.width / 4), static_cast<int16_t>(slider.y + 7));
    FileSizeLimit limit(10);
    ASSERT_TRUE(limit.IsSet());
    // stderr into a pipe: a captured file would be cut by the limit too.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::fflush(stderr);
    const int keep = dup(2);
    dup2(fds[1], 2);
    Stop();
    std::fflush(stderr);
    dup2(keep, 2);
    close(keep);
    close(fds[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    limit.Lift();
    EXPECT_EQ(said, "quillorax: cannot save the settings to " + path +
                        ": File too large; the previous file is kept\n");
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::vector<char>((std::istreambuf_iterator<char>(again)), {}), old);
    Start();
}

// A record that is there but cannot be read (here a FIFO in its place) is
// said at start and kept: defaults are not saved over it.
TEST_F(AppTest, ARecordThatCannotBeReadIsKeptAndSaid) {
    Stop();
    const std::string path = SettingsPath(config_.Path());
    std::remove(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    Start();
    Stop();
    const std::string said = testing::internal::GetCapturedStderr();
    const size_t at = said.find("quillorax: cannot read the settings in " + path);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find("settings", said.find('\n', at)), std::string::npos) << "said once, in one line";
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    std::remove(path.c_str());
    Start();
}

// The diagnostic commands report through headless boxes in this test.
TEST_F(AppTest, DiagnosticCommandsReportTheirTexts) {
    testing::internal::CaptureStderr();
    ASSERT_EQ(OnCommand(*app_, commands::kShowStatistics), 1);
    const std::string stats = testing::internal::GetCapturedStderr();
    EXPECT_NE(stats.find("timing and FPS stat: (" QX_BUILD_TYPE " Build)\nTunerTime = 0\n"), std::string::npos);
    EXPECT_NE(stats.find("Sound Out Stat: "), std::string::npos);
    EXPECT_NE(stats.find("Sound In Stat: nSndinOverflow = 0"), std::string::npos);

    testing::internal::CaptureStderr();
    ASSERT_EQ(OnCommand(*app_, commands::kTimingSeries), 1);
    const std::string series = testing::internal::GetCapturedStderr();
    size_t at = 0;
    for (const char* label : {"1024pt dbl FFT", "BlitBuf.MergePaint() ", "fade() ",
                              "Synth 8 channels:\n 22050 samples", "SndProc"}) {
        at = series.find(std::string("Time Stat: ") + label + "\n\nTime = ", at);
        EXPECT_NE(at, std::string::npos) << label;
    }
    EXPECT_EQ(app_->synth.idle, 0);  // a test tone still sounds: playback follows
    EXPECT_EQ(app_->totalFrames, 100);

    testing::internal::CaptureStderr();
    ASSERT_EQ(OnCommand(*app_, commands::kDrawingTest), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(app_->overlay.getPixel(50, 150), 0xFF0F);
}

// The About box says the version --version prints (the project's one) and
// points at no address that goes nowhere.
TEST_F(AppTest, AboutBoxNamesTheProgramsOwnVersion) {
    testing::internal::CaptureStderr();
    ShowAbout();
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text.rfind("About Quillorax: Quillorax " QX_VERSION "\n", 0), 0u) << text;
    EXPECT_EQ(text.find("example."), std::string::npos) << text;
    ScratchDir dir;
    EXPECT_EQ(RunBinary(dir, "--version").out, "quillorax " QX_VERSION "\n");
}

TEST_F(AppTest, StatisticsTextBeforeAnyAnalysis) {
    char text[200];
    FormatTimingStats(*app_, text, sizeof text);
    EXPECT_STREQ(text,
                 "(" QX_BUILD_TYPE " Build)\nTunerTime = 0\ntotal Frames = 0\nTuner Frame Per Sec =  0.0\n"
                 "Blit per Sec =  0.0\nnSndinRestart = 0\nnSndinDrop = 0");
}

TEST_F(AppTest, SettingsSurviveARestart) {
    OnCommand(*app_, commands::kCustom1);
    // Two notes added to Custom 1 by tapping them, and A4 moved by the slider.
    const auto a = app_->tunerView.spiral.notePositions[4];
    const auto b = app_->tunerView.spiral.notePositions[11];
    OnTap(*app_, static_cast<int16_t>(a.x), static_cast<int16_t>(a.y));
    OnTap(*app_, static_cast<int16_t>(b.x), static_cast<int16_t>(b.y));
    const int8_t first = app_->tunerView.current.notes[0];
    ASSERT_EQ(app_->tunerView.current.noteCount, 2);
    const A4Slider& slider = app_->tunerView.slider;
    OnTap(*app_, static_cast<int16_t>(slider.x + slider.width / 4), static_cast<int16_t>(slider.y + 7));
    const float a4 = app_->tunerView.tracker.a4;
    ASSERT_NE(a4, 440.0f);
    Stop();

    std::ifstream stored(SettingsPath(config_.Path()), std::ios::binary | std::ios::ate);
    ASSERT_TRUE(stored.good());
    EXPECT_EQ(stored.tellg(), 104);

    Start();
    EXPECT_EQ(app_->tunerView.presetCommand, commands::kCustom1);
    EXPECT_FLOAT_EQ(app_->tunerView.tracker.a4, a4);
    EXPECT_EQ(app_->tunerView.current.noteCount, 2);
    EXPECT_EQ(app_->tunerView.current.notes[0], first);
}

// A damaged record of any kind starts the defaults and is rewritten whole.
TEST_F(AppTest, DamagedSettingsFallBackAndAreRewrittenCleanly) {
    Stop();
    const std::string path = SettingsPath(config_.Path());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> garbage(104);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(0xA5 ^ (i * 37));
    const Case cases[] = {
        {"garbage", garbage},
        {"truncated", std::vector<uint8_t>(50, 0x41)},
        {"empty", {}},
        {"oversized", std::vector<uint8_t>(4096, 0x7F)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()),
                      static_cast<std::streamsize>(c.bytes.size()));
        }
        Start();
        EXPECT_FLOAT_EQ(app_->tunerView.tracker.a4, 440.0f);
        EXPECT_GE(app_->tunerView.customPresets[0].noteCount, 0);
        EXPECT_LE(app_->tunerView.customPresets[0].noteCount, 6);
        Stop();
        std::ifstream in(path, std::ios::binary);
        std::vector<char> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(back.size(), 104u);
        Settings s;
        std::memcpy(s.bytes, back.data(), 104);
        EXPECT_FLOAT_EQ(s.A4(), 440.0f);
    }
    Start();
}

// A remembered input or view that is there but cannot be read gives the
// default and says why, naming the file; a missing one is no failure.
TEST(SettingsIo, AnUnreadableChoiceGivesTheDefaultAndSaysWhy) {
    ScratchDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    const std::string root = config.Path() + "/quillorax";
    Status input, view;
    EXPECT_EQ(LoadInputChoice(&input).device, "");
    EXPECT_EQ(LoadViewChoice(&view), ViewMode::Spiral);
    EXPECT_TRUE(input.IsOk() && view.IsOk()) << "nothing stored yet";

    ASSERT_TRUE(SaveInputChoice(InputChoice{"USB Mic", GainSetting::Fixed(12.0f)}).IsOk());
    ASSERT_TRUE(SaveViewChoice(ViewMode::Strobe).IsOk());
    // A directory in place of each file: there, but not readable as one.
    for (const char* name : {kInputChoiceFile, kViewChoiceFile}) {
        std::filesystem::remove(root + "/" + name);
        std::filesystem::create_directory(root + "/" + name);
    }
    EXPECT_EQ(LoadInputChoice(&input).device, "");
    EXPECT_EQ(LoadViewChoice(&view), ViewMode::Spiral);
    for (const auto& [status, name] : {std::pair{input, kInputChoiceFile}, std::pair{view, kViewChoiceFile}}) {
        EXPECT_NE(status.Code(), 0) << name;
        EXPECT_EQ(status.Message().rfind(root + "/" + name + ": ", 0), 0u) << status.Message();
        EXPECT_EQ(status.Message().find('\n'), std::string::npos);
    }
}

// What an earlier version stored under SOFTWARE/Tarvel moves once to the
// files of this one, and the folders go; a first start creates nothing
// until it saves.
TEST(SettingsIo, AnEarlierLayoutMovesOnceAndAFirstStartFindsNothing) {
    ScratchDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    const std::string root = config.Path() + "/quillorax";
    EXPECT_TRUE(TidySettingsStore().IsOk());
    EXPECT_FALSE(std::filesystem::exists(root)) << "a first start";
    Settings record{};
    EXPECT_TRUE(LoadSettings(record, Settings::kSize, kSettingsKeyName, kSettingsValueNumber).IsOk());
    EXPECT_EQ(LoadInputChoice().device, "");

    std::filesystem::create_directories(root + "/SOFTWARE/Tarvel");
    Settings earlier{};
    earlier.SetA4(436.5f);
    earlier.SetPresetCommand(commands::kCello);
    std::ofstream(root + "/SOFTWARE/Tarvel/257", std::ios::binary)
        .write(reinterpret_cast<const char*>(earlier.bytes), Settings::kSize);
    char device[256] = "USB Mic: Analog";
    std::ofstream(root + "/SOFTWARE/Tarvel/InputDevice", std::ios::binary).write(device, sizeof device);
    char gain[16] = "12";
    std::ofstream(root + "/SOFTWARE/Tarvel/InputGain", std::ios::binary).write(gain, sizeof gain);
    std::ofstream(root + "/SOFTWARE/Tarvel/.257.Ab12Cd") << "left by a killed save";

    EXPECT_TRUE(TidySettingsStore().IsOk());
    EXPECT_FALSE(std::filesystem::exists(root + "/SOFTWARE"));
    ASSERT_TRUE(LoadSettings(record, Settings::kSize, kSettingsKeyName, kSettingsValueNumber).IsOk());
    EXPECT_FLOAT_EQ(record.A4(), 436.5f);
    EXPECT_EQ(record.PresetCommand(), commands::kCello);
    const InputChoice choice = LoadInputChoice();
    EXPECT_EQ(choice.device, "USB Mic: Analog");
    EXPECT_EQ(choice.gain.mode, GainSetting::Mode::Fixed);
    EXPECT_FLOAT_EQ(choice.gain.db, 12.0f);
    std::ifstream input(root + "/input");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(input)), {}), "device=USB Mic: Analog\ngain=12\n");

    // Once moved, a second start changes nothing.
    EXPECT_TRUE(TidySettingsStore().IsOk());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(root)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"input", "settings"}));
}

TEST(SettingsIo, UnwritableDirectoryKeepsTheOldValue) {
    ScratchDir config;
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    Settings old{};
    old.SetA4(441.5f);
    ASSERT_TRUE(SaveSettings(old, Settings::kSize, kSettingsKeyName, kSettingsValueNumber).IsOk());
    const std::string dir = config.Path() + "/quillorax";
    ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
    Settings fresh{};
    fresh.SetA4(433.0f);
    const bool root = geteuid() == 0;  // root writes anyway; the old value is then simply replaced
    const int result = SaveSettings(fresh, Settings::kSize, kSettingsKeyName, kSettingsValueNumber).Code();
    chmod(dir.c_str(), 0700);
    Settings back{};
    EXPECT_TRUE(LoadSettings(back, Settings::kSize, kSettingsKeyName, kSettingsValueNumber).IsOk());
    if (!root) {
        EXPECT_NE(result, 0);
        EXPECT_FLOAT_EQ(back.A4(), 441.5f);
    }
}

TEST_F(AppTest, SteadyStateTicksAllocateNothing) {
    const std::vector<int16_t> tone = Tone(330.0, 2 * kFrameLen);
    for (int warm = 0; warm < 3; ++warm) {
        Feed(tone);
        IdleTick(*app_);
    }
    long allocations = 0;
    for (int tick = 0; tick < 20; ++tick) {
        app_->analyzer->EnableHarmonicCheck(tick % 2 == 1);  // both chains
        Feed(tone, 2 * kFrameLen);
        gAllocations = 0;
        gCounting = true;
        IdleTick(*app_);
        gCounting = false;
        allocations += gAllocations;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GE(app_->totalFrames, 40);
}

// The strobe view: chosen from the menu and remembered (as its own store
// value), it draws bands instead of the scope, reads the held tone through
// the strobe, and its ticks allocate nothing either. The lock (key L, menu
// item) takes the note on show and lasts for this run only.
TEST_F(AppTest, StrobeViewAndLock) {
    TunerView& view = app_->tunerView;
    ASSERT_EQ(OnCommand(*app_, commands::kViewStrobe), 1);
    EXPECT_EQ(view.mode, ViewMode::Strobe);
    EXPECT_EQ(OnCommand(*app_, commands::kLockNote), 1);  // nothing on show yet: no lock
    EXPECT_EQ(view.lockedNote, kNoLock);
    const std::vector<int16_t> tone = Tone(441.0, 2 * kFrameLen);
    EXPECT_EQ(SteadyTickAllocations(tone, 12), 0);
    EXPECT_EQ(CountPixels(app_->background, 0xF0FF), 0);  // no scope
    double cents = 0.0;
    ASSERT_TRUE(view.strobe.Offset(&cents));
    EXPECT_NEAR(cents, 1200.0 * std::log2(441.0 / 440.0), 0.05);
    EXPECT_NE(view.bands.Position(0), 0.0);  // the bands moved on

    EXPECT_EQ(OnCommand(*app_, commands::kLockNote), 1);
    EXPECT_EQ(view.lockedNote, 69);
    EXPECT_EQ(OnCommand(*app_, commands::kLockNote), 1);
    EXPECT_EQ(view.lockedNote, kNoLock);
    OnCommand(*app_, commands::kLockNote);
    EXPECT_EQ(LoadViewChoice(), ViewMode::Strobe);  // what the next start shows
    Stop();
    Start();
    EXPECT_EQ(app_->tunerView.lockedNote, kNoLock);
    OnCommand(*app_, commands::kViewSpiral);
    EXPECT_EQ(LoadViewChoice(), ViewMode::Spiral);
}

// A view that cannot be saved says why (here: a store under /proc, where
// no folder can be made).
TEST_F(AppTest, AViewThatCannotBeSavedSaysWhy) {
    setenv("XDG_CONFIG_HOME", "/proc/self", 1);
    testing::internal::CaptureStderr();
    OnCommand(*app_, commands::kViewStrobe);
    const std::string said = testing::internal::GetCapturedStderr();
    setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
    EXPECT_EQ(said, "quillorax: the view could not be saved: /proc/self/quillorax/view: No such file or directory\n");
    EXPECT_EQ(app_->tunerView.mode, ViewMode::Strobe) << "the choice holds all the same";
}

// The reading choices: Nearest string and In tune within, from the menu,
// set the view and are remembered in the view's file beside its view,
// each keeping what the other wrote; a guitar's flat low E then reads E2
// with ticks that allocate nothing.
TEST_F(AppTest, ReadingChoicesAreRememberedBesideTheView) {
    TunerView& view = app_->tunerView;
    EXPECT_TRUE(LoadReadingChoice().nearestString) << "the first start's choice";
    EXPECT_EQ(LoadReadingChoice().inTuneCents, 5);
    OnCommand(*app_, commands::kViewStrobe);
    ASSERT_EQ(OnCommand(*app_, commands::kReadChromatic), 1);
    EXPECT_FALSE(view.nearestString);
    ASSERT_EQ(OnCommand(*app_, commands::kInTune + 0), 1);
    EXPECT_FLOAT_EQ(view.inTuneBand, 0.01f);
    EXPECT_FLOAT_EQ(view.meter.tolerance, 0.01f);
    EXPECT_FALSE(LoadReadingChoice().nearestString);
    EXPECT_EQ(LoadReadingChoice().inTuneCents, 1);
    EXPECT_EQ(LoadViewChoice(), ViewMode::Strobe);
    OnCommand(*app_, commands::kViewSpiral);  // keeps the reading's lines
    EXPECT_EQ(LoadReadingChoice().inTuneCents, 1);
    std::string text;
    ASSERT_TRUE(LoadChoiceText(kViewChoiceFile, text, 256).IsOk());
    EXPECT_EQ(text, "spiral\nreading=chromatic\nin-tune=1\n");

    ASSERT_EQ(OnCommand(*app_, commands::kReadNearestString), 1);
    OnCommand(*app_, commands::kInTune + 2);
    EXPECT_EQ(LoadReadingChoice().inTuneCents, 5);
    view.SwitchPreset(commands::kGuitar);
    const std::vector<int16_t> tone = Tone(82.4069 * std::pow(2.0, -70.0 / 1200.0), 2 * kFrameLen);
    EXPECT_EQ(SteadyTickAllocations(tone, 12), 0);
    const Target t = view.MeasuredTarget();
    EXPECT_EQ(t.note, 40);
    EXPECT_NEAR(t.cents, -70.0f, 1.0f);

    // Damaged or unknown values are the defaults.
    const std::string damaged = "strobe\nreading=maybe\nin-tune=3\n";
    ASSERT_TRUE(SettingsStore().Save("", kViewChoiceFile, damaged.data(), damaged.size()).IsOk());
    EXPECT_TRUE(LoadReadingChoice().nearestString);
    EXPECT_EQ(LoadReadingChoice().inTuneCents, 5);
    EXPECT_EQ(LoadViewChoice(), ViewMode::Strobe);
}

// The trace view: chosen from the menu and remembered, it plots the held
// tone, measures each note as it ends (in any view) and shows its figures;
// its ticks allocate nothing, nor does the feed they fill.
TEST_F(AppTest, TraceViewMeasuresNotesAndAllocatesNothing) {
    TunerView& view = app_->tunerView;
    LiveFeed feed;
    ASSERT_TRUE(feed.Open(false, "").IsOk());  // records made and passed on, written nowhere
    app_->feed = &feed;
    view.history.listener = &feed;
    ASSERT_EQ(OnCommand(*app_, commands::kViewTrace), 1);
    EXPECT_EQ(view.mode, ViewMode::Trace);
    EXPECT_EQ(LoadViewChoice(), ViewMode::Trace);
    const std::vector<int16_t> tone = Tone(441.0, 2 * kFrameLen);
    const std::vector<int16_t> silence(3 * kFrameLen, 0);
    long allocations = 0;
    for (int tick = 0; tick < 24; ++tick) {
        const bool quiet = tick % 12 >= 9;  // two notes with a gap
        Feed(quiet ? silence : tone, quiet ? silence.size() : 2 * kFrameLen);
        gAllocations = 0;
        gCounting = tick >= 3;
        IdleTick(*app_);
        gCounting = false;
        allocations += gAllocations;
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GE(view.history.Ended(), 2);
    // The tone repeats with a seam every two frames, which the readings feel.
    EXPECT_NEAR(view.history.Recent(0).figures.meanCents, 1200.0 * std::log2(441.0 / 440.0), 1.5);
    EXPECT_GT(CountPixels(app_->background, colours::kTraceBand), 1000);
    EXPECT_EQ(CountPixels(app_->background, 0xF0FF), 0);  // no scope
    EXPECT_EQ(OnCommand(*app_, commands::kNoteTable), 1);  // its box goes to stderr here
    app_->feed = nullptr;
    view.history.listener = nullptr;
    feed.Close();
    EXPECT_GT(feed.Lost(), 20u);  // nowhere to go
    OnCommand(*app_, commands::kViewSpiral);
}

// Shift or Ctrl with a tap on a spiral note locks it and plays nothing;
// the same again on the locked note unlocks.
TEST_F(AppTest, ModifiedTapLocksInsteadOfPlaying) {
    const auto p = app_->tunerView.spiral.notePositions[9];
    ASSERT_EQ(OnTap(*app_, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), true), 1);
    EXPECT_EQ(app_->tunerView.lockedNote, app_->tunerView.spiral.startNote + 9);
    EXPECT_NE(app_->synth.idle, 0);
    OnTap(*app_, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), true);
    EXPECT_EQ(app_->tunerView.lockedNote, kNoLock);
}

// "Hold tone": a tapped note sounds for as long as it is held (20 s of
// playback ticks here), until the same note is tapped again or Esc; another
// note takes its place. Without it the tone ends by itself after about
// five seconds.
TEST_F(AppTest, AHeldReferenceToneSoundsUntilTappedAgainOrEsc) {
    const auto tap = [&](int slot) {
        const auto p = app_->tunerView.spiral.notePositions[slot];
        OnTap(*app_, static_cast<int16_t>(p.x), static_cast<int16_t>(p.y));
    };
    // Playback ticks (200 ms of tone each) until the synthesizer is idle.
    const auto ticksUntilIdle = [&](int most) {
        int n = 0;
        for (; app_->synth.idle == 0 && n < most; ++n) IdleTick(*app_);
        return n;
    };
    tap(9);
    const int plain = ticksUntilIdle(100);
    EXPECT_GT(plain, 25);
    EXPECT_LT(plain, 35);

    ASSERT_EQ(OnCommand(*app_, commands::kHoldTone), 1);
    EXPECT_TRUE(app_->holdTone);
    tap(9);
    EXPECT_EQ(ticksUntilIdle(100), 100);
    tap(4);  // another note: held in its place
    EXPECT_EQ(ticksUntilIdle(10), 10);
    EXPECT_TRUE(app_->synth.Holding());
    EXPECT_EQ(app_->heldNote, app_->tunerView.spiral.startNote + 4);
    tap(4);  // the same note again: it ends
    EXPECT_LT(ticksUntilIdle(100), 5);

    tap(9);
    EXPECT_EQ(ticksUntilIdle(10), 10);
    ASSERT_EQ(OnCommand(*app_, commands::kStopTone), 1);  // Esc
    EXPECT_LT(ticksUntilIdle(100), 5);
    EXPECT_EQ(AcceleratorCommand(AcceleratorKey::kEscape, false, false), commands::kStopTone);

    tap(9);
    ASSERT_EQ(OnCommand(*app_, commands::kHoldTone), 1);  // off: the held tone ends too
    EXPECT_FALSE(app_->holdTone);
    EXPECT_LT(ticksUntilIdle(100), 5);
}

using Clock = std::chrono::steady_clock;

// Ticks until `done` holds or `limitMs` passed; false on the limit. No tick
// may hold the window's messages back for long, however capture behaves.
template <typename Done>
bool TickUntil(TunerApp& app, Done done, int limitMs) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (Clock::now() > end) return false;
        const Clock::time_point start = Clock::now();
        IdleTick(app);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300));
    }
    return true;
}

long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// A microphone whose first samples come 1.5 s after the open (a Bluetooth
// headset, a sound-server route) is listened to, not reset before it speaks.
TEST_F(AppTest, ASlowMicrophoneIsGivenTimeForItsFirstSamples) {
    const std::vector<int16_t> tone = Tone(440.0, 2 * kFrameLen);
    const int opens = mic_.opens;  // start-up's
    const Clock::time_point opened = Clock::now();
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        mic_.Feed(tone.data(), tone.size());
    });
    const bool heard = TickUntil(*app_, [&] { return app_->totalFrames > 0; }, 6000);
    late.join();
    ASSERT_TRUE(heard);
    EXPECT_GE(MsSince(opened), 1500);
    EXPECT_EQ(app_->nSndinRestart, 0);
    EXPECT_EQ(mic_.opens, opens);
    EXPECT_FALSE(app_->tunerView.NoSoundShown());
}

// Once samples have flowed, half a second without a frame is a stall:
// capture is closed, and opened again after a second's back-off.
TEST_F(AppTest, OnceSamplesFlowedAStallRestartsAfterHalfASecond) {
    const int opens = mic_.opens;
    const int closes = mic_.closes;
    Feed(Tone(440.0, kFrameLen));
    const Clock::time_point last = Clock::now();  // the frame is read after this
    IdleTick(*app_);
    ASSERT_EQ(app_->totalFrames, 1);
    ASSERT_TRUE(TickUntil(*app_, [&] { return app_->nSndinRestart == 1; }, 3000));
    EXPECT_GE(MsSince(last), 500);
    EXPECT_LT(MsSince(last), 900);
    EXPECT_EQ(mic_.closes, closes + 1);
    EXPECT_EQ(app_->nBlit, 1);  // the stalled ticks presented nothing
    const Clock::time_point restarted = Clock::now();
    ASSERT_TRUE(TickUntil(*app_, [&] { return mic_.opens == opens + 1; }, 3000));
    EXPECT_GE(MsSince(restarted), 900);  // 1 s from the restart, which came a little before
    EXPECT_EQ(app_->nSndinRestart, 1);
}

// Nothing for 3 s: the readout says so with the device's name and capture
// is restarted; the first frame after the reopen takes the notice away.
TEST_F(AppTest, ASilentMicrophoneIsSaidUntilItDelivers) {
    mic_.name = "USB Mic";
    const int opens = mic_.opens;
    const Clock::time_point opened = Clock::now();
    ASSERT_TRUE(TickUntil(*app_, [&] { return app_->tunerView.NoSoundShown(); }, 5000));
    EXPECT_GE(MsSince(opened), 3000);
    EXPECT_EQ(app_->nSndinRestart, 1);
    EXPECT_STREQ(Sndin::SourceName(), "USB Mic");
    ASSERT_TRUE(TickUntil(*app_, [&] { return mic_.opens == opens + 1; }, 3000));
    EXPECT_TRUE(app_->tunerView.NoSoundShown());
    Feed(Tone(440.0, kFrameLen));
    ASSERT_TRUE(TickUntil(*app_, [&] { return app_->totalFrames > 0; }, 1000));
    EXPECT_FALSE(app_->tunerView.NoSoundShown());
    EXPECT_EQ(app_->nSndinRestart, 1);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// A note that begins inside a frame is shown from its first capture buffer
// on, before the frame is whole: the tick presents the preview and ends;
// the frame's own readings follow. The classic chain waits for the frame.
TEST_F(AppTest, ANewNoteIsShownBeforeItsFrameIsWhole) {
    // A frame and 444 samples: the note then comes past the middle of the
    // next frame, after that frame's older spectrum's window has ended.
    const std::vector<int16_t> silence(static_cast<size_t>(4 * Sndin::kBufferSamples), 0);
    for (const bool check : {false, true}) {
        app_->harmonicCheck = check;
        app_->analyzer->EnableHarmonicCheck(check);
        Feed(silence);
        IdleTick(*app_);
        const int32_t frames = app_->totalFrames;
        const unsigned pending = Sndin::AvailableSamples();
        const std::vector<int16_t> note = Tone(329.63, static_cast<size_t>(Sndin::kBufferSamples));
        Feed(note, pending + note.size());
        app_->tunerView.tracker.nearestNote = -1;
        IdleTick(*app_);
        EXPECT_EQ(app_->totalFrames, frames) << check;
        if (check) {
            EXPECT_EQ(app_->tunerView.tracker.nearestNote, 64);  // E4
            EXPECT_NEAR(app_->tunerView.tracker.freq, 329.63f, 0.5f);
            // The frame's older spectrum, whose window ended before the
            // preview's, is not shown after it: readings never step back.
            const double preview = app_->tunerView.readingSeconds;
            const std::vector<int16_t> rest = Tone(329.63, static_cast<size_t>(2 * Sndin::kBufferSamples));
            Feed(rest, Sndin::AvailableSamples() + rest.size());
            IdleTick(*app_);
            EXPECT_GT(app_->totalFrames, frames);
            EXPECT_GT(app_->tunerView.readingSeconds, preview);
        } else {
            EXPECT_NE(app_->tunerView.tracker.nearestNote, 64);
        }
        Stop();
        Start();
    }
}

}  // namespace
}  // namespace qx
