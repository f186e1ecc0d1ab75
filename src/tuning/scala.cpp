// The Scala file formats: a line reader that skips comments, pitch and number parsing.
#include "tuning/scala.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qx {
namespace {

// Hands out the lines that are not comments, with their 1-based numbers.
class Lines {
public:
    explicit Lines(const std::string& text) : text_(text) {}

    // False at the end of the text.
    bool Next(std::string* line) {
        while (pos_ < text_.size()) {
            size_t end = text_.find('\n', pos_);
            if (end == std::string::npos) end = text_.size();
            std::string l = text_.substr(pos_, end - pos_);
            pos_ = end + 1;
            ++number_;
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (!l.empty() && l[0] == '!') continue;
            *line = std::move(l);
            return true;
        }
        return false;
    }
    int Number() const { return number_; }
    // The line number an error about a missing line refers to: the last one.
    int EndNumber() const { return number_ == 0 ? 1 : number_; }

private:
    const std::string& text_;
    size_t pos_ = 0;
    int number_ = 0;
};

const char* SkipSpace(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    return s;
}

// The first word of the line as a whole number; trailing text is ignored.
bool ParseInt(const std::string& line, long* out) {
    const char* s = SkipSpace(line.c_str());
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || errno != 0 || (*end != '\0' && *end != ' ' && *end != '\t')) return false;
    *out = v;
    return true;
}

// A pitch: cents when the number holds a '.', else a ratio "a/b" or "a".
bool ParsePitch(const std::string& line, double* cents, std::string* why) {
    const char* s = SkipSpace(line.c_str());
    size_t len = std::strcspn(s, " \t");
    const std::string word(s, len);
    if (word.empty()) {
        *why = "a pitch is missing (a ratio like 3/2 or cents like 701.955)";
        return false;
    }
    char* end = nullptr;
    errno = 0;
    if (word.find('.') != std::string::npos) {
        const double v = std::strtod(word.c_str(), &end);
        if (*end != '\0' || errno != 0 || !std::isfinite(v)) {
            *why = "'" + word + "' is not a number of cents";
            return false;
        }
        *cents = v;
        return true;
    }
    const char* w = word.c_str();
    if (*w == '-' || *w == '+') {
        *why = "'" + word + "' is not a ratio of two positive whole numbers";
        return false;
    }
    const double num = std::strtod(w, &end);
    double den = 1.0;
    bool ok = end != w && errno == 0;
    if (ok && *end == '/') {
        const char* d = end + 1;
        ok = std::isdigit(static_cast<unsigned char>(*d)) != 0;
        den = std::strtod(d, &end);
    }
    // strtod also takes "1e3", "inf" or hex: a ratio is digits only.
    ok = ok && *end == '\0' && word.find_first_not_of("0123456789/") == std::string::npos;
    if (!ok || !(num > 0.0) || !(den > 0.0) || !std::isfinite(num) || !std::isfinite(den)) {
        *why = "'" + word + "' is not a ratio of two positive whole numbers";
        return false;
    }
    *cents = 1200.0 * std::log2(num / den);
    return true;
}

std::string Where(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

bool ReadCapped(const std::string& path, std::string* text, std::string* error) {
    // Anything but a regular file (after a symlink) is refused unopened: a
    // FIFO would block the open, and a device could be read for ever.
    std::error_code why;
    const std::filesystem::file_status status = std::filesystem::status(path, why);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        *error = path + ": not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    std::string data(kScalaMaxBytes + 1, '\0');
    in.read(&data[0], static_cast<std::streamsize>(data.size()));
    if (in.bad()) {
        *error = path + ": cannot be read";
        return false;
    }
    const size_t got = static_cast<size_t>(in.gcount());
    if (got > kScalaMaxBytes) {
        *error = path + ": larger than " + std::to_string(kScalaMaxBytes >> 10) + " KiB, not a scale";
        return false;
    }
    data.resize(got);
    *text = std::move(data);
    return true;
}

}  // namespace

