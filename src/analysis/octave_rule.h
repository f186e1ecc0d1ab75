// The names of the rules that may set a reading's octave, in the order the chain runs them.
#pragma once

#include <cstdint>

namespace qx {

// Each rule of the OctaveChain, in the order it runs them on a spectrum's
// candidate (docs/octave-rules.md has one row per rule). A reading carries
// the last rule that acted on its candidate; kDesigned when none did (the
// picker and the estimator's fold, exactly as the classic chain runs them).
// Withheld and withdrawn candidates give no reading.
enum class OctaveRule : uint8_t {
    kDesigned,
    // The peaks of the spectrum.
    kLowerFundamental,  // a lower series the peaks plainly call for
    kRebuilt,           // a candidate explaining little, rebuilt under the strongest peak
    kCarried,           // a blurred low fundamental kept from the last spectrum
    // The samples of the window.
    kLowerUnconfirmed,  // a lower fundamental the samples do not repeat at: the candidate
    kLowerOctave,       // a lowered fundamental whose octave repeats in its own right
    kTwicePeriod,       // a candidate repeating at twice its period, not its own: halved
    kFourTimesPeriod,   // ... at four times it, neither own nor twice: quartered
    kOnsetDoubt,        // a note's first candidate the samples do not back: withheld
    kWithheldOctave,    // the candidate after the last withheld, its octave: the one withheld
    kNoise,             // a series holding a sliver of the power: withdrawn
    kSparseOnset,       // a first candidate with few peaks and little of the power: withheld
    kTimed,             // a fundamental under four bins, timed from its period
    kStretched,         // a stiff string's first partial, from its stretched series
    // The note held so far.
    kDropoutOctave,     // a dropout's return an octave away, with no attack: the note held
    kSettledFraction,   // a settled note read at a half, third or quarter: the note
    kNearOctave,        // beyond the fold's reach, near its octave, own period not shown: halved
    kFoldRelease,       // within the fold's reach, own period shown plainly: not folded
    // The average after the octave is set (Settling), named where no rule above acted.
    kSettleRestart,     // early in a note, agreeing candidates all to one side: restarted on them
    kSettleScoop,       // candidates running away to one side: averaged faster
    // A spectrum left without a reading at a new note's onset (OnsetPeriod).
    kOnsetPeriod,       // the period of the samples after the onset: the note's first reading
};
constexpr int kOctaveRuleCount = static_cast<int>(OctaveRule::kOnsetPeriod) + 1;

// Whether the rule leaves its spectrum without a reading (withheld or withdrawn).
constexpr bool WithholdsReading(OctaveRule rule) {
    return rule == OctaveRule::kOnsetDoubt || rule == OctaveRule::kNoise || rule == OctaveRule::kSparseOnset;
}

// The rule's name as --analyze --explain prints it ("designed", "twice-period").
const char* OctaveRuleName(OctaveRule rule);

}  // namespace qx
