// OnCommand and OnTap: what menu commands, buttons and taps do to the tuner.
#include "app/commands.h"

#include "analysis/notes.h"
#include "app/diagnostics.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/note_table.h"
#include "app/reference_tone.h"
#include "app/settings_io.h"
#include "app/tuner_app.h"
#include "app/view_choice.h"
#include "audio/sndout.h"
#include "resources/command_table.h"
#include "tuner/presets.h"

#include <cstdio>

namespace qx {
namespace {

// The items' ticks follow the view's state (menu_ticks.h).
void ChooseView(TunerView& view, ViewMode mode) {
    view.SetMode(mode);
    const Status saved = SaveViewChoice(mode);
    if (!saved.IsOk() && saved.Code() != kChoiceKept) {
        std::fprintf(stderr, "quillorax: the view could not be saved: %s\n", saved.Message().c_str());
    }
}

// The view's reading and the remembered file; the items' ticks follow the
// view's state (menu_ticks.h).
void ChooseReading(TunerView& view, const ReadingChoice& reading) {
    view.SetNearestString(reading.nearestString);
    view.SetInTuneBand(static_cast<float>(reading.inTuneCents) / 100.0f);
    const Status saved = SaveReadingChoice(reading);
    if (!saved.IsOk() && saved.Code() != kChoiceKept) {
        std::fprintf(stderr, "quillorax: the reading could not be saved: %s\n", saved.Message().c_str());
    }
}

// The choice as the view holds it now.
ReadingChoice CurrentReading(const TunerView& view) {
    ReadingChoice reading;
    reading.nearestString = view.nearestString;
    reading.inTuneCents = static_cast<int>(view.inTuneBand * 100.0f + 0.5f);
    return reading;
}

}  // namespace

uint8_t OnCommand(TunerApp& app, int id) {
    TunerView& view = app.tunerView;
    if (IsPresetCommand(id)) {  // the Instrument menu's presets
        view.SwitchPreset(id);
        return 1;
    }
    switch (id) {
        case commands::kPause:
            view.frozen = !view.frozen;
            return 1;
        case commands::kClose:
            app.ready = 0;
            PostQuit();
            return 1;
        case commands::kFreeze:
            view.frozen = true;
            return 1;
        case commands::kUnfreeze:
            view.frozen = false;
            return 1;
        case commands::kViewSpiral:
            ChooseView(view, ViewMode::Spiral);
            return 1;
        case commands::kViewStrobe:
            ChooseView(view, ViewMode::Strobe);
            return 1;
        case commands::kViewTrace:
            ChooseView(view, ViewMode::Trace);
            return 1;
        case commands::kNoteTable:
            ShowNoteTable(view.history);
            return 1;
        case commands::kLockNote:
            view.ToggleLock();
            return 1;
        case commands::kReadNearestString:
        case commands::kReadChromatic: {
            ReadingChoice reading = CurrentReading(view);
            reading.nearestString = id == commands::kReadNearestString;
            ChooseReading(view, reading);
            return 1;
        }
        case commands::kHoldTone:
            ToggleHoldTone(app);
            return 1;
        case commands::kStopTone:
            StopReferenceTone(app);
            return 1;
        case commands::kInfo: {
            char text[kPresetInfoSize];
            view.PresetInfo(text, sizeof text);
            ShowMessage(kPresetInfoCaption, text);
            return 1;
        }
        case commands::kSndProcTest:
            SndProcTest(app);
            return 1;
        case commands::kSndProcTestAndReset:
            SndProcTest(app);
            view.ResetView();
            return 1;
        case commands::kPlayTestNote:
            app.synth.PlayTestNote();
            return 1;
        case commands::kTimingSeries:
            TimingSeries(app);
            return 1;
        case commands::kShowStatistics:
            ShowStatistics(app);
            return 1;
        case commands::kDrawingTest:
            DrawingTest(app);
            return 1;
        default:
            if (id >= commands::kInTune && id <= commands::kInTuneLast) {
                ReadingChoice reading = CurrentReading(view);
                reading.inTuneCents = kInTuneChoices[id - commands::kInTune];
                ChooseReading(view, reading);
                return 1;
            }
            return 0;
    }
}

uint8_t OnTap(TunerApp& app, int16_t x, int16_t y, bool lockModifier) {
    if (y < 0) return 0;
    TunerView& view = app.tunerView;
    const bool handled = view.HandleTap(x, y, lockModifier);
    int8_t note = -1;
    if (view.spiral.GetSelected(&note)) {
        // The reference, shifted so that the equal-tempered tone lands on
        // the tuning's target for the note (unchanged without an offset).
        const float a4 = view.ToneReference(note);
        // The quotient is taken as a signed byte before the subtraction.
        const int8_t step = static_cast<int8_t>((note - kLowestNote) / 4);
        const uint8_t volume = static_cast<uint8_t>(kTapVolumeAtC2 - step);
        PlayReferenceTone(app, note, volume, a4);
        view.spiral.selectedNote = -1;
        const float f = FrequencyFromNote(static_cast<float>(note), a4);
        // An eighth of the tone's period at the output rate: the same number
        // of samples as a quarter period at the capture rate.
        const float rate = static_cast<float>(Sndout::SampleRate());
        app.phaseScope.SetDelay(static_cast<double>(rate / f * 0.125f));
    }
    if (handled && view.frozen) {
        CheckToolButton(commands::kPause, false);
        SendCommand(commands::kPause);
    }
    return handled ? 1 : 0;
}

}  // namespace qx
