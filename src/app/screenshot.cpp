// The off-screen tuner behind `--analyze FILE --screenshot OUT.png`.
#include "app/screenshot.h"

#include "analysis/a4_reference.h"
#include "analysis/notes.h"
#include "media/png_file.h"
#include "render/picture_geometry.h"
#include "tuner/settings.h"

namespace qx {
namespace {

constexpr int kBackgroundFadeRate = 60;  // as the live tuner fades
constexpr int kScopeSizeExp = 10;        // the scope stays within 31 pixels of the centre
constexpr size_t kPixels = static_cast<size_t>(kPictureWidth) * kPictureHeight;

}  // namespace

Screenshot::Screenshot(int presetCommand, float a4, const TuningChoice& tuning, ViewMode mode, int lockedNote,
                       const NamedPresets* named, bool nearestString)
    : backgroundPixels_(new uint16_t[kPixels]()),
      overlayPixels_(new uint16_t[kPixels]()),
      display_(&host_),
      view_(background_, overlay_, display_, kLowestNote, kHighestNote) {
    background_.init(kPictureWidth, kPictureHeight, backgroundPixels_.get());
    background_.fadeRate = kBackgroundFadeRate;
    overlay_.init(kPictureWidth, kPictureHeight, overlayPixels_.get());
    display_.Init(kPictureWidth, kPictureHeight);

    Settings settings{};
    settings.SetA4(a4);
    settings.SetPresetCommand(presetCommand);
    view_.mode = mode;
    view_.lockedNote = lockedNote;
    view_.nearestString = nearestString;
    view_.tuning.Set(tuning);
    if (named != nullptr) view_.namedPresets = *named;
    view_.Setup(settings, kPictureWidth, kPictureHeight);
    if (!A4InRange(a4)) view_.SetReference(a4);  // beyond the record's range
    view_.RepaintAll();
    const SpiralPixel centre = view_.ScopeCentre();
    scope_.target = &background_;
    scope_.Init(centre.x, centre.y, kScopeSizeExp);
    display_.Present(&background_, &overlay_);
}

void Screenshot::BeginFrame(const int16_t* frame) {
    reported_ = false;
    frame_ = frame;
    background_.fade();
    background_.colour = colours::kMagenta;
    if (view_.mode == ViewMode::Spiral) scope_.Draw(frame, kFrameLen);
}

void Screenshot::OnPitch(float frequency, SpectrumSlot slot) {
    reported_ = true;
    // The end of the reading's window: B's ends half a frame into the frame, A's with it.
    view_.readingSeconds = static_cast<double>(frameStart_ + WindowEnd(slot)) /
                           kSampleRate;
    // A quarter period of the pitch, in capture samples.
    scope_.SetDelay(static_cast<double>(static_cast<float>(kSampleRate) / frequency * 0.25f));
    view_.OnFrequency(frequency);
}

void Screenshot::EndFrame() {
    view_.OnSamples(frame_, kFrameLen);
    frameStart_ += kFrameLen;
    if (view_.mode == ViewMode::Strobe) view_.AnimateStrobe(static_cast<float>(kFrameLen) / kSampleRate);
    // The trace scrolls on through silence as the live tuner's does.
    if (view_.mode == ViewMode::Trace) {
        view_.AnimateTrace();
        reported_ = true;
    }
    if (reported_) display_.Present(&background_, &overlay_);
}

void Screenshot::Finish() {
    view_.history.Finish(view_.Practice());
    if (view_.mode != ViewMode::Trace) return;
    view_.AnimateTrace();
    display_.Present(&background_, &overlay_);
}

Status Screenshot::Write(const char* path) {
    return WritePngFile(path, display_.Surface(), kPictureWidth, kPictureHeight);
}

}  // namespace qx
