// The PNG writer: checksums, a full structural decode of what it writes, a
// second opinion from ImageMagick when it is installed, and failed writes.
#include "render/png_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qx {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A picture that uses every channel's extremes and many values in between.
std::vector<uint16_t> TestPicture(int w, int h) {
    std::vector<uint16_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(x * 263 + y * 2053);
    }
    px[0] = 0xFFFF;
    px[1] = 0x0000;
    px[2] = 0xF800;
    return px;
}

// 8-bit RGB of an RGB565 pixel, each channel's top bits repeated below.
void Expected(uint16_t p, uint8_t rgb[3]) {
    const unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    rgb[0] = static_cast<uint8_t>(r << 3 | r >> 2);
    rgb[1] = static_cast<uint8_t>(g << 2 | g >> 4);
    rgb[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

class PngWriter : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: each gets its own directory.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) /
              ("qx_png_" + std::string(test->name()) + "_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(PngChecksums, KnownValues) {
    const std::string nine = "123456789";
    const auto* p = reinterpret_cast<const uint8_t*>(nine.data());
    EXPECT_EQ(Crc32(p, nine.size()), 0xCBF43926u);
    EXPECT_EQ(Crc32(p + 4, 5, Crc32(p, 4)), 0xCBF43926u);  // runs chain
    const std::string wiki = "Wikipedia";
    EXPECT_EQ(Adler32(reinterpret_cast<const uint8_t*>(wiki.data()), wiki.size()), 0x11E60398u);
    const std::vector<uint8_t> ones(100000, 0xFF);  // past the 5552-byte reduction step
    uint32_t a = 1, b = 0;
    for (uint8_t v : ones) a = (a + v) % 65521, b = (b + a) % 65521;
    EXPECT_EQ(Adler32(ones.data(), ones.size()), b << 16 | a);
}

// Parses every chunk and the stored deflate blocks back into pixels.
TEST_F(PngWriter, DecodesToTheWidenedPixels) {
    const int w = 240, h = 268;  // 193 KB of scanlines: three stored blocks
    const auto picture = TestPicture(w, h);
    const fs::path file = dir / "shot.png";
    ASSERT_TRUE(WritePng(file.c_str(), picture.data(), w, h));
    EXPECT_FALSE(fs::exists(dir / "shot.png.tmp"));
    const auto png = ReadFile(file);
    ASSERT_GT(png.size(), 8u);
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_TRUE(std::equal(signature, signature + 8, png.begin()));

    std::vector<std::string> types;
    std::vector<uint8_t> zlib;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = Be32(&png[at]);
        ASSERT_LE(at + 12 + length, png.size());
        const std::string type(png.begin() + at + 4, png.begin() + at + 8);
        EXPECT_EQ(Crc32(&png[at + 4], 4 + length), Be32(&png[at + 8 + length])) << type;
        if (type == "IHDR") {
            ASSERT_EQ(length, 13u);
            EXPECT_EQ(Be32(&png[at + 8]), uint32_t(w));
            EXPECT_EQ(Be32(&png[at + 12]), uint32_t(h));
            EXPECT_EQ(png[at + 16], 8);  // bit depth
            EXPECT_EQ(png[at + 17], 2);  // truecolour
        }
        if (type == "IDAT") zlib.insert(zlib.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        types.push_back(type);
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    ASSERT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    ASSERT_GE(zlib.size(), 6u);
    EXPECT_EQ((zlib[0] << 8 | zlib[1]) % 31, 0);
    EXPECT_EQ(zlib[0] & 0x0F, 8);  // deflate
    std::vector<uint8_t> raw;
    size_t z = 2;
    int blocks = 0;
    for (bool last = false; !last; ++blocks) {
        ASSERT_LE(z + 5, zlib.size());
        last = zlib[z] & 1;
        ASSERT_EQ(zlib[z] & 6, 0) << "stored block";
        const unsigned len = zlib[z + 1] | zlib[z + 2] << 8, nlen = zlib[z + 3] | zlib[z + 4] << 8;
        ASSERT_EQ(len ^ 0xFFFF, nlen);
        raw.insert(raw.end(), zlib.begin() + z + 5, zlib.begin() + z + 5 + len);
        z += 5 + len;
    }
    EXPECT_EQ(blocks, 3);
    ASSERT_EQ(z + 4, zlib.size());
    EXPECT_EQ(Adler32(raw.data(), raw.size()), Be32(&zlib[z]));

    ASSERT_EQ(raw.size(), static_cast<size_t>(h) * (1 + 3 * w));
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = &raw[static_cast<size_t>(y) * (1 + 3 * w)];
        wrong += line[0] != 0;
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            Expected(picture[static_cast<size_t>(y) * w + x], rgb);
            wrong += !std::equal(rgb, rgb + 3, line + 1 + 3 * x);
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(raw[1], 0xFF);  // white stays white
    EXPECT_EQ(raw[3 + 1], 0x00);
}

// ImageMagick's own decoder, when it is installed, reads the same pixels.
TEST_F(PngWriter, ImageMagickReadsTheSamePixels) {
    if (std::system("command -v stream >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ImageMagick";
    const int w = 37, h = 5;
    const auto picture = TestPicture(w, h);
    const fs::path file = dir / "small.png", rgbFile = dir / "small.rgb";
    ASSERT_TRUE(WritePng(file.c_str(), picture.data(), w, h));
    const std::string command = "stream -map rgb -storage-type char '" + file.string() + "' '" +
                                rgbFile.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto rgb = ReadFile(rgbFile);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
        uint8_t want[3];
        Expected(picture[static_cast<size_t>(i)], want);
        ASSERT_TRUE(std::equal(want, want + 3, &rgb[static_cast<size_t>(i) * 3])) << i;
    }
}

TEST_F(PngWriter, FailedWritesReportFalseAndLeaveNoTemporary) {
    const auto picture = TestPicture(4, 4);
    EXPECT_FALSE(WritePng((dir / "missing" / "x.png").c_str(), picture.data(), 4, 4));
    EXPECT_FALSE(WritePng((dir / "e.png").c_str(), picture.data(), 0, 4));
    EXPECT_FALSE(WritePng((dir / "e.png").c_str(), nullptr, 4, 4));
    EXPECT_FALSE(fs::exists(dir / "e.png"));

    // A rename over a directory fails after the temporary was written.
    fs::create_directories(dir / "taken.png" / "inside");
    EXPECT_FALSE(WritePng((dir / "taken.png").c_str(), picture.data(), 4, 4));
    EXPECT_TRUE(fs::is_directory(dir / "taken.png" / "inside"));
    EXPECT_FALSE(fs::exists(dir / "taken.png.tmp"));

    // A good write replaces an older file whole.
    const fs::path file = dir / "again.png";
    ASSERT_TRUE(WritePng(file.c_str(), picture.data(), 4, 4));
    ASSERT_TRUE(WritePng(file.c_str(), picture.data(), 2, 2));
    EXPECT_EQ(Be32(&ReadFile(file)[16]), 2u);
}

}  // namespace
}  // namespace qx
