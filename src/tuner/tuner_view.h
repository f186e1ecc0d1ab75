// The tuner view: turns reported frequencies, preset commands and taps into widget updates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "analysis/pitch_tracker.h"
#include "analysis/strobe_tracker.h"
#include "render/a4_slider.h"
#include "render/cent_meter.h"
#include "render/note_readout.h"
#include "render/pitch_spiral.h"
#include "render/pitch_trace.h"
#include "render/strobe_bands.h"
#include "tuner/named_presets.h"
#include "tuner/note_history.h"
#include "tuner/note_target.h"
#include "tuner/presets.h"
#include "tuner/settings.h"
#include "tuning/tuning.h"

namespace qx {

struct BlitBuf;
class Display;

// General and Singing let the spiral follow a note down to this C (C0),
// the octave of a piano's A0; the range they are shown at first stays C2.
constexpr int8_t kLowestFollowedNote = 12;

// What fills the picture between the header and the readout: the pitch
// spiral with the cent meter, the strobe bands, or the trace of the
// readings over the last seconds with the last note's figures.
enum class ViewMode { Spiral, Strobe, Trace };

// TunerView owns the pitch tracker, the preset state and the four widgets
// (spiral, cent meter, readout, A4 slider) and draws them into the owner's
// two layers: static things into `overlay`, moving things into the fading
// `background`. OnFrequency costs one logarithm, a marker, a needle and four
// short texts; a range change or a preset switch redraws the spiral picture
// and the header. Nothing fails and nothing is allocated.
//
// Left to the owner: the layers and the Display (which must outlive the
// view and be at least width x height), fading the background and
// presenting, calling Setup then RepaintAll before anything else, feeding
// frequencies only while not `frozen`, playing the selected note after a
// tap, and loading and saving the Settings record. Not copyable: the
// spiral keeps a pointer into `current`. User-interface thread only.
class TunerView {
public:
    BlitBuf& background;  // fading layer underneath
    BlitBuf& overlay;     // static layer on top, pixel 0 transparent
    Display& display;     // draws the cent scale and the readout texts
    bool frozen = false;  // set and cleared by the owner's pause commands
    bool singing = false; // Singing preset: the estimator's tolerant settings
    Instrument customPresets[2] = {};
    int presetIndex = 0;    // 0..3 table rows, 7 and 8 the custom slots
    int presetCommand = 0;  // menu command of the active preset, as given
    int width = 0;
    int height = 0;
    Instrument current = {};  // working record; the spiral draws and edits it
    float a4Step;      // Hz per slider position
    float a4Range;     // Hz either side of 440
    float meterRange;  // semitones at full meter deflection
    float inTuneBand;  // semitones below which the needle is white
    int8_t lowestNote;
    int8_t highestNote;
    PitchTracker tracker = {};  // a4 is the A4 reference, fixedNotes the preset flag
    PitchSpiral spiral;
    CentMeter meter;
    NoteReadout readout;
    A4Slider slider;
    // Host addition: the temperament, scale, transposition and note names
    // every report is measured and named by. The default (equal, concert,
    // English) draws exactly what the plain nearest note draws.
    Tuning tuning;

    // Host additions. `mode` and `lockedNote` may be set before Setup (the
    // command line's choice); both last until changed, and only the mode is
    // remembered between runs, by the owner. In the strobe view the tracker
    // measures the samples the owner passes to OnSamples against the target
    // note, the bands show its partials and the readout its offset.
    ViewMode mode = ViewMode::Spiral;
    int lockedNote = kNoLock;
    // In a preset with notes, measure from the nearest of
    // them while the pitch is within 300 cents of it (the lock still wins).
    // Off, every report is measured chromatically. The owner sets it from
    // the remembered choice.
    bool nearestString = false;
    StrobeTracker strobe;
    StrobeBands bands;
    // The presets beyond the record's eight. `presetRow` is
    // the row of kPresetRows in use when it is not one of the record's four
    // (-1 otherwise), `namedPreset` the index into `namedPresets` in use
    // (-1: none); either way presetCommand holds the record's preset the
    // record keeps for an older build. The owner fills namedPresets.
    int presetRow = -1;
    int namedPreset = -1;
    NamedPresets namedPresets;
    // For practice: every reading goes into the note
    // history (all views) and the trace. `readingSeconds` is the time of
    // the next OnFrequency's reading (the end of its window, seconds since
    // the start), the owner's to set; `clock` the sound analysed so far,
    // advanced by OnSamples (and by the owner for frames it drops).
    PitchTrace trace;
    NoteHistory history;
    double readingSeconds = 0.0;
    double clock = 0.0;

