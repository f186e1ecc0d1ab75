// The PNG file writer: exact pixels back through libpng and ImageMagick,
// compression, and failed writes that leave nothing behind.
#include "media/png_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/picture_geometry.h"
#include "support/png_read.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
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

// Everything in the directory, so a stray temporary shows up.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PngFile, DecodesToTheWidenedPixels) {
    ScratchDir dir;
    const int w = kPictureWidth, h = kPictureHeight;
    const auto picture = TestPicture(w, h);
    const std::string file = dir.File("shot.png");
    const Status written = WritePngFile(file.c_str(), picture.data(), w, h);
    ASSERT_TRUE(written.IsOk()) << written.Message();
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"shot.png"});
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::others_read);

    const RgbPicture back = ReadPng(file);
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t rgb[3];
            Expected(picture[static_cast<size_t>(y) * w + x], rgb);
            wrong += !std::equal(rgb, rgb + 3, back.At(x, y));
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(back.At(0, 0)[0], 0xFF);  // white stays white
    EXPECT_EQ(back.At(1, 0)[1], 0x00);
}

// A screen is mostly black with a few figures: it must compress like one.
TEST(PngFile, CompressesAScreenToAFewKilobytes) {
    ScratchDir dir;
    std::vector<uint16_t> screen(static_cast<size_t>(kPictureWidth) * kPictureHeight, 0);
    for (int y = 40; y < 200; ++y) {
        for (int x = 60; x < 180; x += 7) screen[static_cast<size_t>(y) * kPictureWidth + x] = 0xCB00;
    }
    const std::string file = dir.File("screen.png");
    ASSERT_TRUE(WritePngFile(file.c_str(), screen.data(), kPictureWidth, kPictureHeight).IsOk());
    EXPECT_LT(fs::file_size(file), 8000u);  // the raw scanlines are 193 KB
}

// ImageMagick's own decoder, when it is installed, reads the same pixels.
TEST(PngFile, ImageMagickReadsTheSamePixels) {
    // ImageMagick is one of the test tools scripts/install-deps installs: missing, it is a fault.
    ASSERT_EQ(std::system("command -v stream >/dev/null 2>&1"), 0) << "ImageMagick's stream is missing";
    ScratchDir dir;
    const int w = 37, h = 5;
    const auto picture = TestPicture(w, h);
    const std::string file = dir.File("small.png"), rgbFile = dir.File("small.rgb");
    ASSERT_TRUE(WritePngFile(file.c_str(), picture.data(), w, h).IsOk());
    const std::string command = "stream -map rgb -storage-type char '" + file + "' '" + rgbFile +
                                "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto rgb = ReadFile(rgbFile);
    ASSERT_EQ(rgb.size(), static_cast<size_t>(w) * h * 3);
    for (int i = 0; i < w * h; ++i) {
        uint8_t want[3];
        Expected(picture[static_cast<size_t>(i)], want);
        ASSERT_TRUE(std::equal(want, want + 3, &rgb[static_cast<size_t>(i) * 3])) << i;
    }
}

TEST(PngFile, FailedWritesSayWhyAndLeaveNothingBehind) {
    ScratchDir dir;
    const auto picture = TestPicture(4, 4);
    Status failed = WritePngFile(dir.File("missing/x.png").c_str(), picture.data(), 4, 4);
    EXPECT_EQ(failed.Code(), kExitFile);
    EXPECT_NE(failed.Message().find("missing/x.png"), std::string::npos) << failed.Message();
    EXPECT_EQ(failed.Message().find('\n'), std::string::npos) << failed.Message();
    EXPECT_FALSE(WritePngFile(dir.File("e.png").c_str(), picture.data(), 0, 4).IsOk());
    EXPECT_FALSE(WritePngFile(dir.File("e.png").c_str(), nullptr, 4, 4).IsOk());

    // A rename over a directory fails after the temporary was written.
    fs::create_directories(dir.File("taken.png/inside"));
    EXPECT_FALSE(WritePngFile(dir.File("taken.png").c_str(), picture.data(), 4, 4).IsOk());
    EXPECT_TRUE(fs::is_directory(dir.File("taken.png/inside")));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"taken.png"});

    // Only a regular file is replaced: not a FIFO, nor a link (nor what it points to).
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.File("taken.png"), dir.File("link.png"));
    for (const char* name : {"fifo", "link.png"}) {
        EXPECT_FALSE(CheckPngTarget(dir.File(name).c_str()).IsOk()) << name;
        failed = WritePngFile(dir.File(name).c_str(), picture.data(), 4, 4);
        EXPECT_NE(failed.Message().find("not a regular file"), std::string::npos) << failed.Message();
    }
    EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
    EXPECT_TRUE(fs::is_symlink(dir.File("link.png")));
    fs::remove(dir.File("fifo"));
    fs::remove(dir.File("link.png"));

    // A good write replaces an older file whole.
    const std::string file = dir.File("again.png");
    ASSERT_TRUE(WritePngFile(file.c_str(), picture.data(), 4, 4).IsOk());
    ASSERT_TRUE(WritePngFile(file.c_str(), picture.data(), 2, 2).IsOk());
    EXPECT_EQ(ReadPng(file).width, 2);
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"again.png", "taken.png"}));
}

}  // namespace
}  // namespace qx
