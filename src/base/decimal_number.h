// IsDecimalNumber: the one number syntax the command line and the choice files take.
#pragma once

namespace qx {

// True for a plain decimal number: an optional sign, digits, and an
// optional fraction after a point ("440", "-3.5", "415.", ".5"). strtod
// alone also takes hexadecimal ("0x1b8"), exponents, "inf", "nan" and
// leading blanks, none of which a user means by a frequency or a gain.
inline bool IsDecimalNumber(const char* text) {
    if (text == nullptr) return false;
    if (*text == '+' || *text == '-') ++text;
    bool digits = false;
    for (; *text >= '0' && *text <= '9'; ++text) digits = true;
    if (*text == '.') {
        for (++text; *text >= '0' && *text <= '9'; ++text) digits = true;
    }
    return digits && *text == '\0';
}

}  // namespace qx
