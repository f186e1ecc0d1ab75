// Scala scale (.scl) and keyboard mapping (.kbm) files.
#pragma once

#include <string>
#include <vector>

namespace qx {

constexpr size_t kScalaMaxBytes = 1 << 20;  // larger files are refused unread
constexpr int kScalaMaxPitches = 1024;
// Every pitch lies within four octaves of the tonic, and the period at least
// a cent above it: anything else is refused as a damaged file.
constexpr int kScalaMaxCents = 4800;
constexpr int kScalaMinPeriodCents = 1;

// A scale as a .scl file gives it: the description line and the pitches
// of degrees 1..N in cents above degree 0 (the tonic, 0 cents, is implicit).
// The last pitch is the period, usually the octave (1200 cents).
struct ScalaScale {
    std::string description;
    std::vector<double> cents;

    int Size() const { return static_cast<int>(cents.size()); }
    double Period() const { return cents.empty() ? 0.0 : cents.back(); }
};

// A .kbm keyboard mapping, as far as the tuner uses one: which MIDI note
// holds degree 0 (`middleNote`) and which note sounds at which frequency.
// Only linear mappings are taken: map size 0, or every mapped key on its
// own degree (key j of the pattern on degree j) with the period as the
// formal octave.
struct KeyboardMapping {
    int middleNote = 60;
    int referenceNote = 69;
    double referenceHz = 440.0;
};

// Parses .scl text: '!' starts a comment line; the first other line is the
// description, the next the count, then one pitch per line, a ratio ("3/2",
// "2") or cents (a number with a '.', "701.955"), anything after it on the
// line ignored. Every pitch lies within kScalaMaxCents of the tonic and the
// last one, the period, from kScalaMinPeriodCents to kScalaMaxCents above
// it. `file` names the source in messages. On error returns false with
// "FILE:LINE: what" in `error` and `out` untouched.
bool ParseScala(const std::string& text, const std::string& file, ScalaScale* out, std::string* error);
bool ParseKeyboardMapping(const std::string& text, const std::string& file, int scaleSize,
                          KeyboardMapping* out, std::string* error);

// Reads a regular file (a symlink to one will do) of at most kScalaMaxBytes,
// then parses it as above. A file that cannot be read, or is not a regular
// file, gives "FILE: why". Messages hold the path and the file's words as
// they are: the caller escapes them for a terminal.
bool LoadScala(const std::string& path, ScalaScale* out, std::string* error);
bool LoadKeyboardMapping(const std::string& path, int scaleSize, KeyboardMapping* out, std::string* error);

}  // namespace qx
