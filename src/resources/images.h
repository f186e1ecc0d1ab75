// The two 24-bit images compiled into the program: the banner and the
// calibrate icon.
#pragma once

#include <cstdint>

namespace qx {

// Stored format, integers little-endian: width (4 bytes), height (4), bytes
// per pixel (4, always 3), then height rows top first of width pixels, each
// red, green, blue. drawImage takes ImagePixels() with the width and height.
constexpr int kImageHeaderBytes = 12;
constexpr int ImageBytes(int w, int h) { return kImageHeaderBytes + 3 * w * h; }

constexpr int kBannerWidth = 229;
constexpr int kBannerHeight = 47;
constexpr int kCalibrateIconWidth = 16;
constexpr int kCalibrateIconHeight = 15;

// Orange spiral, grey "Quillorax" and a blue-green wave on black, 42 colours.
extern const uint8_t (&BannerImage)[ImageBytes(kBannerWidth, kBannerHeight)];
// Yellow (0xFE, 0xFE, 0x4F) hooked arrow pointing left, on black.
extern const uint8_t (&CalibrateIcon)[ImageBytes(kCalibrateIconWidth, kCalibrateIconHeight)];

int ImageWidth(const uint8_t* image);
int ImageHeight(const uint8_t* image);
inline const uint8_t* ImagePixels(const uint8_t* image) { return image + kImageHeaderBytes; }

}  // namespace qx
