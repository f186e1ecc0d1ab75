// The cent meter: scale placement and the needle.
#include "render/cent_meter.h"

#include <cmath>
#include <cstring>

#include "render/blit_buf.h"
#include "render/display.h"
#include "resources/bitmaps.h"

namespace qx {
namespace {

constexpr int kScaleWidth = 17;
constexpr int kScaleHeight = 207;
constexpr int kZeroRow = 103;  // row of the scale at zero deviation
constexpr uint16_t kSelfTestBlue = 0x081F;

// The numbers beside the scale, each in the gap between two ticks next to
// the one it names, where it stays clear of the spiral's D and E: its text,
// the scale row of its top, and the scale column it ends at. The long end
// and zero ticks start at column 5 of the scale, the short ones at column
// 10, so the numbers end short of them (the shadow one column further).
struct Number {
    const char* text;
    int topRow;
    int rightColumn;
};
constexpr int kGlyphInk = 5;  // a small glyph's strokes; its shadow one more
constexpr int kGlyphAdvance = 7;
constexpr Number kNumbers[] = {
    {"+50", 5, 3}, {"+25", 40, 8}, {"0", 95, 3}, {"-25", 144, 8}, {"-50", 195, 3},
};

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
    DrawNumbers(buffer);
}

void CentMeter::DrawNumbers(BlitBuf* buffer) const {
    for (const Number& n : kNumbers) {
        const int length = static_cast<int>(std::strlen(n.text));
        const int left = x + n.rightColumn - (length - 1) * kGlyphAdvance - (kGlyphInk - 1);
        buffer->drawText(n.text, left, top + n.topRow, colours::kWhite, colours::kGrey);
    }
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
