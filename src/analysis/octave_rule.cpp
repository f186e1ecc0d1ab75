// The printed names of the octave rules.
#include "analysis/octave_rule.h"

namespace qx {

const char* OctaveRuleName(OctaveRule rule) {
    // Indexed by the enum's value, so the order must match OctaveRule: kTwicePeriod is 6, the
    // seventh name. One name too few still compiles and leaves a null last entry.
    static const char* const kNames[kOctaveRuleCount] = {
        "designed",      "lower-fundamental", "rebuilt",         "carried",       "lower-unconfirmed",
        "lower-octave",  "twice-period",      "four-times-period", "onset-doubt", "withheld-octave",
        "noise",         "sparse-onset",      "timed",           "stretched",     "dropout-octave",
        "settled-fraction", "near-octave",    "fold-release",
        "settle-restart", "settle-scoop",     "onset-period",
    };
    const int i = static_cast<int>(rule);
    // A value cast from outside the enum, such as 21, gives "designed" instead of reading past the
    // table.
    return i >= 0 && i < kOctaveRuleCount ? kNames[i] : "designed";
}

}  // namespace qx
