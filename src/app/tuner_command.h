// `quillorax [--input FILE]`: the live tuner in its window.
#pragma once

#include <string>

#include "app/command_line.h"

namespace qx {

// Where the manual lives: the installed data directory and the source tree.
struct ManualLocation {
    std::string dataDir;
    std::string sourceDir;
};

// The main entry of the tuner: single instance, window, devices, StartUp,
// the main loop and ShutDown. Returns the exit code: 0 after a normal quit
// and for a second start whose options the first took; 1 after a start-up
// failure (reported in its box and in one line), when the recording cannot
// be read, no window can be opened, or a second start's options could not
// be applied (one line on stderr).
int RunTuner(const TunerOptions& options, const ManualLocation& manual);

}  // namespace qx
