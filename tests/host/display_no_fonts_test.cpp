// With no font reachable through fontconfig the presenter still starts: one
// warning, and text boxes keep their backdrop. Own binary, because fontconfig
// reads its configuration once per process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "host/sdl_display_host.h"
#include "render/blit_buf.h"
#include "render/display.h"

namespace qx {
namespace {

TEST(DisplayWithoutFonts, InitSucceedsWarnsOnceAndDrawsNoText) {
    const std::string config = ::testing::TempDir() + "qx_no_fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ASSERT_EQ(setenv("FONTCONFIG_FILE", config.c_str(), 1), 0);

    SdlDisplayHost host;
    Display display(&host);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(display.Init(240, 268), 0);
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(host.Text().IsOpen(TextFont::kDefault));
    EXPECT_FALSE(host.Text().IsOpen(TextFont::kDisplay));
    EXPECT_NE(warning.find("font"), std::string::npos) << warning;
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
    // The window's menu bar opens the same host again: nothing more is said.
    ::testing::internal::CaptureStderr();
    host.Open();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    std::vector<uint16_t> pixels(240 * 268, 0x1234);
    BlitBuf buffer;
    buffer.init(240, 268, pixels.data());
    display.SetTextColours(2, 0x001F, 0xFFFF);
    display.DrawPlainText(&buffer, "BlitTest: Blue on White, Overlay", 10, 40, 220, 40);
    display.DrawFontText(&buffer, 2, "A#", 15, 200, 50, 22);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 0x1234), 240 * 268);
    display.Release();
    std::remove(config.c_str());
}

}  // namespace
}  // namespace qx