bool ParseScala(const std::string& text, const std::string& file, ScalaScale* out, std::string* error) {
    Lines lines(text);
    ScalaScale scale;
    std::string line;
    if (!lines.Next(&line)) {
        *error = Where(file, lines.EndNumber()) + "the description line is missing";
        return false;
    }
    scale.description = line;
    long count = 0;
    if (!lines.Next(&line)) {
        *error = Where(file, lines.EndNumber()) + "the number of pitches is missing";
        return false;
    }
    if (!ParseInt(line, &count) || count < 1 || count > kScalaMaxPitches) {
        *error = Where(file, lines.Number()) + "the number of pitches must be a whole number from 1 to " +
                 std::to_string(kScalaMaxPitches);
        return false;
    }
    for (long i = 0; i < count; ++i) {
        if (!lines.Next(&line)) {
            *error = Where(file, lines.EndNumber()) + "expected " + std::to_string(count) + " pitches, found " +
                     std::to_string(i);
            return false;
        }
        double cents = 0.0;
        std::string why;
        if (!ParsePitch(line, &cents, &why)) {
            *error = Where(file, lines.Number()) + why;
            return false;
        }
        // Beyond four octaves a pitch is no longer a step of a scale, and
        // the tuner's note arithmetic would leave its range.
        if (!(std::fabs(cents) <= kScalaMaxCents)) {
            *error = Where(file, lines.Number()) + "a pitch must lie within " + std::to_string(kScalaMaxCents) +
                     " cents of the tonic";
            return false;
        }
        scale.cents.push_back(cents);
    }
    if (!(scale.Period() > 0.0)) {
        *error = Where(file, lines.Number()) + "the last pitch (the period) must lie above the tonic";
        return false;
    }
    if (scale.Period() < kScalaMinPeriodCents) {
        *error = Where(file, lines.Number()) + "the last pitch (the period) must be from " +
                 std::to_string(kScalaMinPeriodCents) + " to " + std::to_string(kScalaMaxCents) + " cents";
        return false;
    }
    *out = std::move(scale);
    return true;
}

bool ParseKeyboardMapping(const std::string& text, const std::string& file, int scaleSize,
                          KeyboardMapping* out, std::string* error) {
    static const char* const kFields[] = {"map size", "first note", "last note", "middle note",
                                          "reference note", "reference frequency", "octave degree"};
    Lines lines(text);
    std::string line;
    long values[7] = {};
    double frequency = 0.0;
    for (int f = 0; f < 7; ++f) {
        if (!lines.Next(&line)) {
            *error = Where(file, lines.EndNumber()) + "the " + kFields[f] + " is missing";
            return false;
        }
        bool ok = false;
        if (f == 5) {
            const char* s = SkipSpace(line.c_str());
            char* end = nullptr;
            frequency = std::strtod(s, &end);
            ok = end != s && std::isfinite(frequency) && frequency > 0.0;
        } else {
            ok = ParseInt(line, &values[f]);
            if (f >= 1 && f <= 4) ok = ok && values[f] >= 0 && values[f] <= 127;
        }
        if (!ok) {
            *error = Where(file, lines.Number()) + "the " + kFields[f] + " is not valid";
            return false;
        }
    }
    const long mapSize = values[0];
    if (mapSize < 0 || mapSize > kScalaMaxPitches) {
        *error = Where(file, 1) + "the map size must be from 0 to " + std::to_string(kScalaMaxPitches);
        return false;
    }
    for (long j = 0; j < mapSize; ++j) {
        if (!lines.Next(&line)) {
            *error = Where(file, lines.EndNumber()) + "expected " + std::to_string(mapSize) +
                     " mapping entries, found " + std::to_string(j);
            return false;
        }
        long degree = 0;
        if (!ParseInt(line, &degree) || degree != j) {
            *error = Where(file, lines.Number()) + "only a linear mapping (key " + std::to_string(j) +
                     " on degree " + std::to_string(j) + ") is supported";
            return false;
        }
    }
    if (mapSize != 0 && (mapSize != scaleSize || (values[6] != 0 && values[6] != scaleSize))) {
        *error = Where(file, 1) + "the map size and octave degree must equal the scale's " +
                 std::to_string(scaleSize) + " pitches";
        return false;
    }
    out->middleNote = static_cast<int>(values[3]);
    out->referenceNote = static_cast<int>(values[4]);
    out->referenceHz = frequency;
    return true;
}

bool LoadScala(const std::string& path, ScalaScale* out, std::string* error) {
    std::string text;
    return ReadCapped(path, &text, error) && ParseScala(text, path, out, error);
}

bool LoadKeyboardMapping(const std::string& path, int scaleSize, KeyboardMapping* out, std::string* error) {
    std::string text;
    return ReadCapped(path, &text, error) && ParseKeyboardMapping(text, path, scaleSize, out, error);
}

}  // namespace qx
