// Whether a standard stream is an interactive terminal.
#pragma once

#include <cstdio>

namespace qx {

// True when `stream` (stdout or stderr) is connected to a terminal.
bool IsTerminal(std::FILE* stream);

}  // namespace qx
