// The input level meter's pixels: a bar from -60 to 0 dBFS and a clip mark.
#pragma once

#include "render/display_host.h"

namespace qx {

// The meter's width in the menu bar, its frame included.
constexpr int kLevelMeterWidth = 28;

// Pixels lit for `db` dBFS in a bar `width` pixels wide: none at -60 dBFS
// and below, all at 0 dBFS, rounded to the nearest pixel.
int LevelMeterLitPixels(float db, int width);

// Paints the meter into `band` in the rectangle (x, y, w, h), cut to the
// band: a one-pixel frame, the bar for `db` (green below -12 dBFS, yellow
// from there), and a red mark at the right end when `clip`. A rectangle
// smaller than 4 x 4 pixels, or starting outside the band, is left alone.
void PaintLevelMeter(const SurfaceView& band, int x, int y, int w, int h, float db, bool clip);

}  // namespace qx
