// The live tuner's command line: --input, --scale, --stats, --classic, --gain, --device, --view, --lock, --preset,
// --chromatic
// and the tuning.
#pragma once

#include <string>
#include <vector>

#include "app/tuning_options.h"
#include "audio/gain_stage.h"
#include "tuner/note_target.h"
#include "tuner/tuner_view.h"

namespace qx {

struct TunerOptions {
    std::string input;     // a recording instead of the microphone; empty: microphone
    int scale = 0;         // window scale; 0: the largest that fits, at least 2
    bool stats = false;    // statistics on stderr at exit
    bool classic = false;  // the classic chain exactly: no gain staging, no later checks
    GainSetting gain;      // --gain auto|DB; off with classic
    bool gainGiven = false;  // --gain was on the command line (else the stored choice)
    std::string device;      // --device NAME: the capture device for this run
    bool deviceGiven = false;  // (else the stored choice; "Default" is the default)
    ViewMode view = ViewMode::Spiral;  // --view spiral|strobe for this run
    bool viewGiven = false;            // (else the stored choice)
    int lockedNote = kNoLock;          // --lock NOTE
    std::string preset;                // --preset NAME to start with; empty: the remembered one
    bool chromatic = false;            // --chromatic: never from a preset's strings, this run
    // Every word after the program's name, as given: what a later start
    // hands to the running tuner, which parses them again here.
    std::vector<std::string> words;
    TuningOptions tuning;      // given ones replace the remembered choices for this run
    bool feed = false;         // --feed: a JSON line per reading and per note on stdout
    std::string osc;           // --osc HOST:PORT: the same as OSC messages; empty: none
    std::string log;           // --log FILE: the session's notes appended; empty: none
};

constexpr int kMaxScale = 16;

// Parses argv[1..]. Returns 0, or 2 with a one-line reason in `error`.
int ParseTunerArgs(int argc, char** argv, TunerOptions& options, std::string& error);

}  // namespace qx
