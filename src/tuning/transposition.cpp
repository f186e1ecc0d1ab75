// Transposing instruments by key name or by semitones.
#include "tuning/transposition.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qx {
namespace {

const struct {
    const char* name;
    int interval;
} kInstruments[] = {
    {"Bb", -2}, {"Eb", -9}, {"F", -7}, {"G", -5}, {"A", -3}, {"D", 2},
};

}  // namespace

bool TranspositionByName(const char* text, int* interval) {
    if (text == nullptr || text[0] == '\0') return false;
    if (std::strcmp(text, "C") == 0 || std::strcmp(text, "concert") == 0) {
        *interval = 0;
        return true;
    }
    for (const auto& i : kInstruments) {
        if (std::strcmp(text, i.name) == 0) {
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
    if (interval == 0) return "Concert";
    for (const auto& i : kInstruments) {
        if (i.interval == interval) return i.name;
    }
    std::snprintf(buffer, 8, "%+d", interval);
    return buffer;
}

}  // namespace qx
