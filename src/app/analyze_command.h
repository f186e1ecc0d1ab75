// `quillorax --analyze FILE [--a4 HZ] [--singing] [--lock NOTE] [--strobe] [--explain]
//  [--chromatic] [--screenshot OUT.png [--preset NAME] [--view spiral|strobe]]` with the
// tuning options: pitches of a recording as TSV, and optionally the picture
// the tuner showed.
#pragma once

#include <cstdio>
#include <string>

#include "analysis/a4_reference.h"
#include "app/tuning_options.h"
#include "audio/gain_stage.h"
#include "base/status.h"
#include "resources/command_table.h"
#include "tuner/named_presets.h"
#include "tuner/note_target.h"
#include "tuner/presets.h"
#include "tuner/tuner_view.h"

namespace qx {

constexpr char kNotesHeader[] = "start\tend\tnote\tmean_cents\tspread_cents\tsettle_ms\tvibrato_hz\tvibrato_cents\n";

struct AnalyzeOptions {
    std::string path;
    float a4 = kA4Default;  // reference for note names and cents, 390..490 Hz
    TuningOptions tuning;   // temperament or scale, key, transposition, names
    bool singing = false;  // the Singing preset's estimator tolerances
    bool classic = false;  // the classic chain exactly: no gain staging, no later checks
    GainSetting gain;      // --gain auto|DB; unused with classic
    std::string screenshot;                // PNG of the tuner screen after the last pitch
    int presetCommand = commands::kGuitar;  // the preset on show (--preset, --singing)
    NamedPresets namedPresets;              // the custom presets, when --preset names one
    ViewMode view = ViewMode::Spiral;       // the screenshot's view (--view)
    int lockedNote = kNoLock;               // --lock NOTE: note and cents measured from it
    bool strobe = false;                    // --strobe: a column with the strobe's offset
    bool explain = false;                   // --explain: a last column with the rule that set the octave
    bool presetGiven = false;               // --preset named (or --singing)
    bool chromatic = false;                 // --chromatic: never from the preset's strings
    bool notes = false;                     // --notes: one line per note instead of per reading
};

// Parses the whole command line (argv[0] is the program). Returns kExitOk,
// or kExitUsage with a one-line reason in `error`.
int ParseAnalyzeArgs(int argc, char** argv, AnalyzeOptions& options, std::string& error);

// Decodes the file at 11025 Hz mono, analyses it frame by frame with the
// live tuner's analysis path and writes one TSV line per reported pitch to
// `out`: time (centre of the analysed window, s), frequency (Hz), the
// tuning's target note (written pitch; with a scale of other than twelve
// notes "DEGREE/OCTAVE") and the cents from it (with --lock, the locked note
// while the pitch is within 600 cents of it; with --preset naming a preset
// with notes and no --chromatic, the nearest of them while the pitch is
// within 300 cents of it), and with --strobe the strobe's
// offset from that note in cents ("nan" while it has no reading), and with
// --explain, last, the name of the octave rule that set the reading's
// octave ("designed" where none changed it, and always with --classic).
// Consecutive 1024-sample frames from the start; a final
// partial frame is completed with silence, as a microphone would hear after
// the recording ends. With --notes, one line per note instead (kNotesHeader:
// its start and end, the note, and its figures; "nan" where it has none).
// Errors go to `err` as one line. Returns an exit code.
int RunAnalyze(const AnalyzeOptions& options, std::FILE* out, std::FILE* err);

}  // namespace qx
