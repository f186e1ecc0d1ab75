// What the tuner would have shown for a recording: a real tuner view fed off-screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "analysis/frame_analyzer.h"
#include "base/status.h"
#include "render/phase_scope.h"
#include "host/sdl_display_host.h"
#include "render/blit_buf.h"
#include "render/display.h"
#include "tuner/tuner_view.h"

namespace qx {

// Screenshot: the two picture layers, a Display with real fonts and no
// window, a TunerView and the phase scope, driven frame by frame as the
// live tuner drives them: per analysed frame the background fades once and
// the frame's scope is drawn in magenta; per reported pitch the scope delay
// becomes a quarter period and the view takes the frequency; after a frame
// with a report the layers are merged. The merged picture therefore stands
// as it was just after the last reported pitch (or as first drawn when
// nothing was reported). Cost per frame: a fade, a scope, and when
// something was reported a few widgets and one merge of 240 x 268 pixels.
// Everything is allocated at construction. Leaves to the caller: the tables
// (BuildTables) and the frames.
class Screenshot final : public PitchListener {
public:
    // presetCommand: one of the preset commands; a4 in 390..490 Hz (the
    // slider at its end outside 430..450); the tuning the view measures by;
    // the view and the locked note (kNoLock: none) as the tuner would have
    // them. In the strobe view the frames feed the strobe, whose bands move
    // on by a frame's duration per frame in place of the scope. In the
    // trace view every frame is a picture: the trace scrolls through
    // silence too, so the picture stands as it was after the last frame.
    // presetCommand may name a row of kPresetRows or one of `named`;
    // nearestString: measure from the preset's strings (the view's choice).
    Screenshot(int presetCommand, float a4, const TuningChoice& tuning = TuningChoice{},
               ViewMode mode = ViewMode::Spiral, int lockedNote = kNoLock, const NamedPresets* named = nullptr,
               bool nearestString = false);
    Screenshot(const Screenshot&) = delete;
    Screenshot& operator=(const Screenshot&) = delete;

    // Before the frame's analysis: fade and scope.
    void BeginFrame(const int16_t* frame);
    // A reported pitch of the frame, Hz.
    void OnPitch(float frequency, SpectrumSlot slot) override;
    // After the frame's analysis: merges the layers when something was reported.
    void EndFrame();
    // After the last frame: ends the note in progress, so the trace view
    // shows its figures, and merges the layers once more in that view.
    void Finish();
    // Writes the merged picture as a PNG, whole or not at all (WritePngFile).
    Status Write(const char* path);

    const TunerView& View() const { return view_; }
    TunerView& View() { return view_; }
    // The merged picture, rows top first.
    const uint16_t* Pixels() const { return display_.Surface(); }

private:
    std::unique_ptr<uint16_t[]> backgroundPixels_;
    std::unique_ptr<uint16_t[]> overlayPixels_;
    BlitBuf background_;
    BlitBuf overlay_;
    SdlDisplayHost host_;
    Display display_;
    TunerView view_;
    PhaseScope scope_;
    bool reported_ = false;
    const int16_t* frame_ = nullptr;
    int64_t frameStart_ = 0;  // samples before the current frame
};

// Passes each report, and each spectrum left without one, to two listeners in turn.
class PitchTee final : public PitchListener {
public:
    PitchTee(PitchListener* first, PitchListener* second) : first_(first), second_(second) {}
    void OnPitch(float frequency, SpectrumSlot slot) override {
        first_->OnPitch(frequency, slot);
        second_->OnPitch(frequency, slot);
    }
    void OnWithheld(SpectrumSlot slot, OctaveRule rule) override {
        first_->OnWithheld(slot, rule);
        second_->OnWithheld(slot, rule);
    }

private:
    PitchListener* first_;
    PitchListener* second_;
};

}  // namespace qx
