// A later start's options, handed to the running tuner and applied there.
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"

namespace qx {

class InputControl;
class TuningControl;
struct TunerApp;

// The options among `options` that only a first start can take (the
// recording, the window's scale, the statistics at exit, the classic
// chain, the feed and the log), as they are written, e.g. "--input and
// --scale"; "" when none.
std::string FirstStartOnlyOptions(const TunerOptions& options);

// The words a later start hands over: its command line as given, with the
// Scala files' paths made absolute, since the running tuner has a working
// directory of its own.
std::vector<std::string> HandOverWords(const std::vector<std::string>& words);

// In the running tuner: parses the words with the tuner's own parser and
// applies what they give as if each had been chosen from the menus: the
// tuning and A4 (Tuning), the preset, the view and the lock (Instrument),
// the device and the gain (Input); then shows the picture. "" when done,
// else a one-line reason (nothing is applied after a parse error).
// User-interface thread only.
std::string ApplyHandOver(const std::vector<std::string>& words, TunerApp& app, InputControl& input,
                          TuningControl& tuning);

}  // namespace qx