    TunerView(BlitBuf& background, BlitBuf& overlay, Display& display,
              int8_t lowestNote, int8_t highestNote);
    TunerView(const TunerView&) = delete;
    TunerView& operator=(const TunerView&) = delete;

    // Loads A4 and the presets from `settings` (replacing what fails the
    // checks), places the widgets for a width x height picture and selects
    // the stored preset. Draws nothing; RepaintAll follows.
    void Setup(const Settings& settings, int pictureWidth, int pictureHeight);
    // Centre of the spiral, where the phase scope draws.
    SpiralPixel ScopeCentre() const;
    // Clears both layers and draws every static part.
    void RepaintAll();
    // One reported pitch, Hz; nothing happens unless hz is positive and finite.
    void OnFrequency(float hz);
    // Menu handler for the preset commands: selects, then redraws the
    // spiral picture and the header.
    void SwitchPreset(int command);
    // Makes the command's preset current: one of the record's eight
    // commands, a row of kPresetRows (commands::kPresetRow + row) or a
    // named preset (commands::kNamedPreset + index); any other command
    // gives Guitar. Draws nothing.
    void SelectPreset(int command);
    // The command that names the preset in use exactly: one of the record's
    // command, commands::kPresetRow + row or commands::kNamedPreset + index.
    int ChosenPreset() const;
    // The active preset's notes as MIDI note numbers, in string order
    // (string 1 last); notes may lie below C2, down to A0 (21). None for
    // General and Singing. The pointer stays valid for the view's life and
    // sees every later change; costs nothing.
    struct NoteList {
        const int8_t* notes;
        int count;
    };
    NoteList PresetNotes() const;
    // Writes `current` back into its custom slot when CustomEditable.
    void SaveCustom();
    // A custom preset is active and may be edited by note taps.
    bool CustomEditable() const;
    // The Info text of the active preset, cut to fit `size` bytes.
    void PresetInfo(char* buffer, size_t size = kPresetInfoSize) const;
    // A tap on the spiral, the A4 slider or the calibrate icon; false when it
    // hit none of them (and nothing was drawn). With `lockModifier` a note
    // tapped on the spiral is locked (or unlocked when it was the locked
    // one) instead of being selected to play. The strobe view shows no
    // spiral, so there only the header takes taps.
    bool HandleTap(int x, int y, bool lockModifier = false);
    // Writes A4, the preset command and both custom slots into the record;
    // its reserved bytes stay as they are. A reference outside the record's
    // 430..450 Hz is written as the nearer end, so an older reader of the
    // record sees what the slider shows; the true value is the owner's to
    // keep beside the record.
    void StoreSettings(Settings& settings);
    // Replaces the tuning and, once set up, redraws the spiral and the header.
    void ApplyTuning(const TuningChoice& choice);
    // Sets the reference (390..490 Hz, the caller checks): the slider shows it,
    // at its nearer end when outside 430..450 Hz; the header is redrawn once set up.
    void SetReference(float a4);
    // The A4 at which the synthesizer's equal-tempered `note` sounds at the
    // tuning's target for it (the reference itself with no offset).
    float ToneReference(int note) const;
    // Diagnostics: resets the tracker and exercises the widgets, then puts
    // back A4, the preset and the widgets' geometry and repaints everything
    // (with the diagnostic's marks at the top left). The owner presents.
    void ResetView();
    // Preset title, A4 slider, A4 text and calibrate icon, and the lock.
    void DrawHeader();
    // The spiral's picture (note slots shown when CustomEditable), its
    // letters in the tuning's written names when they are not the plain ones.
    void DrawSpiral();

