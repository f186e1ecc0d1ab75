// Sound output: double-buffered 16-bit mono playback of the synthesizer's
// blocks, paced by the device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/wave_out.h"

namespace qx {

// One module-wide output. Two buffers of maxBlock samples are always with
// the device; each completion refills the finished one with the block that
// Write has posted, or, when none is waiting, with the last sample played
// (underflow), and gives it straight back. Write posts one block and waits
// (at most kWriteWaitMs) until a completion has copied it, which paces the
// caller to the device: about one buffer length per call.
//
// Threads: every operation runs on the owner's thread except OnBufferDone,
// which runs on the device's audio thread. They meet through two auto-reset
// events; the counters are atomics so the statistics can be read at any time.
// No allocation after Open. The caller keeps its block untouched only while
// Write runs: a block whose wait timed out is withdrawn before Write returns,
// so it is never copied later.
namespace Sndout {

constexpr int kWriteWaitMs = 1000;

// Opens `device` (not owned; it must outlive Close) at sampleRate with two
// buffers of maxBlock samples of silence, and starts them cycling. 0, or the
// device's error code (kWaveOutNoDriver for a null device; kWaveOutNoMemory
// when a buffer cannot be allocated; kWaveOutAllocated when already open);
// on failure output stays closed.
int Open(WaveOut* device, int sampleRate, int maxBlock);

// Posts count samples (cut to maxBlock) and waits until they are taken.
// Returns maxBlock, or 0 at once when output is not open. A count below 1
// posts nothing and returns at once.
int Write(const int16_t* samples, int count);

// Pause keeps the buffers with the device; Resume restarts it and offers
// both buffers again (the device refuses those it holds).
void Pause();
void Resume();

// Takes both buffers back without playing them, closes the device and
// clears the state; SampleRate and WaitFail survive.
void Close();

// A silent tuner keeps no stream running: a sound server mixes, and
// wakes for, every open stream, even one that plays silence or is paused.
// Rest takes both buffers back and closes the device, keeping the buffers,
// the held level and the counters; the next Write (unless paused) opens it
// again with both buffers at the held level and goes on as before, so the
// first block after a rest is heard after one buffer, as after any quiet
// spell. A reopen that fails makes that Write return 0 at once, and the
// next Write tries again. RestWhenQuiet rests once kQuietMs have passed
// since the last Write (its block and the other buffer have played out),
// or at once while paused. Owner's thread; no allocation.
constexpr int kQuietMs = 1000;
void Rest();
void RestWhenQuiet();
bool Resting();

// The statistics text; at most `size` bytes with the terminating zero.
void FormatStats(char* text, std::size_t size);

int MaxBlock();     // samples per buffer; 0 when closed
int SampleRate();   // rate of the last successful Open; 0 before any
bool IsOpen();
int32_t nSndoutUnderflow();  // completions that found no block posted
int32_t nSndoutWrite();      // blocks taken
int32_t WaitFail();          // writes whose wait timed out; never reset

// The device's completion function; `instance` is the state record.
void OnBufferDone(void* instance, WaveOutBuffer* buffer);

}  // namespace Sndout
}  // namespace qx
