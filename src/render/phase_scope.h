// The phase scope: each frame drawn as a point cloud of a sample against the
// sample a fractional delay later, with a logarithmic automatic gain.
#pragma once

#include <cstdint>

namespace qx {

struct BlitBuf;

// Plots into `target` in its current pen colour and never clears: the caller
// fades the buffer and sets the colour before each Draw. Points are held
// within L = 32767 >> sizeExp pixels of the centre; the caller keeps that
// square inside the buffer (pixel writes are not clipped). Cost per Draw: one
// pass for the gain with two logarithms, then up to count - 1 points with
// two float multiplies each. No allocation.
struct PhaseScope {
    BlitBuf* target = nullptr;  // set once by the owner
    int32_t centreX = 0;
    int32_t centreY = 0;
    uint32_t sizeExp = 0;
    uint16_t delayInt = 0;      // whole samples of the delay (16 bits, wraps)
    uint16_t delayFrac = 0;     // fraction of a sample, 1/65536

    // Centre, size exponent (10: L = 31), and the initial delay of 64 samples.
    void Init(int cx, int cy, int exp);
    // Delay in samples; kept as 16.16 with the integer part in 16 bits.
    void SetDelay(double d);
    // Plots samples[i] (x) against samples[i + delay] (y, interpolated) for
    // every pair in the frame; nothing when the delay leaves no pair.
    void Draw(const int16_t* samples, int count) const;
    // Gain g: a symmetric signal of peak-to-peak p is drawn with radius
    // L * p / g. Linear up to 3 % of full scale, logarithmic above, L at full
    // scale. The floor 9362.2861 for quiet frames or count < 1.
    static float AutoScale(const int16_t* samples, int count);
};

}  // namespace qx
