// The banner and the calibrate icon, expanded at compile time from one
// symbol per pixel into the stored 24-bit format.
#include "resources/images.h"

#include "resources/banner_art.h"

namespace qx {

namespace {

template <int W, int H>
struct ImageData {
    uint8_t bytes[ImageBytes(W, H)];
};

constexpr void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// rows: H strings of exactly W symbols; symbol symbols[i] is palette[i].
// A short or long row or an unknown symbol is a compile error.
template <int W, int H>
constexpr ImageData<W, H> Expand(const char* const (&rows)[H], const char* symbols,
                                 const uint8_t (*palette)[3]) {
    ImageData<W, H> image{};
    PutU32(image.bytes, W);
    PutU32(image.bytes + 4, H);
    PutU32(image.bytes + 8, 3);
    uint8_t* out = image.bytes + kImageHeaderBytes;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const char s = rows[y][x];
            if (s == '\0') throw "image row too short";
            int index = 0;
            while (symbols[index] != s) {
                if (symbols[index] == '\0') throw "symbol not in the palette";
                ++index;
            }
            for (int c = 0; c < 3; ++c) *out++ = palette[index][c];
        }
        if (rows[y][W] != '\0') throw "image row too long";
    }
    return image;
}

constexpr ImageData<kBannerWidth, kBannerHeight> kBanner =
    Expand<kBannerWidth, kBannerHeight>(banner_art::kRows, banner_art::kSymbols,
                                        banner_art::kPalette);
static_assert(banner_art::kWidth == kBannerWidth && banner_art::kHeight == kBannerHeight,
              "banner art has the banner's size");

// The calibrate icon: '#' yellow, '.' black.
constexpr char kIconSymbols[] = ".#";
constexpr uint8_t kIconPalette[2][3] = {{0x00, 0x00, 0x00}, {0xFE, 0xFE, 0x4F}};
constexpr const char* kIconRows[kCalibrateIconHeight] = {
    "................",
    "................",
    "......#.........",
    ".....##.........",
    "....###.........",
    "...######.......",
    "..#########.....",
    "...########.....",
    "....###..###....",
    ".....##...##....",
    "......#....#....",
    "...........#....",
    "...........#....",
    "...........#....",
    "................",
};

constexpr ImageData<kCalibrateIconWidth, kCalibrateIconHeight> kIcon =
    Expand<kCalibrateIconWidth, kCalibrateIconHeight>(kIconRows, kIconSymbols, kIconPalette);

int ReadU32(const uint8_t* p) {
    return static_cast<int>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

const uint8_t (&BannerImage)[ImageBytes(kBannerWidth, kBannerHeight)] = kBanner.bytes;
const uint8_t (&CalibrateIcon)[ImageBytes(kCalibrateIconWidth, kCalibrateIconHeight)] =
    kIcon.bytes;

int ImageWidth(const uint8_t* image) { return ReadU32(image); }
int ImageHeight(const uint8_t* image) { return ReadU32(image + 4); }

}  // namespace qx
