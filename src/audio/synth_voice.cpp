// One synthesizer voice: tone set-up from the timbre table, envelope and
// partials per sample.
#include "audio/synth_voice.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "fixed/fixed_point.h"

namespace qx {

const TimbreRow TimbreTable[kTimbreRows] = {
    //  key  attack   hold  release   w1  w2  w3  w4  w5
    {   0,     30,   3000,   150,   {10,  7,  5,  3,  1}},
    {   2,    100,   8000,   250,   {10,  7,  5,  3,  1}},
    {  10,    200,    500,     1,   { 2, 10,  6,  2,  1}},
    {  19,    400,   9000,  1000,   {10,  7,  5,  3,  1}},
    {  21,    100,   8000,   200,   { 8,  8,  8,  8,  5}},
    {  22,    150,   8000,   100,   { 7,  8,  8,  8,  5}},
    {  24,    150,   2000,   500,   {10, 10,  6,  3,  1}},
    {  25,     80,   1000,   150,   { 8, 10,  4,  8,  1}},
    {  26,     50,   6000,   250,   { 6, 10,  8,  6,  4}},
    {  27,    100,  15000,   250,   { 8, 10,  6,  3,  1}},
    {  30,    300,  15000,   750,   {10, 10, 10, 10, 10}},
    {  40,    100,   8000,   200,   { 8,  5,  8,  6,  9}},
    {  64,    200,   8000,   100,   { 2,  6,  8,  7,  5}},
    {  73,     50,   8000,   100,   {10,  0,  3,  0,  1}},
    {  74,     50,  15000,   100,   {10,  0,  0,  0,  0}},
    {  78,     50,   8000,   150,   { 0, 10,  0,  0,  0}},
    { 118,      3,    100,     1,   {10,  3,  2,  0,  0}},
    { 127,      1,     30,     1,   {10,  0,  0,  0,  0}},
};

int TimbreRowIndex(int8_t timbre) {
    int i = kTimbreRows - 1;
    for (int r = 0; r < kTimbreRows - 1; ++r) {
        if (TimbreTable[r].key >= timbre) {
            i = r;
            break;
        }
    }
    if (i > 0 && TimbreTable[i - 1].key + TimbreTable[i].key > 2 * timbre) --i;
    return i;
}

namespace {

// Rate of an exponential decay with time constant `time` / 5120 s, applied
// every fourth sample: 5 * 2^28 / (time * rate). At least 1, so every tone
// ends (only rates far above 22050 Hz could round it to 0).
int32_t DecayRate(int time, int rate) {
    const int64_t divisor = std::max<int64_t>(1, static_cast<int64_t>(time) * rate);
    return static_cast<int32_t>(std::max<int64_t>(1, 1342177280LL / divisor));
}

// Loudspeaker band: full weight from 250 to 3000 Hz, ramps below and above,
// a token weight of 1 outside 150 .. 4000 Hz.
int BandWeight(int w, int x) {
    if (x <= 150 || x >= 4000) return 1;
    if (x < 250) return w * (x - 150) * 100 / 100;
    if (x <= 3000) return w * 100;
    return w * (4000 - x) * 100 / 1000;
}

}  // namespace

uint16_t SynthVoice::Start(int8_t timbre, int8_t volume, float frequency, int ms, int rate) {
    rate = std::max(rate, 1);
    // Keep the integer conversions below defined: |f| <= rate keeps the phase
    // step within 2^30 and the partial frequencies within 32 bits.
    const float limit = static_cast<float>(rate);
    if (!(std::fabs(frequency) <= limit)) frequency = std::isnan(frequency) ? 0.0f : std::copysign(limit, frequency);

    if (sounding) {
        fading = 1;
        fadeValue = lastOutput;
    }
    counter = 0;
    phase = 0;
    sounding = 1;
    held = 0;

    const int v = volume;
    amplitude = static_cast<int16_t>(((v & 15) | 16) << (((v >> 4) & 7) + 3));

    // About ms * rate / 1000.55, from shifts of the 32-bit product.
    const int32_t p = static_cast<int32_t>(static_cast<int64_t>(ms) * rate);
    durationSamples = (p >> 17) + (p >> 16) + (p >> 10);

    const TimbreRow& row = TimbreTable[TimbreRowIndex(timbre)];
    attackSamples = static_cast<int32_t>((static_cast<int64_t>(row.attack) * rate) >> 10) + 1;
    attackStep = (1 << 28) / attackSamples;
    decayRate = DecayRate(row.hold, rate);
    releaseRate = DecayRate(row.release, rate);

    const int fi = static_cast<int>(frequency);
    int w[5];
    int sum = 0;
    for (int k = 0; k < 5; ++k) {
        w[k] = BandWeight(row.weights[k], (k + 1) * fi);
        sum += w[k];
    }
    for (int k = 0; k < 5; ++k) {
        weights[k] = static_cast<int16_t>(sum > 0 ? w[k] * 32767 / sum : 0);
    }

    phaseStep = static_cast<int32_t>((frequency * 1073741824.0f) / static_cast<float>(rate));
    return ++toneCount;
}

void SynthVoice::Hold() {
    if (!sounding) return;
    held = 1;
    durationSamples = INT32_MAX;  // no end; the held branch never decays meanwhile
}

void SynthVoice::Release() {
    if (!sounding) return;
    held = 0;
    // Past the attack, or cut short inside it, as at the end of a duration.
    // A long-held counter goes back to the attack's end, so that it counts
    // on (the decay steps every fourth sample) without ever wrapping.
    if (counter > attackSamples) counter = attackSamples;
    durationSamples = counter;
    decayRate = releaseRate;
}

int SynthVoice::Partials() {
    int sum = 0;  // weights (sum <= 32767) times Q15 sines: < 2^30
    for (uint32_t k = 1; k <= 5; ++k) {
        const uint32_t ph = (k * phase) & kPhaseMask;  // the product may wrap
        sum += weights[k - 1] * (SinTable[ph >> kPhaseIndexShift] >> 16);
    }
    phase = (phase + static_cast<uint32_t>(phaseStep)) & kPhaseMask;
    return sum >> 15;
}

int16_t SynthVoice::NextSample() {
    if (!sounding && !fading) return 0;
    // A held tone may sound for days: the counter stops at its largest
    // value rather than wrap into a new attack (no other tone gets there).
    const int32_t n = counter < INT32_MAX ? counter + 1 : counter;
    counter = n;
    int out = 0;
    if (fading) {
        // 31/32 per sample; a negative tail settles at -1 (the shift floors).
        fadeValue = static_cast<int16_t>((fadeValue * 31) >> 5);
        if (fadeValue == 0) fading = 0;
        out = fadeValue;
    }
    if (sounding) {
        if (n < attackSamples && n < durationSamples) {
            // Quarter sine from 0 to amplitude; Q16 sine (0 .. 65535).
            envelope = amplitude * (SinTable[((attackStep * n) >> 20) & (kTableSize - 1)] >> 15);
        } else if (held) {
            // Sustained at the level the attack reached.
        } else if (n % 4 == 0) {
            envelope -= static_cast<int32_t>(static_cast<int64_t>(decayRate) * (envelope >> 16));
            if (envelope < 65536) sounding = 0;  // this sample is still produced
        }
        out += static_cast<int16_t>(((envelope >> 16) * Partials()) >> 15);
        if (counter == durationSamples) decayRate = releaseRate;
    }
    // A fade tail plus a fast new attack can pass 16 bits: saturate rather
    // than wrap into a click of the opposite sign.
    lastOutput = static_cast<int16_t>(std::clamp(out, -32768, 32767));
    return lastOutput;
}

}  // namespace qx
