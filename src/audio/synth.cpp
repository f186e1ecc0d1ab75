// The synthesizer: voice allocation and the mix.
#include "audio/synth.h"

#include <algorithm>
#include <cmath>

namespace qx {

void Synth::Init(int rate) {
    sampleRate = rate;
    idle = 1;
    for (SynthVoice& v : voices) {
        v.sounding = 0;
        v.fading = 0;
    }
}

uint32_t Synth::PlayNote(uint8_t timbre, uint8_t volume, int8_t note, int ms, float a4) {
    const float ratio = static_cast<float>(std::pow(2.0, (note - 69) / 12.0));
    return StartTone(timbre, volume, a4 * ratio, ms);
}

uint32_t Synth::StartTone(uint8_t timbre, uint8_t volume, float frequency, int ms) {
    int chosen = -1;
    for (int i = 0; i < 8 && chosen < 0; ++i) {
        if (!voices[i].sounding) chosen = i;
    }
    if (chosen < 0) {
        // All busy: steal the oldest tone (largest counter, first on a tie).
        chosen = 7;
        int32_t best = 0;
        for (int i = 0; i < 8; ++i) {
            if (voices[i].counter > best) {
                best = voices[i].counter;
                chosen = i;
            }
        }
    }
    const uint16_t count = voices[chosen].Start(static_cast<int8_t>(timbre), static_cast<int8_t>(volume),
                                                frequency, ms, sampleRate);
    idle = 0;
    return (static_cast<uint32_t>(chosen) << 16) | count;
}

uint32_t Synth::HoldNote(uint8_t timbre, uint8_t volume, int8_t note, float a4) {
    const uint32_t handle = PlayNote(timbre, volume, note, 0, a4);
    voices[handle >> 16].Hold();
    return handle;
}

void Synth::Release(uint32_t handle) {
    SynthVoice& v = voices[(handle >> 16) & 7];
    if (v.toneCount == (handle & 0xFFFF)) v.Release();
}

void Synth::ReleaseAll() {
    for (SynthVoice& v : voices) v.Release();
}

bool Synth::Holding() const {
    for (const SynthVoice& v : voices) {
        if (v.held && v.sounding) return true;
    }
    return false;
}

void Synth::Render(int16_t* out, int count) {
    bool any = false;
    for (int j = 0; j < count; ++j) {
        int sum = 0;
        for (SynthVoice& v : voices) {
            // Only sounding voices are visited; a lone fade tail waits.
            if (v.sounding) {
                any = true;
                sum += v.NextSample();
            }
        }
        out[j] = static_cast<int16_t>(std::clamp(sum, -32767, 32767));
    }
    idle = any ? 0 : 1;
}

void Synth::PlayTestNote() {
    PlayNote(26, 127, 39, 4, 440.0f);
    int16_t scratch[128];
    while (!idle) Render(scratch, 128);
}

}  // namespace qx
