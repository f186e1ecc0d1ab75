// The A4 slider: a small horizontal slider with arrow buttons at both ends.
#pragma once

#include <cstdint>

namespace qx {

struct BlitBuf;

// Holds a position 0..maxValue (the caller maps it to A4: 430 + value * 0.5
// Hz). Draw repaints the box in the overlay: two arrow outlines, the track,
// the thumb and the centre mark. Tap handles a stylus tap anywhere in the
// box (edges included): the end zones step by one, the track jumps to the
// tapped place; a flash goes into the fading background. A handful of lines
// and fills per call. The caller keeps the box inside both buffers.
struct A4Slider {
    BlitBuf* background = nullptr;  // tap flashes
    BlitBuf* overlay = nullptr;     // the slider itself
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    int value = 0;
    int trackLength = 0;  // width - height - 6
    int thumbWidth = 4;
    uint16_t trackColour = 0;
    uint16_t arrowColour = 0;
    uint16_t markColour = 0;
    uint16_t flashColour = 0;

    A4Slider() = default;
    A4Slider(BlitBuf* bg, BlitBuf* ov) : background(bg), overlay(ov) {}

    // The value is clamped to 0..maxValue.
    void Init(int left, int topRow, int w, int h, int maximum, int initialValue,
              uint16_t track, uint16_t arrows, uint16_t mark, uint16_t flash);
    void Draw();
    // Stores and draws a new (clamped) value; the same value draws nothing.
    void SetValue(int newValue);
    // True when (tx, ty) lies inside the box; the value may have changed.
    bool Tap(int tx, int ty);

    int TrackLeft() const { return x + (width - trackLength) / 2; }
    int Clamp(int v) const { return v < 0 ? 0 : (v > maxValue ? maxValue : v); }
    // Column of the thumb's centre for value v.
    int ThumbCentre(int v) const {
        return maxValue > 0 ? TrackLeft() + v * trackLength / maxValue : TrackLeft();
    }
};

}  // namespace qx
