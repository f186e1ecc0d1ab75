// Transposing instruments by key name or by semitones.
#include "tuning/transposition.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {

bool TranspositionByName(const char* text, int* interval) {
    if (text == nullptr || text[0] == '\0') return false;
    if (std::strcmp(text, "C") == 0 || std::strcmp(text, "concert") == 0) {
        *interval = 0;
        return true;
    }
    for (const NamedTransposition& i : kNamedTranspositions) {
        if (i.interval != 0 && std::strcmp(text, i.label) == 0) {  // concert pitch is "C" or "concert"
            *interval = i.interval;
            return true;
        }
    }
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < -kTransposeLimit || n > kTransposeLimit) return false;
    *interval = static_cast<int>(n);
    return true;
}

const char* TranspositionLabel(int interval, char buffer[8]) {
    for (const NamedTransposition& i : kNamedTranspositions) {
        if (i.interval == interval) return i.label;
    }
    std::snprintf(buffer, 8, "%+d", interval);
    return buffer;
}

}  // namespace qx
