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
// the main loop and ShutDown. Returns the exit code: 0 after a normal quit,
// after a start-up failure that was reported in its box, and for a second
// start (which raised the first); 1 when the recording cannot be read or no
// window can be opened (one line on stderr).
int RunTuner(const TunerOptions& options, const ManualLocation& manual);

}  // namespace qx
