// The headless analyzer: file -> frames -> estimator -> tracker -> TSV.
#include "app/analyze_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/a4_reference.h"
#include "fixed/fixed_point.h"
#include "analysis/frame_analyzer.h"
#include "analysis/notes.h"
#include "analysis/pitch_tracker.h"
#include "app/preset_file.h"
#include "app/progress_bar.h"
#include "app/screenshot.h"
#include "analysis/strobe_tracker.h"
#include "app/view_choice.h"
#include "media/audio_file_reader.h"
#include "media/png_file.h"
#include "os/printable_name.h"
#include "os/terminal.h"
#include "tuning/transposition.h"
#include "app/note_lines.h"
#include "tuner/note_history.h"
#include "resources/command_table.h"

namespace qx {
namespace {

constexpr int64_t kLongFile = 20 * kSampleRate;  // progress bar from 20 s up
const char kCustomPresetHint[] = " or a custom preset's name";

// Turns each report into a line; keeps the tracker as the tuner view does.
// With a strobe, the line also carries its offset from the target note as
// it stood after the samples up to the frame's start (the B window's
// centre); the frame itself is fed after its reports.
class TsvWriter final : public PitchListener {
public:
    TsvWriter(std::FILE* out, float a4, const TuningChoice& tuning, int lockedNote, StringNotes strings,
              StrobeTracker* strobe, const FrameAnalyzer* explained)
        : out_(out), lockedNote_(lockedNote), strings_(strings), strobe_(strobe), explained_(explained) {
        PitchTrackerInit(tracker_);
        tracker_.a4 = a4;
        tuning_.Set(tuning);
    }

    void SetFrameStart(int64_t sample) { frameStart_ = sample; }

    // B's window is centred on the frame's first sample, A's half a frame later.
    int64_t Centre(SpectrumSlot slot) const { return frameStart_ + WindowEnd(slot) - kHalfFrame; }

    // With --explain, a comment line for a spectrum the chain left without a reading.
    void OnWithheld(SpectrumSlot slot, OctaveRule rule) override {
        if (explained_ == nullptr) return;
        std::fprintf(out_, "# %.6f\t%s\n", static_cast<double>(Centre(slot)) / kSampleRate, OctaveRuleName(rule));
    }

    // --notes: the readings go to `notes` (which prints each note) instead.
    void SendNotesTo(NoteLines* notes) { notes_ = notes; }

