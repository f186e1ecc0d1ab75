// The tuning options shared by the tuner, --input and --analyze.
#pragma once

#include <string>

#include "tuning/tuning.h"

namespace qx {

// --temperament NAME, --key NOTE, --scala FILE.scl, --kbm FILE.kbm,
// --transpose Bb|Eb|F|G|A|D|N, --names english|flats|german|solfege and
// --a4 HZ (390..490). What was not given keeps its default (or, in the
// tuner, the remembered choice).
struct TuningOptions {
    TuningChoice choice;
    bool temperamentGiven = false;
    bool keyGiven = false;
    bool transposeGiven = false;
    bool namesGiven = false;
    std::string scalaPath;
    std::string kbmPath;
    float a4 = 0.0f;  // 0: not given
    bool Any() const {
        return temperamentGiven || keyGiven || transposeGiven || namesGiven || !scalaPath.empty() || a4 != 0.0f;
    }
};

// Takes argv[i] (and its value, advancing i) when it is one of the options
// above: 1 when taken, 0 when argv[i] is some other option, 2 with a
// one-line reason in `error` when its value is missing or bad.
int ParseTuningOption(int argc, char** argv, int& i, TuningOptions& options, std::string& error);

// After the whole command line: reads the Scala files and checks the
// options against each other. 0, or 2 with a one-line reason (a bad file
// names the file and line).
int FinishTuningOptions(TuningOptions& options, std::string& error);

// Lays what the options give over `choice`, the rest staying: a
// temperament replaces a scale, a scale (with its mapping) a temperament.
// True when they gave any of the temperament, key, transposition, names
// or scale; the reference (`a4`) is the caller's.
bool LayTuningOptions(const TuningOptions& given, TuningChoice& choice);

// A reference frequency from text: 390..490 Hz.
bool ParseReference(const char* text, float* a4);

}  // namespace qx
