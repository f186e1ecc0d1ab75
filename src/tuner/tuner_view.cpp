// The tuner view: setup, the per-report update, the header, taps and full redraws.
#include "tuner/tuner_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/a4_reference.h"
#include "analysis/frame_analyzer.h"
#include "analysis/notes.h"
#include "render/blit_buf.h"
#include "render/display.h"
#include "render/picture_geometry.h"
#include "render/spiral_geometry.h"
#include "render/spiral_letters.h"
#include "resources/images.h"
#include "tuning/transposition.h"

namespace qx {
namespace {

constexpr int kHeaderTitleWidth = 84;  // the preset title's box at the top left
constexpr int kHeaderTextHeight = 9;   // one row of the small font
constexpr int kA4TextY = 20;
constexpr int kSliderY = 5;
constexpr int kSliderHeight = 14;
constexpr int kIconInset = 19;         // calibrate icon's left edge from the right edge
constexpr int kIconY = 5;
constexpr int kReadoutTop = 232;       // the readout strip lies below this row
constexpr int kMeterInset = 22;        // cent scale's left edge from the right edge
constexpr int kLockTextY = 11;         // the lock, under the preset title
constexpr int kLockTextWidth = 77;     // "Lock Sol#8" in the small font
constexpr int kBandsTop = 36;          // the strobe bands, below the header
constexpr int kBandsBottom = 226;      // and above the readout strip
constexpr int kBandsInset = 4;         // free columns at the right edge
constexpr int kTraceTop = 34;          // the trace's plot, below the header
constexpr int kTraceBottom = 212;      // and above the last note's figures
// The strobe's offset stands for the readout while it agrees with the
// estimator's pitch; further apart it tracks something else (a partial of
// another note, noise) and the estimator's cents are shown.
constexpr double kStrobeAgreeCents = 30.0;
constexpr int kTuningTextY = 10;       // the tuning's line, under the title
constexpr int kLockBelowTuningY = 21;  // the lock's row while the tuning's line is shown
constexpr int kTuningTextChars = 15;   // 105 pixels: clear of the outer C's octave digit
constexpr int kSmallCharWidth = 7;     // the small font's advance

}  // namespace

TunerView::TunerView(BlitBuf& bg, BlitBuf& ov, Display& d, int8_t lowest, int8_t highest)
    : background(bg),
      overlay(ov),
      display(d),
      a4Step(kA4Step),
      a4Range(kA4Range),
      meterRange(0.5f),
      inTuneBand(0.05f),
      lowestNote(lowest),
      highestNote(highest),
      spiral(&bg, &ov, &d),
      meter(&bg),
      readout(&d, &ov, &bg),
      slider(&bg, &ov),
      bands(&bg, &ov),
      trace(&bg, &ov) {
    spiral.SetPreset(&current.noteCount, current.notes);
}

void TunerView::Setup(const Settings& settings, int pictureWidth, int pictureHeight) {
    width = pictureWidth;
    height = pictureHeight;
    frozen = false;
    // The working record of an earlier setup must not be saved over the
    // slots about to be loaded (SelectPreset saves the active custom preset).
    tracker.fixedNotes = false;
    const float a4 = LoadPresets(settings);

    spiral.SetGeometry(width / 2, kScopeCentreY);
    const int band = height * 90 / 100;
    meter.Init(width - kMeterInset, kScopeCentreY - band / 2, band, meterRange, inTuneBand);
    readout.Init(0, height, width, height - kReadoutTop);
    const int maxValue = static_cast<int>((1.0f / a4Step) * a4Range * 2.0f);
    const int value = static_cast<int>((static_cast<double>(a4) - (440.0 - static_cast<double>(a4Range))) *
                                       static_cast<double>(1.0f / a4Step));
    bands.Init(0, kBandsTop, width - kBandsInset, kBandsBottom - kBandsTop);
    trace.Init(0, kTraceTop, width - kBandsInset, kTraceBottom - kTraceTop);
    slider.Init(width * 55 / 100, kSliderY, width * 35 / 100, kSliderHeight, maxValue, value,
                colours::kGold, colours::kGold, colours::kRed, colours::kWhite);

    tracker.a4 = a4;
    reported_ = false;
    SelectPreset(settings.PresetCommand());
}

SpiralPixel TunerView::ScopeCentre() const { return SpiralPixel{width / 2, kScopeCentreY}; }

void TunerView::RepaintAll() {
    overlay.fillRect(0, 0, width, height, 0);
    background.fillRect(0, 0, width, height, 0);
    lockShown_ = false;
    wordsShown_ = false;
    markedString_ = -1;
    readout.ForgetWords();
    readout.notice = false;
    if (mode == ViewMode::Trace) {
        DrawHeader();
        trace.DrawFrame();
        DrawNoteFigures();
        return;
    }
    if (mode == ViewMode::Strobe) {
        DrawHeader();
        bands.DrawFrame();
        bands.Draw();
        return;
    }
    DrawSpiral();
    DrawHeader();
    meter.LoadScale(&display, &overlay);
}

void TunerView::OnFrequency(float hz) {
    // Only a positive, finite pitch is one: an infinite one would have no
    // note number to round.
    if (!(hz > 0.0f) || !std::isfinite(hz)) return;
    Update(tracker, hz);
    reported_ = true;
    TargetSource source = TargetSource::Chromatic;
    const Target measured = MeasuredTarget(&source);
    RecordReading(hz, measured);
    const bool spiralShown = mode == ViewMode::Spiral;
    // General and Singing let the three octaves follow a held note; a
    // preset with fixed notes keeps its range.
    if (tracker.continuous && (singing || !tracker.fixedNotes)) {
        const int8_t start = spiral.startNote;
        spiral.UpdateRange(tracker.note);
        if (spiral.startNote != start && spiralShown) {
            DrawSpiral();
            DrawHeader();
        }
    }
    if (mode == ViewMode::Trace) {
        ShowTarget(measured, hz, false, false, source);  // the readout, its words too, as in the other views
        return;
    }
    if (!spiralShown) {
        ShowStrobeReading(hz, measured, source);
        return;
    }
    if (!spiral.DrawMarker(tracker.note, tracker.steady)) return;
    ShowSpiralReading(hz, measured, source);
}

void TunerView::ShowSpiralReading(float hz, const Target& target, TargetSource source) {
    meter.DrawNeedle(target.deviation);
    // The string's mark stands in the overlay, so a held string costs no
    // drawing per report: it is drawn when the string or its colour
    // changes, and the spiral's picture is drawn again to take it away.
    const int marked = source == TargetSource::String ? target.note : -1;
    const uint16_t colour = InTune(target) ? colours::kWhite : colours::kGreen;
    if (marked != markedString_ && markedString_ >= 0) {
        DrawSpiral();  // resets markedString_
        DrawHeader();  // the picture's top rows hold the header's lines
    }
    if (marked >= 0 && (marked != markedString_ || colour != markColour_)) {
        spiral.MarkString(marked, colour);
        markedString_ = marked;
        markColour_ = colour;
    }
    ShowTarget(target, hz, false, false, source);
}

void TunerView::ClearReading() {
    readout.Clear();
    ClearWords();
}

void TunerView::ClearWords() {
    if (wordsShown_) readout.ShowWords("", colours::kYellow);
    wordsShown_ = false;
}

StringNotes TunerView::Strings() const {
    if (!nearestString) return StringNotes{};
    const NoteList notes = PresetNotes();
    const int count = notes.count > kInstrumentMaxNotes ? kInstrumentMaxNotes : notes.count;
    return StringNotes{notes.notes, count < 0 ? 0 : count};
}

void TunerView::SetInTuneBand(float semitones) {
    inTuneBand = semitones;
    meter.tolerance = semitones;
    RedrawReading();
}

void TunerView::SetNearestString(bool on) {
    nearestString = on;
    RedrawReading();
}

bool TunerView::InTune(const Target& target) const { return std::fabs(target.deviation) < inTuneBand; }

void TunerView::ShowStrobeReading(float hz, Target target, TargetSource source) {
    strobe.SetTarget(TargetFrequency(target, tracker.a4));
    const double estimated = static_cast<double>(target.cents);
    double cents = 0.0;
    if (!strobe.Offset(&cents) || std::fabs(cents - estimated) > kStrobeAgreeCents) cents = estimated;
    if (std::fabs(cents) < 0.005) cents = 0.0;  // +0.00, never -0.00
    readout.centDecimals = 2;
    target.cents = static_cast<float>(cents);
    target.deviation = target.cents / 100.0f;
    ShowTarget(target, hz, false, false, source);
}

void TunerView::OnSamples(const int16_t* samples, int count) {
    if (mode == ViewMode::Strobe) strobe.Feed(samples, count);
    clock += static_cast<double>(count) / kSampleRate;
    history.Advance(clock, Practice());
}

void TunerView::AnimateStrobe(float seconds) {
    StrobeBands::Reading readings[StrobeBands::kBands];
    for (int k = 0; k < StrobeBands::kBands && k < kStrobePartials; ++k) {
        readings[k].valid = strobe.Partial(k).valid;
        readings[k].cents = strobe.Partial(k).cents;
    }
    bands.Advance(readings, seconds);
    bands.Draw();
}

void TunerView::SetMode(ViewMode newMode) {
    if (newMode == mode) return;
    mode = newMode;
    strobe.Restart();
    readout.centDecimals = mode == ViewMode::Strobe ? 2 : 1;
    RepaintAll();
    RedrawReading();
}

void TunerView::RedrawReading() {
    if (width == 0) return;
    if (!reported_) {
        ClearReading();
        return;
    }
    // The same frequency is another note against another reference.
    tracker.note = NoteFromFrequency(tracker.freq, tracker.a4);
    TargetSource source = TargetSource::Chromatic;
    const Target measured = MeasuredTarget(&source);
    if (mode == ViewMode::Trace) {
        ShowTarget(measured, tracker.freq, false, false, source);  // no spiral, marker or needle there
        return;
    }
    if (mode == ViewMode::Strobe) {
        ShowStrobeReading(tracker.freq, measured, source);
        return;
    }
    if (!spiral.DrawMarker(tracker.note, tracker.steady)) {
        ClearReading();
        return;
    }
    ShowSpiralReading(tracker.freq, measured, source);
}

void TunerView::LockTo(int note) {
    lockedNote = note;
    DrawHeader();
    RedrawReading();
}

bool TunerView::ToggleLock() {
    if (lockedNote != kNoLock) {
        LockTo(kNoLock);
        return false;
    }
    if (!(tracker.freq > 0.0f)) return false;
    LockTo(TargetNote());
    return true;
}

void TunerView::ShowTarget(const Target& target, float hz, bool tapped, bool frame, TargetSource source) {
    const TuningChoice& c = tuning.Choice();
    if (tuning.TwelveNote() && c.transpose == 0 && c.names == NameStyle::English) {
        readout.Show(static_cast<int8_t>(target.note), target.cents, hz, tapped, frame);
    } else if (target.degree >= 0) {
        // A scale degree reads "DEGREE/" and the period's octave, as the
        // analyzer prints it, so it is not taken for a note name.
        char label[kMaxNameChars + 2];
        std::snprintf(label, sizeof label, "%s/", target.name);
        readout.ShowName(label, target.octave, target.cents, hz, tapped, frame);
    } else {
        readout.ShowName(target.name, target.octave, target.cents, hz, tapped, frame);
    }
    // The string's words above the numbers: which string, and which way to
    // turn it. Chromatic readings have none, so their picture is as before.
    if (source == TargetSource::String) {
        // Formatted only when the string or the way to turn it changes: a
        // held string costs a few comparisons per report.
        const int way = InTune(target) ? 0 : target.deviation < 0.0f ? -1 : 1;
        if (!wordsShown_ || way != wordsWay_ || target.octave != wordsOctave_ ||
            std::strcmp(target.name, wordsName_) != 0) {
            char words[kReadoutWordsChars + 1];
            FormatStringWords(words, sizeof words, target.name, target.octave, target.deviation, inTuneBand);
            readout.ShowWords(words, way == 0 ? colours::kWhite : colours::kYellow);
            std::memcpy(wordsName_, target.name, sizeof wordsName_);
            wordsOctave_ = target.octave;
            wordsWay_ = way;
        }
        wordsShown_ = true;
    } else {
        ClearWords();
    }
}

void TunerView::DrawSpiral() {
    spiral.Draw(CustomEditable());
    markedString_ = -1;  // the picture replaced the string's mark
    meter.DrawNumbers(&overlay);  // the picture's black covered their left parts
    const TuningChoice& c = tuning.Choice();
    if (c.transpose == 0 && c.names == NameStyle::English) return;
    // The picture's letters name the sounding pitch classes at their angles;
    // each is replaced by the written name of the same pitch class, set
    // outward from its tick (right of it on the right half, left of it on
    // the left half, left of the octave digit for the two Cs).
    struct Letter {
        int semitone;  // of the outer turn; -1 and -2: the outer and inner C
        int width;
    };
    static const Letter kLetters[] = {{-1, 6}, {-2, 6}, {26, 6}, {28, 6}, {29, 6}, {31, 6}, {33, 7}, {35, 6}};
    const int cx = spiral.cx;
    const int cy = spiral.cy;
    overlay.colour = colours::kOrange;
    for (const Letter& l : kLetters) {
        const SpiralBox box = l.semitone == -1   ? SpiralOuterCBox(cx, cy, l.width)
                              : l.semitone == -2 ? SpiralInnerCBox(cx, cy, l.width)
                                                 : SpiralLetterBox(cx, cy, l.semitone, l.width);
        const int pitchClass = l.semitone < 0 ? 0 : l.semitone % 12;
        const char* name = PitchClassName(c.names, WrittenNote(pitchClass, c.transpose));
        const int textWidth = std::max(SpiralTextWidth(name), 0);
        const int centre = box.left + box.width / 2;
        int x = box.left;
        if (l.semitone < 0 || centre < cx - kSmallCharWidth) {
            x = box.left + box.width - textWidth;  // grows leftward
        } else if (centre <= cx + kSmallCharWidth) {
            x = centre - textWidth / 2;
        }
        // The whole text inside, soft edges too, and clear of the cent
        // scale at the right. In the picture's own letters, with the
        // replaced letter's soft edge cleared with it.
        x = std::max(1, std::min(x, width - kMeterInset - 2 - textWidth));
        ClearSpiralLetter(overlay, box.left, box.top, box.width);
        DrawSpiralText(overlay, name, x, box.top);
    }
    // The octave digits beside the two Cs: the written octave of each C.
    const int inner = spiral.startNote;
    const int digitRows[2] = {cy - spiral.innerRadius + 9, cy - spiral.outerRadius - 18};
    for (int i = 0; i < 2; ++i) {
        const int written = WrittenNote(inner + 36 * i, c.transpose);
        const int octave = (written >= 0 ? written / 12 : (written - 11) / 12) - 1;
        char digit[12];
        std::snprintf(digit, sizeof digit, "%d", octave);
        overlay.fillRect(cx, digitRows[i], kSmallCharWidth, kSpiralLetterHeight, 0);
        overlay.drawText(digit, cx, digitRows[i]);
    }
}

void TunerView::ApplyTuning(const TuningChoice& choice) {
    tuning.Set(choice);
    if (width == 0) return;  // not set up yet: RepaintAll draws it
    if (mode != ViewMode::Spiral) {
        RepaintAll();  // no spiral picture under the header's rows to redraw them
    } else {
        DrawSpiral();
        DrawHeader();
    }
    RedrawReading();
}

void TunerView::SetReference(float a4) {
    tracker.a4 = a4;
    // The slider covers 430..450 Hz; a reference outside shows it at its end.
    const double steps = (static_cast<double>(a4) - (440.0 - static_cast<double>(a4Range))) *
                         static_cast<double>(1.0f / a4Step);
    const int value = steps < 0.0 ? 0 : steps > slider.maxValue ? slider.maxValue : static_cast<int>(steps + 0.5);
    slider.value = value;
    if (width == 0) return;
    DrawHeader();
    RedrawReading();
}

float TunerView::ToneReference(int note) const {
    const float offsetCents = tuning.OffsetCents(note);
    if (offsetCents == 0.0f) return tracker.a4;
    return static_cast<float>(static_cast<double>(tracker.a4) * std::pow(2.0, offsetCents / 1200.0));
}

void TunerView::DrawHeader() {
    overlay.fillRect(0, 0, kHeaderTitleWidth, kHeaderTextHeight, 0);
    char title[kInstrumentNameSize + 1];
    if (tracker.fixedNotes) {
        std::memcpy(title, current.name, kInstrumentNameSize);
        title[kInstrumentNameSize] = '\0';
    } else {
        std::snprintf(title, sizeof title, "%s", singing ? "Singing" : "General");
    }
    overlay.drawText(title, 0, 0, colours::kYellow, 0);

    slider.Draw();

    char text[32];
    std::snprintf(text, sizeof text, "A4=%5.1fHz", static_cast<double>(tracker.a4));
    const int length = static_cast<int>(std::strlen(text));
    const int x = width * 3 / 4 - (length * 7) / 2;
    overlay.fillRect(x, kA4TextY, width * 24 / 100, kHeaderTextHeight, 0);
    overlay.drawText(text, x, kA4TextY, colours::kYellow, 0);

    overlay.drawImage(ImagePixels(CalibrateIcon), width - kIconInset, kIconY, kCalibrateIconWidth,
                      kCalibrateIconHeight);

    // The active temperament, scale or transposition under the title; the
    // default tuning draws nothing here. The row lies on the spiral picture,
    // which a tuning change redraws first (ApplyTuning).
    char tuningText[kTuningTextChars + 1];
    tuning.HeaderText(tuningText, sizeof tuningText);
    if (tuningText[0] != '\0') overlay.drawText(tuningText, 0, kTuningTextY, colours::kCyan, 0);

    // The lock, under the title or, with a tuning's line there, below that
    // line; nothing is drawn (or cleared) while no lock was ever shown, so
    // the unlocked picture is as before.
    if (lockedNote == kNoLock && !lockShown_) return;
    const int lockY = tuningText[0] != '\0' ? kLockBelowTuningY : kLockTextY;
    if (lockShown_) overlay.fillRect(0, lockRow_, kLockTextWidth, kHeaderTextHeight, 0);
    if (tuningText[0] != '\0' && lockRow_ == kLockTextY) {
        overlay.drawText(tuningText, 0, kTuningTextY, colours::kCyan, 0);  // the clearing cut it
    }
    lockShown_ = lockedNote != kNoLock;
    lockRow_ = lockY;
    if (!lockShown_) return;
    // As the player reads it: the tuning's written name.
    const Target named = tuning.Named(lockedNote);
    std::snprintf(text, sizeof text, "Lock %s%d", named.name, named.octave);
    overlay.drawText(text, 0, lockY, colours::kCyan, 0);
}

bool TunerView::HandleTap(int x, int y, bool lockModifier) {
    const bool edit = tracker.fixedNotes && presetIndex >= kCustomIndex1 && !lockModifier;
    bool changed = false;
    const bool spiralHit = mode == ViewMode::Spiral && spiral.Tap(x, y, edit, &changed);
    if (spiralHit && lockModifier) {
        // The note is locked, not played: the selection is used up here.
        int8_t note = 0;
        if (spiral.GetSelected(&note)) LockTo(note == lockedNote ? kNoLock : note);
        spiral.selectedNote = -1;
        if (changed) DrawSpiral();
        return true;
    }
    const bool sliderHit = slider.Tap(x, y);
    const bool iconHit = width - kIconInset <= x && x <= width - 3 && kIconY <= y && y <= 20;

    if (spiralHit) {
        if (changed) DrawSpiral();
        int8_t note = 0;
        if (spiral.GetSelected(&note)) {
            // The tapped note's target: its tempered pitch and written name.
            Target target = tuning.Named(note);
            ShowTarget(target, FrequencyFromNote(target.targetNote, tracker.a4), true, false);
        }
    }
    if (sliderHit) tracker.a4 = A4FromSlider(slider.value, slider.maxValue, a4Step);
    if (iconHit) {
        // Take the reference from the last reported pitch when it is a
        // possible A4; otherwise a grey box says the tap did nothing.
        const float lo = A4FromSlider(0, slider.maxValue, a4Step);
        const float hi = A4FromSlider(slider.maxValue, slider.maxValue, a4Step);
        const int ix = width - kIconInset;
        if (tracker.freq > lo && tracker.freq < hi) {
            background.rect(ix, kIconY, kCalibrateIconWidth, kCalibrateIconHeight, colours::kWhite);
            ShowTarget(tuning.TargetFor(tracker.note), tracker.freq, false, true);
            tracker.a4 = tracker.freq;
            const double steps = static_cast<double>((tracker.freq - kA4Default) / a4Step);
            slider.SetValue(static_cast<int>(steps + slider.maxValue / 2 + 0.5));
        } else {
            background.fillRect(ix, kIconY, kCalibrateIconWidth, kCalibrateIconHeight,
                                colours::kGreyGreen);
        }
    }
    if (sliderHit || (spiralHit && changed) || iconHit) DrawHeader();
    // The reference moved: the reading follows it (the calibrate icon's
    // frame, in the background, stays).
    if (sliderHit || (iconHit && tracker.a4 == tracker.freq)) RedrawReading();
    return spiralHit || sliderHit || iconHit;
}

void TunerView::ResetView() {
    // A diagnostic leaves the user's state as it found it: the reference,
    // the preset's fixed-notes flag and the widgets' places survive the
    // exercise, so the header, the saved record and the taps stay right.
    const float a4 = tracker.a4;
    const bool fixedNotes = tracker.fixedNotes;
    const PitchSpiral spiralBefore = spiral;
    const CentMeter meterBefore = meter;
    PitchTrackerInit(tracker);
    spiral.SelfTest();
    meter.SelfTest();
    tracker.a4 = a4;
    tracker.fixedNotes = fixedNotes;
    spiral = spiralBefore;
    meter = meterBefore;
    RepaintAll();
    overlay.colour = colours::kWhite;
    overlay.triangleOutline(10, 10, -5);
    overlay.triangle(10, 10, -4);
    overlay.triangle(20, 10, -4);
    overlay.plot(10, 10, 0);
}

}  // namespace qx
