// The cent meter: a vertical scale with a needle for the deviation from the note.
#pragma once

#include <cstdint>

namespace qx {

struct BlitBuf;
class Display;

// A 17 x 207 scale whose row 103 is zero deviation; sharp goes up. The
// needle (two rows and a disc) is drawn into the fading background, green,
// or white within the tolerance; beyond the scale an outline arrowhead
// points off its end instead. A few short lines and one small disc per call.
// The caller loads the scale picture into the overlay on every full redraw
// and places the meter so that the needle, the disc and the arrowheads (four
// rows beyond the scale) stay inside the background.
struct CentMeter {
    BlitBuf* background = nullptr;
    float tolerance = 0.0f;  // semitones; the needle is white strictly below it
    float halfRange = 0.5f;  // semitones at either end of the scale
    int x = 0;               // left column of the scale
    int top = 0;             // top row of the scale
    int width = 17;
    int height = 207;

    CentMeter() = default;
    explicit CentMeter(BlitBuf* bg) : background(bg) {}

    // Centres the scale on the band y .. y + bandHeight.
    void Init(int left, int y, int bandHeight, float halfRangeSemitones, float toleranceSemitones);
    // The scale picture, then its numbers: -50, -25, 0, +25 and +50 in
    // cents in the small font, left of the ticks they name (each on the
    // side of its tick towards zero, clear of the spiral's letters).
    void LoadScale(Display* display, BlitBuf* buffer) const;
    void DrawNumbers(BlitBuf* buffer) const;
    // Deviation from the nearest note in semitones (not cents), sharp positive.
    void DrawNeedle(float deviationSemitones);
    void SelfTest();
};

}  // namespace qx
