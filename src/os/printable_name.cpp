// Escaping of control characters in names shown to the user.
#include "os/printable_name.h"

#include <cstdio>

namespace qx {

std::string PrintableName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const char ch = name[i];
        const unsigned char c = static_cast<unsigned char>(ch);
        // U+0080..U+009F in UTF-8: C1 controls (CSI among them), which a
        // terminal may obey as the bytes below 0x20.
        const unsigned char next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            char hex[9];
            std::snprintf(hex, sizeof hex, "\\xc2\\x%02x", next);
            out += hex;
            ++i;
            continue;
        }
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
            continue;
        }
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            }
        }
    }
    return out;
}

}  // namespace qx
