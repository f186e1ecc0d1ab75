// FormatFeedJson.
#include "os/feed_record.h"

#include <cmath>
#include <cstdio>

namespace qx {
namespace {

// Appends to a fixed buffer; remembers running out of room.
struct Out {
    char* p;
    size_t size;
    size_t used = 0;
    bool full = false;
    void Add(const char* format, double value) {
        if (full) return;
        const int n = std::snprintf(p + used, size - used, format, value);
        if (n < 0 || used + static_cast<size_t>(n) >= size) {
            full = true;
            return;
        }
        used += static_cast<size_t>(n);
    }
    void Text(const char* text) {
        for (; *text != '\0' && !full; ++text) {
            if (used + 1 >= size) {
                full = true;
                return;
            }
            p[used++] = *text;
        }
        if (!full) p[used] = '\0';
    }
    // A key and a number, or null for a NaN.
    void Number(const char* key, const char* format, double value) {
        Text(",\"");
        Text(key);
        Text("\":");
        if (std::isfinite(value)) {
            Add(format, value);
        } else {
            Text("null");
        }
    }
    // A JSON string: note names are plain ASCII, but quotes, backslashes and
    // control characters are escaped all the same.
    void String(const char* key, const char* value) {
        Text(",\"");
        Text(key);
        Text("\":\"");
        for (; *value != '\0' && !full; ++value) {
            const unsigned char c = static_cast<unsigned char>(*value);
            if (c == '"' || c == '\\') {
                const char e[3] = {'\\', static_cast<char>(c), '\0'};
                Text(e);
            } else if (c < 0x20) {
                char e[8];
                std::snprintf(e, sizeof e, "\\u%04x", static_cast<unsigned>(c));
                Text(e);
            } else {
                const char e[2] = {static_cast<char>(c), '\0'};
                Text(e);
            }
        }
        Text("\"");
    }
};

}  // namespace

size_t FormatFeedJson(char* out, size_t size, const FeedRecord& r) {
    if (size == 0) return 0;
    Out o{out, size};
    o.Text("{");
    if (r.kind == FeedRecord::Kind::kNote) {
        o.Text("\"event\":\"note\"");
        o.Number("t", "%.6f", r.t);
        o.Number("start", "%.6f", r.start);
        o.Number("end", "%.6f", r.t);
        o.String("note", r.note);
        o.Number("mean_cents", "%.2f", r.meanCents);
        o.Number("spread_cents", "%.2f", r.spreadCents);
        o.Number("settle_ms", "%.0f", r.settleMs);
        o.Number("vibrato_hz", "%.2f", r.vibratoHz);
        o.Number("vibrato_cents", "%.1f", r.vibratoCents);
        o.Text(r.vibratoCentred ? ",\"vibrato_centred\":true" : ",\"vibrato_centred\":false");
    } else {
        o.Text("\"t\":");
        o.Add("%.6f", r.t);
        o.Number("hz", "%.4f", r.hz);
        o.String("note", r.note);
        o.Number("cents", "%.2f", r.cents);
        o.Number("target_hz", "%.4f", r.targetHz);
        o.Number("level_db", "%.1f", r.levelDb);
        if (r.hasStrobe) o.Number("strobe_cents", "%.3f", r.strobeCents);
    }
    o.Text("}\n");
    if (o.full) {
        out[0] = '\0';
        return 0;
    }
    return o.used;
}

}  // namespace qx
