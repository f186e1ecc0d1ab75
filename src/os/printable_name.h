// File names made safe for a one-line message.
#pragma once

#include <string>

namespace qx {

// `name` with every control character (newline, tab, escape, DEL, ...)
// written as a C escape (\n, \t, \x1b), so that a message naming the file
// stays on one line and cannot steer the terminal. Other bytes, UTF-8
// included, are kept; a name without control characters comes back as is.
std::string PrintableName(const std::string& name);

}  // namespace qx
