// The RGB565 pixel format shared by the images, the bitmaps and the text.
#pragma once

#include <cstdint>

namespace qx {

// 8-bit red, green and blue (0..255) to RGB565: the top 5, 6 and 5 bits.
constexpr uint16_t PackRgb565(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

static_assert(PackRgb565(0xFF, 0xFF, 0xFF) == 0xFFFF && PackRgb565(0x80, 0x80, 0x80) == 0x8410 &&
                  PackRgb565(0xCE, 0x63, 0x00) == 0xCB00,
              "channels keep their top bits");

}  // namespace qx
