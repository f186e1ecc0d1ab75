// One record of the live feed: a reading, or a note that has ended.
#pragma once

#include <cstddef>

namespace qx {

constexpr size_t kFeedNameSize = 16;

// Plain values only, so that a record crosses to the writer's thread by copy.
struct FeedRecord {
    enum class Kind { kReading, kNote };
    Kind kind = Kind::kReading;
    double t = 0.0;  // s since the start: the end of the reading's window, or the note's end
    char note[kFeedNameSize] = {};
    // A reading.
    float hz = 0.0f;
    float cents = 0.0f;
    float targetHz = 0.0f;
    float levelDb = 0.0f;
    bool hasStrobe = false;
    float strobeCents = 0.0f;
    // A note: its span and figures; NaN where it has none.
    double start = 0.0;
    float meanCents = 0.0f;
    float spreadCents = 0.0f;
    float settleMs = 0.0f;
    float vibratoHz = 0.0f;
    float vibratoCents = 0.0f;
    bool vibratoCentred = false;
};

// The record as one JSON object and a newline, zero-terminated; NaN as
// null. Returns the length (without the terminator), or 0 when `size` is
// too small.
size_t FormatFeedJson(char* out, size_t size, const FeedRecord& record);

}  // namespace qx
