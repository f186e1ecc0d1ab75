// The cent meter: scale placement and the needle.
#include "render/cent_meter.h"

#include <cmath>

#include "render/blit_buf.h"
#include "render/display.h"
#include "resources/bitmaps.h"

namespace qx {
namespace {

constexpr int kScaleWidth = 17;
constexpr int kScaleHeight = 207;
constexpr int kZeroRow = 103;  // row of the scale at zero deviation
constexpr uint16_t kSelfTestBlue = 0x081F;

}  // namespace

void CentMeter::Init(int left, int y, int bandHeight, float halfRangeSemitones,
                     float toleranceSemitones) {
    x = left;
    width = kScaleWidth;
    height = kScaleHeight;
    top = y + bandHeight / 2 - kZeroRow;
    halfRange = halfRangeSemitones;
    tolerance = toleranceSemitones;
}

void CentMeter::LoadScale(Display* display, BlitBuf* buffer) const {
    display->LoadBitmapKeyed(buffer, kCentScaleBitmap, x, top, kScaleWidth, kScaleHeight, true, 0);
}

void CentMeter::DrawNeedle(float deviationSemitones) {
    BlitBuf& bg = *background;
    // Rows above zero, single precision: 207 rows per semitone at half range
    // 0.5. Compared before the conversion, so that no deviation, however
    // large, overflows it: trunc(v) < -103 exactly when v <= -104.
    const float v = (0.5f / halfRange) * 207.0f * deviationSemitones;
    bg.colour = colours::kGreen;
    const int q = x + width / 4;
    if (v <= -(kZeroRow + 1)) {
        const int b = top + height + 4;  // arrowhead below the scale, pointing down
        bg.line(q + 4, b, q - 4, b);
        bg.line(q + 4, b, q, b + 4);
        bg.line(q - 4, b, q, b + 4);
        return;
    }
    if (v >= kZeroRow + 1) {
        const int b = top - 4;  // arrowhead above the scale, pointing up
        bg.line(q + 4, b, q - 4, b);
        bg.line(q + 4, b, q, b - 4);
        bg.line(q - 4, b, q, b - 4);
        return;
    }
    if (std::isnan(v)) return;
    const int p = static_cast<int>(v);
    if (std::fabs(deviationSemitones) < tolerance) bg.colour = colours::kWhite;
    const int y = top + kZeroRow - p;
    bg.ring(x + width - 3, y, 0, 5);
    bg.line(x - 2, y, x + width - 3, y);
    bg.line(x - 2, y + 1, x + width - 3, y + 1);
}

void CentMeter::SelfTest() {
    Init(0, 0, kScaleHeight, 0.5f, 0.05f);
    background->colour = kSelfTestBlue;
    background->rect(0, 0, kScaleWidth, kScaleHeight);
    DrawNeedle(0.0f);
    DrawNeedle(0.0f);
    DrawNeedle(-1.0f);
}

}  // namespace qx