    void OnPitch(float frequency, SpectrumSlot slot) override {
        const int64_t centre = Centre(slot);
        if (notes_ != nullptr) {
            notes_->OnReading(static_cast<double>(centre) / kSampleRate, frequency);
            return;
        }
        Update(tracker_, frequency);
        const Target target = MeasuredTarget(tuning_, tracker_, lockedNote_, strings_);
        char note[24];
        FormatTargetName(note, static_cast<int>(sizeof note), target);
        double cents = target.cents;
        if (cents > -0.005 && cents < 0.005) cents = 0.0;  // print 0.00, never -0.00
        std::fprintf(out_, "%.6f\t%.4f\t%s\t%.2f", static_cast<double>(centre) / kSampleRate,
                     static_cast<double>(frequency), note, cents);
        if (strobe_ != nullptr) {
            strobe_->SetTarget(TargetFrequency(target, tracker_.a4));
            double offset = 0.0;
            if (strobe_->Offset(&offset)) {
                if (offset > -0.0005 && offset < 0.0005) offset = 0.0;
                std::fprintf(out_, "\t%.3f", offset);
            } else {
                std::fprintf(out_, "\tnan");
            }
        }
        if (explained_ != nullptr) std::fprintf(out_, "\t%s", OctaveRuleName(explained_->ReportRule()));
        std::fputc('\n', out_);
    }

private:
    std::FILE* out_;
    int lockedNote_;
    StringNotes strings_;  // the preset's strings, or none
    StrobeTracker* strobe_;
    const FrameAnalyzer* explained_;  // --explain: the rule column from its reports
    NoteLines* notes_ = nullptr;
    PitchTracker tracker_{};
    Tuning tuning_;
    int64_t frameStart_ = 0;
};

// A failure that ends the command: its line on `err`, then the exit code
// of a file failure.
int Say(const Status& failure, std::FILE* err) {
    std::fprintf(err, "quillorax: %s\n", failure.Message().c_str());
    return kExitFile;
}

// A built-in preset's command, else a named one's from the "presets" file
// (whose good lines count even when others are damaged); 0 for neither.
int BuiltInOrNamedPreset(const char* name, NamedPresets& named) {
    const int command = PresetCommandByName(name);
    if (command != 0) return command;
    LoadNamedPresets(named);
    return PresetCommandOf(name, named);
}

}  // namespace

int ParseAnalyzeArgs(int argc, char** argv, AnalyzeOptions& options, std::string& error) {
    bool havePath = false;
    bool haveGain = false;
    bool haveView = false;
    int presetCommand = 0;  // none given
    std::string presetName;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const int tuning = ParseTuningOption(argc, argv, i, options.tuning, error);
        if (tuning == 2) return kExitUsage;
        if (tuning == 1) continue;
        const int viewLock = ParseViewLockOption(argc, argv, i, options.view, haveView, options.lockedNote, error);
        if (viewLock == 2) return kExitUsage;
        if (viewLock == 1) continue;
        if (arg == "--analyze") {
            if (i + 1 >= argc) {
                error = "--analyze needs a FILE";
                return kExitUsage;
            }
            const char* value = argv[++i];
            if (havePath) {
                error = "--analyze takes one FILE";
                return kExitUsage;
            } else {
                options.path = value;
                havePath = true;
            }
        } else if (arg == "--screenshot" || arg == "--preset") {
            if (i + 1 >= argc) {
                error = arg + " needs " + (arg == "--preset" ? std::string(kPresetNames) + kCustomPresetHint : "a FILE");
                return kExitUsage;
            }
            const char* value = argv[++i];
            if (arg == "--screenshot") {
                if (value[0] == '\0') {
                    error = "--screenshot needs a FILE";
                    return kExitUsage;
                }
                options.screenshot = value;
                continue;
            }
            presetName = PrintableName(value);
            if ((presetCommand = BuiltInOrNamedPreset(value, options.namedPresets)) == 0) {
                error = std::string("--preset must be one of ") + kPresetNames + kCustomPresetHint + ", not '" +
                        presetName + "'";
                return kExitUsage;
            }
        } else if (arg == "--chromatic") {
            options.chromatic = true;
        } else if (arg == "--strobe") {
            options.strobe = true;
        } else if (arg == "--notes") {
            options.notes = true;
        } else if (arg == "--singing") {
            options.singing = true;
        } else if (arg == "--classic") {
            options.classic = true;
        } else if (arg == "--explain") {
            options.explain = true;
        } else if (arg == "--gain") {
            if (i + 1 >= argc) {
                error = "--gain needs auto or a gain in dB";
                return kExitUsage;
            }
            const char* value = argv[++i];
            if (!ParseGainSetting(value, options.gain) || options.gain.mode == GainSetting::Mode::Off) {
                error = std::string("--gain must be auto or a gain from -24 to 48 dB, not '") + PrintableName(value) + "'";
                return kExitUsage;
            }
            haveGain = true;
        } else {
            error = "unknown option '" + PrintableName(arg) + "' with --analyze";
            return kExitUsage;
        }
    }
    if (!havePath) {
        error = "--analyze needs a FILE";
        return kExitUsage;
    }
    if (haveGain && options.classic) {
        error = "--gain contradicts --classic, which has no gain stage";
        return kExitUsage;
    }
    if (options.notes && (options.strobe || options.explain)) {
        error = std::string(options.strobe ? "--strobe" : "--explain") +
                " adds a column to the readings, which --notes replaces by notes";
        return kExitUsage;
    }
    if (haveView && options.screenshot.empty()) {
        error = "--view chooses the picture of --screenshot, which is missing";
        return kExitUsage;
    }
    // --preset singing is --singing; any other preset contradicts it.
    if (options.singing && presetCommand != 0 && presetCommand != commands::kSinging) {
        error = "--singing contradicts --preset " + presetName;
        return kExitUsage;
    }
    if (FinishTuningOptions(options.tuning, error) != 0) return kExitUsage;
    if (options.tuning.a4 != 0.0f) options.a4 = options.tuning.a4;
    if (presetCommand == commands::kSinging) options.singing = true;
    options.presetGiven = presetCommand != 0;
    options.presetCommand = options.singing ? commands::kSinging
                            : presetCommand != 0 ? presetCommand
                                                 : commands::kGuitar;
    return kExitOk;
}

