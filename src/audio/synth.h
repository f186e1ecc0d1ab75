// The 8-voice additive synthesizer that plays the reference tones.
#pragma once

#include <cstdint>

#include "audio/synth_voice.h"

namespace qx {

// Mixes eight SynthVoices into signed 16-bit samples, clipped to +-32767.
// Integer only per sample: about 8 x (five table reads and a few multiplies)
// per output sample with every voice sounding; floating point only when a
// tone starts. BuildTables() must have run before the first Render. The
// caller hands the samples to sound output and reads `idle` to decide
// whether the synthesizer or the microphone feeds the main loop.
struct Synth {
    uint8_t idle = 1;           // 1 after Init and after a Render in which no voice sounded
    int32_t sampleRate = 0;
    SynthVoice voices[8];

    void Init(int rate);
    // A MIDI note against a4: 27, 120 - (note - 36) / 4 for a tapped note.
    uint32_t PlayNote(uint8_t timbre, uint8_t volume, int8_t note, int ms, float a4);
    // Starts a tone on the first silent voice, or replaces the oldest tone.
    // Returns (voice << 16) | the voice's toneCount.
    uint32_t StartTone(uint8_t timbre, uint8_t volume, float frequency, int ms);
    // A tone that sounds until Release (a held reference
    // tone); the same note and level as PlayNote. Returns its handle.
    uint32_t HoldNote(uint8_t timbre, uint8_t volume, int8_t note, float a4);
    // Ends the tone of `handle` (nothing when that tone has gone), or every
    // tone, held or not; each dies away at its release rate.
    void Release(uint32_t handle);
    void ReleaseAll();
    // A held tone is sounding.
    bool Holding() const;
    // count samples into out; count <= 0 writes nothing and sets idle.
    void Render(int16_t* out, int count);
    // A 4 ms note of timbre 26, rendered and thrown away until idle.
    void PlayTestNote();
};

}  // namespace qx
