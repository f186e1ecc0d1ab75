// File names made safe for a one-line message.
#pragma once

#include <string>

namespace qx {

// `name` with every control character (newline, tab, escape, DEL, and the
// C1 controls U+0080..U+009F in UTF-8) written as C escapes (\n, \t,
// \x1b, \xc2\x9b), so that a message naming a file, a device or an
// option's value stays on one line and cannot steer the terminal. Other
// bytes, UTF-8 included, are kept; a name without control characters comes
// back as is.
std::string PrintableName(const std::string& name);

}  // namespace qx
