// Bitmap 110: the cent meter's scale, a white bar with a grey shadow and
// white ticks every 10 rows; row 103 is zero deviation.
#include "resources/bitmap_data.h"
#include "resources/dib4.h"

namespace qx {
namespace {

constexpr int kWidth = 17;
constexpr int kHeight = 207;
constexpr int kWhite = 15;
constexpr int kGrey = 8;
constexpr int kTop = 3;      // first row of the bar and of the upper end mark
constexpr int kBottom = 204; // last row of the bar and of the lower end mark
constexpr int kZero = 103;   // first row of the centre mark

constexpr Dib4<kWidth, kHeight> Draw() {
    Dib4<kWidth, kHeight> dib(kStandardPalette);
    dib.Fill(13, 14, kTop, kBottom, kWhite);  // bar
    dib.Fill(15, 15, kTop, kBottom, kGrey);   // its shadow
    // Long marks, two rows each: both ends and the centre.
    const int longMarks[] = {kTop, kZero, kBottom - 1};
    for (int y : longMarks) dib.Fill(5, 12, y, y + 1, kWhite);
    // Short marks between them, one row each, every 10 rows.
    for (int y = kTop + 10; y < kZero; y += 10) dib.Fill(10, 12, y, y, kWhite);
    for (int y = kZero + 10; y < kBottom - 1; y += 10) dib.Fill(10, 12, y, y, kWhite);
    return dib;
}

constexpr Dib4<kWidth, kHeight> kCentScale = Draw();

}  // namespace

const BitmapResource CentScaleBitmap = {kCentScale.bytes, sizeof kCentScale.bytes};

}  // namespace qx
