// Test helper for the widgets: the two 240 x 268 picture layers over exactly
// sized pixel vectors (AddressSanitizer reports any write outside them).
#pragma once

#include <cstdint>
#include <vector>

#include "render/blit_buf.h"
#include "render/picture_geometry.h"

namespace qx {

struct Layer {
    std::vector<uint16_t> store;
    BlitBuf buf;

    explicit Layer(uint16_t fill = 0, int w = kPictureWidth, int h = kPictureHeight)
        : store(static_cast<size_t>(w) * h, fill) {
        buf.init(w, h, store.data());
    }
    uint16_t At(int x, int y) const { return buf.getPixel(x, y); }
    // Number of pixels that differ from `value` inside the rectangle.
    int CountOtherThan(uint16_t value, int x, int y, int w, int h) const {
        int n = 0;
        for (int r = y; r < y + h; ++r) {
            for (int c = x; c < x + w; ++c) n += At(c, r) != value;
        }
        return n;
    }
    int CountOtherThan(uint16_t value) const {
        return CountOtherThan(value, 0, 0, buf.width, buf.height);
    }
};

}  // namespace qx
