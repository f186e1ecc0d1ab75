// The level meter's bar, frame and clip mark in RGB565.
#include "render/level_meter.h"

#include <algorithm>
#include <cstdint>

#include "resources/rgb565.h"

namespace qx {
namespace {

constexpr float kFloorDb = -60.0f;
constexpr float kKneeDb = -12.0f;

constexpr uint16_t kMeterBack = PackRgb565(0x10, 0x10, 0x10);
constexpr uint16_t kMeterEdge = PackRgb565(0x58, 0x5C, 0x60);
constexpr uint16_t kMeterLow = PackRgb565(0x30, 0xC0, 0x40);   // below the knee
constexpr uint16_t kMeterHigh = PackRgb565(0xE0, 0xD0, 0x30);  // the knee and up
constexpr uint16_t kMeterClip = PackRgb565(0xF0, 0x30, 0x20);

}  // namespace

int LevelMeterLitPixels(float db, int width) {
    const float f = (db - kFloorDb) / -kFloorDb;
    return std::clamp(static_cast<int>(f * static_cast<float>(width) + 0.5f), 0, width);
}

void PaintLevelMeter(const SurfaceView& band, int x, int y, int w, int h, float db, bool clip) {
    w = std::min(w, band.width - x);
    h = std::min(h, band.height - y);
    if (band.pixels == nullptr || w < 4 || h < 4 || x < 0 || y < 0) return;
    const int stride = band.width;
    auto fill = [&](int left, int top, int width, int height, uint16_t colour) {
        for (int r = top; r < top + height; ++r) {
            std::fill(band.pixels + r * stride + left, band.pixels + r * stride + left + width, colour);
        }
    };
    fill(x, y, w, h, kMeterEdge);
    fill(x + 1, y + 1, w - 2, h - 2, kMeterBack);
    const int inner = w - 2;
    const int lit = LevelMeterLitPixels(db, inner);
    const int knee = LevelMeterLitPixels(kKneeDb, inner);
    fill(x + 1, y + 3, std::min(lit, knee), h - 6, kMeterLow);
    if (lit > knee) fill(x + 1 + knee, y + 3, lit - knee, h - 6, kMeterHigh);
    if (clip) fill(x + w - 5, y + 1, 4, h - 2, kMeterClip);
}

}  // namespace qx
