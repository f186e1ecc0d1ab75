// Test helper: a BlitBuf over its own exactly sized pixel vector, so that
// AddressSanitizer reports any write outside the picture.
#pragma once

#include <cstddef>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "render/blit_buf.h"

namespace qx {

using Pixel = std::pair<int, int>;  // (x, y)

struct Canvas {
    std::vector<uint16_t> store;
    BlitBuf buf;

    Canvas(int w, int h) : store(static_cast<size_t>(w) * h, 0) { buf.init(w, h, store.data()); }

    // Coordinates of every pixel that is not 0.
    std::set<Pixel> Lit() const {
        std::set<Pixel> lit;
        for (int y = 0; y < buf.height; ++y) {
            for (int x = 0; x < buf.width; ++x) {
                if (buf.getPixel(x, y) != 0) lit.insert({x, y});
            }
        }
        return lit;
    }

    // Empty when both pictures are equal, else where they first differ.
    std::string Diff(const Canvas& expected) const {
        std::ostringstream out;
        if (buf.width != expected.buf.width || buf.height != expected.buf.height) {
            out << "size " << buf.width << "x" << buf.height;
            return out.str();
        }
        for (int y = 0; y < buf.height; ++y) {
            for (int x = 0; x < buf.width; ++x) {
                if (buf.getPixel(x, y) == expected.buf.getPixel(x, y)) continue;
                out << std::hex << "(" << std::dec << x << ", " << y << "): 0x" << std::hex
                    << buf.getPixel(x, y) << " instead of 0x" << expected.buf.getPixel(x, y);
                return out.str();
            }
        }
        return "";
    }

    // Rows lit in column x, top to bottom.
    std::vector<int> Column(int x) const {
        std::vector<int> rows;
        for (int y = 0; y < buf.height; ++y) {
            if (buf.getPixel(x, y) != 0) rows.push_back(y);
        }
        return rows;
    }
};

}  // namespace qx