    // Switches the view and redraws everything.
    void SetMode(ViewMode newMode);
    // The marker, needle and readout again from the last reported pitch,
    // measured against the reference, preset, tuning and lock now in
    // force; the readout cleared when no pitch has been reported (or the
    // pitch lies outside the shown range). Every change of those calls it,
    // so no reading outlives the reference it was measured from. Draws
    // nothing before Setup.
    void RedrawReading();
    // What the readout, the needle and the strobe measure from: the locked
    // note while the pitch is within its reach, else the nearest string
    // within 300 cents (Strings), else the tuning's target; `source` says
    // which.
    Target MeasuredTarget(TargetSource* source = nullptr) const {
        return qx::MeasuredTarget(tuning, tracker, lockedNote, Strings(), source);
    }
    // The notes the pitch is measured from under nearestString: the
    // preset's, when it has notes and the choice is on; else none.
    StringNotes Strings() const;
    // The needle turns white, and the words say "in tune", strictly within
    // this many semitones (0.05 by default; 0.01 and 0.02 are the others
    // offered). The reading on show follows (RedrawReading).
    void SetInTuneBand(float semitones);
    // Switches nearestString; the reading on show follows.
    void SetNearestString(bool on);
    // That target's MIDI note.
    int TargetNote() const { return MeasuredTarget().note; }
    // Locks to `note` (kNoLock unlocks) and redraws the header.
    void LockTo(int note);
    // Locks to the note on show, or unlocks; false when nothing was locked
    // because no pitch has been reported yet.
    bool ToggleLock();
    // Captured samples that follow the previous ones; only the strobe view
    // uses them. Allocates nothing.
    void OnSamples(const int16_t* samples, int count);
    // The strobe view: moves the bands by `seconds` at the tracker's
    // offsets and draws them into the background.
    void AnimateStrobe(float seconds);
    // The Trace view: draws the trace as it stands at `clock` into the
    // background, and the last note's figures when a note has ended since.
    void AnimateTrace();
    // How the notes are measured now: the tuning, the reference, the lock.
    NoteContext Practice() const { return NoteContext{&tuning, tracker.a4, lockedNote, singing, Strings()}; }

    // "No sound from <device>" in place of the readout,
    // while capture delivers nothing; cleared by the next reading, a
    // repaint or ClearNoSound. NoSoundShown: it is on show.
    void ShowNoSound(const char* device);
    void ClearNoSound();
    bool NoSoundShown() const { return readout.notice; }

private:
    void ShowStrobeReading(float hz, Target target, TargetSource source);
    // The reading into the note history and the trace (tuner_view_trace.cpp).
    void RecordReading(float hz, const Target& target);
    void DrawNoteFigures();
    int traceNote_ = -1;        // the target of the trace's last point
    int figuresShown_ = 0;      // notes ended when the figures were drawn
    bool lockShown_ = false;  // the header shows a lock that may need clearing
    bool reported_ = false;   // OnFrequency has had a pitch since Setup
    int lockRow_ = 0;         // the row it was drawn at
    // Validates the stored A4 and loads both custom slots.
    float LoadPresets(const Settings& settings);
    // The readout for a target: the three-character name of Show when the
    // names are the plain ones, else the tuning's name and octave.
    void ClearWords();  // the readout's words line, where it holds any
    void ShowTarget(const Target& target, float hz, bool tapped, bool frame,
                    TargetSource source = TargetSource::Chromatic);
    bool wordsShown_ = false;  // the readout's words line holds text to clear
    char wordsName_[kMaxNameChars + 1] = {};  // and the string and way it says
    int wordsOctave_ = 0;
    int wordsWay_ = 0;         // -1 tune up, 0 in tune, 1 tune down
    int markedString_ = -1;      // the string marked on the spiral, -1: none
    uint16_t markColour_ = 0;    // and the colour it is marked in
    bool InTune(const Target& target) const;
    // The needle, the string's ring and the readout for the tracker's pitch
    // (the marker drawn, and inside the range).
    void ShowSpiralReading(float hz, const Target& target, TargetSource source);
    // The readout and the string's words, cleared.
    void ClearReading();
};

}  // namespace qx