int RunAnalyze(const AnalyzeOptions& options, std::FILE* out, std::FILE* err) {
    AudioFileReader reader;
    // Decoding runs ahead on another core while this one analyses.
    const Status opened = reader.Open(options.path.c_str(), kSampleRate, /*decodeAhead=*/true);
    if (!opened.IsOk()) return Say(opened, err);
    const bool shooting = !options.screenshot.empty();
    if (shooting) {
        const Status target = CheckPngTarget(options.screenshot.c_str());
        if (!target.IsOk()) return Say(target, err);
    }
    BuildTables();
    FrameAnalyzer analyzer;
    analyzer.EnableHarmonicCheck(!options.classic);
    GainStage gain(kSampleRate);
    gain.Set(options.gain);
    gain.Reset();
    std::unique_ptr<StrobeTracker> strobe;
    if (options.strobe) strobe = std::make_unique<StrobeTracker>(kSampleRate);
    const int locked = SoundingLock(options.lockedNote, options.tuning.choice.transpose);
    // Only a preset named on the command line measures from its strings:
    // without one the lines stay the chromatic ones, and --classic reads
    // chromatically as its chain is the classic one.
    const bool nearest = options.presetGiven && !options.chromatic && !options.classic;
    const Instrument* preset = nearest ? PresetInstrument(options.presetCommand, options.namedPresets) : nullptr;
    const StringNotes strings = preset != nullptr ? StringNotes{preset->notes, preset->noteCount} : StringNotes{};
    TsvWriter writer(out, options.a4, options.tuning.choice, locked, strings, strobe.get(),
                     options.explain ? &analyzer : nullptr);
    std::unique_ptr<NoteLines> notes;
    if (options.notes) {
        notes = std::make_unique<NoteLines>(out, options.a4, options.tuning.choice, locked, options.singing, strings);
        writer.SendNotesTo(notes.get());
    }
    std::unique_ptr<Screenshot> shot;
    if (shooting) {
        shot = std::make_unique<Screenshot>(options.presetCommand, options.a4, options.tuning.choice,
                                            options.view, locked, &options.namedPresets, nearest);
    }
    PitchTee tee(&writer, shot.get());
    PitchListener* listener = shooting ? static_cast<PitchListener*>(&tee) : &writer;
    const int64_t expected = reader.ExpectedSamples();
    // The bar only on a terminal of its own: were stdout the same terminal,
    // the TSV lines would land on the bar's line.
    const bool drawBar = IsTerminal(err) && !IsTerminal(out) && expected >= kLongFile;
    ProgressBar progress(err, drawBar ? expected : 0);

    if (options.notes) {
        std::fputs(kNotesHeader, out);
    } else {
        std::fprintf(out, "time\tfrequency\tnote\tcents%s%s\n", options.strobe ? "\tstrobe" : "",
                     options.explain ? "\trule" : "");
    }
    std::vector<int16_t> frame(kFrameLen);
    for (int64_t start = 0;; start += kFrameLen) {
        const int got = reader.Read(frame.data(), kFrameLen);
        if (got <= 0) break;
        // A short last frame is completed with silence.
        for (int i = got; i < kFrameLen; ++i) frame[static_cast<size_t>(i)] = 0;
        if (!options.classic) gain.Process(frame.data(), kFrameLen);  // as capture does
        writer.SetFrameStart(start);
        if (shot) shot->BeginFrame(frame.data());
        analyzer.Analyze(frame.data(), options.singing, listener);
        if (strobe) strobe->Feed(frame.data(), kFrameLen);
        if (shot) shot->EndFrame();
        progress.Show(start + got);
        if (got < kFrameLen) break;
    }
    progress.Clear();
    if (notes) notes->Finish();

    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "quillorax: cannot write the results: %s\n", std::strerror(errno));
        return kExitFile;
    }
    // A file that cannot be decoded to its end is no result: the readings
    // up to the fault stand above, the reason and the place follow.
    if (reader.Failed()) return Say(reader.Error(), err);
    if (shot) {
        shot->Finish();
        const Status written = shot->Write(options.screenshot.c_str());
        if (!written.IsOk()) return Say(written, err);
    }
    return kExitOk;
}

}  // namespace qx
