// Bitmap 114: the toolbar's four 16 x 16 button images side by side, drawn
// as rows of palette indices ('.' black, hex digits 1..F of the classic 16
// colours: 6 teal, 9 red, A lime, B yellow, F white).
#include "resources/bitmap_data.h"
#include "resources/dib4.h"

namespace qx {
namespace {

constexpr int kSide = 16;
constexpr int kImages = 4;
using Image = const char* const[kSide];

constexpr Image kPause = {
    "................", "................", "..6666....6666..", "..6666....6666..",
    "..6666....6666..", "..6666....6666..", "..6666....6666..", "..6666....6666..",
    "..6666....6666..", "..6666....6666..", "..6666....6666..", "..6666....6666..",
    "..6666....6666..", "..6666....6666..", "................", "................",
};

constexpr Image kClose = {
    "................", "................", "................", "................",
    "................", "....FF....FF....", ".....FF..FF.....", "......FFFF......",
    ".......FF.......", "......FFFF......", ".....FF..FF.....", "....FF....FF....",
    "................", "................", "................", "................",
};

// A sounding tone, struck out.
constexpr Image kToneOff = {
    ".....999999.....", "...9999999999...", "..999......999..", ".9999........99.",
    ".99999.AA....99.", "99.A999..A..A.99", "99..A999..AA..99", "99....999.....99",
    "99.....999....99", "99..AA..999A..99", "99.A..A..999A.99", ".99....AA.99999.",
    ".99........9999.", "..999......999..", "...9999999999...", ".....999999.....",
};

// Decibels, A-weighted.
constexpr Image kDecibelA = {
    "................", "...B............", "...B.BB.........", ".BBB.B.B........",
    ".B.B.BB.........", ".B.B.B.B........", ".BBB.BB.........", ".........999....",
    "........99.99...", "........99.99...", ".......99...99..", ".......9999999..",
    ".......99...99..", ".......99...99..", ".......99...99..", "................",
};

constexpr int Index(char c) {
    return c == '.' ? 0 : c >= '1' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Every row exactly 16 known characters.
constexpr bool Valid(const Image& image) {
    for (const char* row : image) {
        for (int x = 0; x < kSide; ++x) {
            if (Index(row[x]) < 0) return false;
        }
        if (row[kSide] != '\0') return false;
    }
    return true;
}
static_assert(Valid(kPause) && Valid(kClose) && Valid(kToneOff) && Valid(kDecibelA),
              "a toolbar row is not 16 palette characters");

constexpr Dib4<kSide * kImages, kSide> Draw() {
    Dib4<kSide * kImages, kSide> dib(kStandardPalette);
    const char* const* images[kImages] = {kPause, kClose, kToneOff, kDecibelA};
    for (int i = 0; i < kImages; ++i) {
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) dib.Set(kSide * i + x, y, Index(images[i][y][x]));
        }
    }
    return dib;
}

constexpr Dib4<kSide * kImages, kSide> kToolbar = Draw();

}  // namespace

const BitmapResource ToolbarBitmap = {kToolbar.bytes, sizeof kToolbar.bytes};

}  // namespace qx
