// One voice of the reference-tone synthesizer: five harmonic partials under a
// quarter-sine attack and a two-stage exponential decay, in integer arithmetic.
#pragma once

#include <cstdint>

namespace qx {

// A timbre: attack in 1/1024 s, hold and release as decay time constants in
// 1/5120 s, and the weights of harmonics 1 to 5.
struct TimbreRow {
    int8_t key;  // program number; rows are sorted by it
    int16_t attack;
    int16_t hold;
    int16_t release;
    int16_t weights[5];
};

constexpr int kTimbreRows = 18;
extern const TimbreRow TimbreTable[kTimbreRows];

// Row for a program number: the nearest key, a tie taking the higher row.
int TimbreRowIndex(int8_t timbre);

// Reads the shared sine table, so BuildTables() must have run before the
// first NextSample. Start does the floating point (a few divisions); per
// sample it costs one table read (attack) or one multiply every fourth sample
// (decay), plus five table reads for the partials. Fields in the order of the
// record; zero-initialised means silent.
struct SynthVoice {
    uint8_t sounding = 0;
    uint8_t fading = 0;         // a cut-off tone's last sample is still dying away
    int16_t amplitude = 0;      // peak envelope level, integer
    int32_t durationSamples = 0;
    int32_t attackSamples = 0;
    int32_t attackStep = 0;     // 2^28 / attackSamples
    // Decay rates are 32-bit: a release of 1 gives 60869 at 22050 Hz, which a
    // 16-bit field would turn negative (a growing envelope).
    int32_t decayRate = 0;      // per 4 samples, in 1/65536 of the envelope
    int32_t releaseRate = 0;
    int32_t phaseStep = 0;      // 30-bit phase per sample
    int16_t weights[5] = {};    // partials 1..5, summing to about 32767
    int32_t counter = 0;        // samples since the tone started
    int16_t lastOutput = 0;
    int32_t envelope = 0;       // 16.16, integer part <= amplitude
    int16_t fadeValue = 0;
    uint32_t phase = 0;         // 30-bit: 0 .. 2^30 - 1
    uint16_t toneCount = 0;     // tones started here (wraps)
    // A held tone keeps its level after the attack until
    // Release, however long (the counter stops at INT32_MAX, never wraps).
    uint8_t held = 0;

    // Starts a tone (a sounding tone leaves a fade tail). Returns the new
    // toneCount. volume: 4-bit mantissa, 3-bit exponent (120 -> 24576).
    uint16_t Start(int8_t timbre, int8_t volume, float frequency, int ms, int rate);
    // Makes the sounding tone a held one: no decay after the attack, no end.
    void Hold();
    // Ends the tone now, held or not: from the next sample it decays at the
    // release rate, as a tone does after its duration.
    void Release();
    // Next output sample, saturated to 16 bits; 0 when silent.
    int16_t NextSample();
    // Weighted sum of the five partials at the current phase (about +-32767),
    // then one phase step.
    int Partials();
};

}  // namespace qx
