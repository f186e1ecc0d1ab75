// The window side of the presenter on SDL's offscreen driver: what reaches the
// texture, what a partial copy changes, the menu-bar band and the scale.
#include "host/sdl_screen.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/sdl_display_host.h"
#include "render/blit_buf.h"
#include "render/display.h"
#include "render/picture_geometry.h"

namespace qx {
namespace {

constexpr int kW = kPictureWidth;
constexpr int kH = kPictureHeight;

// A clear overlay and a background of one colour, picture-sized.
struct PictureLayers {
    explicit PictureLayers(uint16_t backgroundColour)
        : over(static_cast<size_t>(kW) * kH, 0), back(over.size(), backgroundColour) {
        overlay.init(kW, kH, over.data());
        background.init(kW, kH, back.data());
    }
    std::vector<uint16_t> over, back;
    BlitBuf overlay, background;
};

std::vector<uint16_t> SurfaceOf(const Display& display) {
    return std::vector<uint16_t>(display.Surface(), display.Surface() + static_cast<size_t>(kW) * kH);
}

// Windows without a display, drawn by SDL's software renderer (whose
// pixels can be read back).
void UseDummyDriver() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
}

// A picture whose neighbouring pixels differ (a multiplicative hash of the
// index), so any pixel shown out of place shows.
std::vector<uint16_t> ScatteredPicture() {
    std::vector<uint16_t> picture(static_cast<size_t>(kW) * kH);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    return picture;
}

class SdlScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseDummyDriver();
        ASSERT_TRUE(screen.Open("Quillorax test", kW, kH, 1).IsOk()) << SDL_GetError();
    }
    // The picture as the window shows it (scale 1: one window pixel each).
    std::vector<uint16_t> ReadPicture() {
        std::vector<uint16_t> out(static_cast<size_t>(kW) * kH);
        const SDL_Rect rect{0, 0, kW, kH};
        EXPECT_EQ(SDL_RenderReadPixels(screen.Renderer(), &rect, SDL_PIXELFORMAT_RGB565,
                                       out.data(), kW * 2), 0);
        return out;
    }
    SdlScreen screen;
};

TEST_F(SdlScreenTest, WindowHasThePictureAndTheMenuBarBand) {
    const SDL_Rect client = screen.ClientRect();
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.w, 240);
    EXPECT_EQ(client.h, 294);
    EXPECT_STREQ(screen.RendererName(), "software");
    SDL_Rect band{};
    int painted = 0;
    screen.SetMenuBarPainter([&](SDL_Renderer*, const SDL_Rect& r, bool) {
        band = r;
        ++painted;
    });
    screen.Redraw();
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(band.x, 0);
    EXPECT_EQ(band.y, 268);
    EXPECT_EQ(band.w, 240);
    EXPECT_EQ(band.h, 26);
    EXPECT_TRUE(screen.Open("again", kW, kH, 1).IsOk());  // already open
}

TEST_F(SdlScreenTest, ShowCopiesOnlyTheRectangleInsideThePicture) {
    std::vector<uint16_t> first(static_cast<size_t>(kW) * kH), second(first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        first[i] = static_cast<uint16_t>(i * 37);
        second[i] = static_cast<uint16_t>(~first[i]);
    }
    screen.Show(SurfaceView{first.data(), kW, kH}, 0, 0, kW, kH);
    EXPECT_EQ(ReadPicture(), first);

    // Asked for 100 columns from x = 200: columns 200 to 239 change.
    screen.Show(SurfaceView{second.data(), kW, kH}, 200, 10, 100, 5);
    screen.Show(SurfaceView{second.data(), kW, kH}, -10, 300, 50, 50);  // wholly outside
    const auto shown = ReadPicture();
    int wrong = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const size_t i = static_cast<size_t>(y) * kW + x;
            const bool inside = x >= 200 && y >= 10 && y < 15;
            wrong += shown[i] != (inside ? second[i] : first[i]);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The software renderer keeps its frame, so a band alone is drawn again:
// the picture must still be all there, and a later partial Show lands on it.
TEST_F(SdlScreenTest, RedrawingTheMenuBarAloneKeepsThePicture) {
    int painted = 0;
    screen.SetMenuBarPainter([&](SDL_Renderer* r, const SDL_Rect& band, bool) {
        ++painted;
        SDL_SetRenderDrawColor(r, 0, 0, 255, 255);
        SDL_RenderFillRect(r, &band);
    });
    std::vector<uint16_t> picture(static_cast<size_t>(kW) * kH);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i * 53 + 7);
    screen.Show(SurfaceView{picture.data(), kW, kH}, 0, 0, kW, kH);
    for (int i = 0; i < 3; ++i) screen.RedrawMenuBar();
    EXPECT_EQ(painted, 4);
    EXPECT_EQ(ReadPicture(), picture);
    uint16_t bar = 0;
    const SDL_Rect barPixel{5, kH + 5, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(screen.Renderer(), &barPixel, SDL_PIXELFORMAT_RGB565, &bar, 2), 0);
    EXPECT_EQ(bar, 0x001F);

    picture[static_cast<size_t>(100) * kW + 3] = 0xFFFF;
    screen.Show(SurfaceView{picture.data(), kW, kH}, 0, 100, kW, 1);
    EXPECT_EQ(ReadPicture(), picture);
}

// The whole chain: layers merged by the presenter, shown by the SDL host.
TEST_F(SdlScreenTest, PresentThroughTheHostShowsTheMergedPicture) {
    SdlDisplayHost host(&screen);
    Display display(&host);
    ASSERT_EQ(display.Init(kW, kH), 0);
    PictureLayers layers(0x07E0);
    layers.overlay.fillRect(10, 10, 20, 20, 0xF800);
    display.Present(&layers.background, &layers.overlay);
    const auto shown = ReadPicture();
    EXPECT_EQ(shown[static_cast<size_t>(15) * kW + 15], 0xF800);
    EXPECT_EQ(shown[static_cast<size_t>(100) * kW + 100], 0x07E0);
    EXPECT_EQ(SurfaceOf(display), shown);
    display.Release();
}

// Text boxes are drawn through the surface, where the window does not see
// them until a present: after each present the window shows the surface
// exactly, whatever the boxes wrote and however little the merge changed.
TEST_F(SdlScreenTest, TextBoxesReachTheWindowWithThePresentAfterThem) {
    SdlDisplayHost host(&screen);
    Display display(&host);
    ASSERT_EQ(display.Init(kW, kH), 0);
    PictureLayers layers(0);
    display.Present(&layers.background, &layers.overlay);
    display.SetTextColour(0, 0xFFE0);
    for (const char* text : {"E 2", "A 4", "-12.5 cent", "A 4"}) {
        SCOPED_TRACE(text);
        display.DrawTextBox(&layers.overlay, text, 60, 200, 120, 30, -1, 1);
        display.Present(&layers.background, &layers.overlay);
        EXPECT_EQ(ReadPicture(), SurfaceOf(display));
    }
    display.Release();
}

// At a larger scale the window shows each picture pixel as a block, from
// a texture at the window's own scale; after a resize to another scale the
// next Show, however small its rectangle, brings the whole picture along.
TEST(SdlScreenScaled, EachPixelIsABlockBeforeAndAfterAResize) {
    UseDummyDriver();
    SdlScreen screen;
    ASSERT_TRUE(screen.Open("Quillorax test", kW, kH, 2).IsOk()) << SDL_GetError();
    std::vector<uint16_t> picture = ScatteredPicture();
    const SurfaceView view{picture.data(), kW, kH};
    const auto wrongPixels = [&](int scale) {
        std::vector<uint16_t> shown(static_cast<size_t>(kW) * kH * scale * scale);
        const SDL_Rect rect{0, 0, kW * scale, kH * scale};
        EXPECT_EQ(SDL_RenderReadPixels(screen.Renderer(), &rect, SDL_PIXELFORMAT_RGB565, shown.data(),
                                       kW * scale * 2), 0);
        int wrong = 0;
        for (int y = 0; y < kH * scale; ++y) {
            for (int x = 0; x < kW * scale; ++x) {
                wrong += shown[static_cast<size_t>(y) * kW * scale + x] !=
                         picture[static_cast<size_t>(y / scale) * kW + x / scale];
            }
        }
        return wrong;
    };
    screen.Show(view, 0, 0, kW, kH);
    EXPECT_EQ(wrongPixels(2), 0);
    picture[static_cast<size_t>(50) * kW + 7] ^= 0xFFFF;
    screen.Show(view, 0, 50, kW, 1);
    EXPECT_EQ(wrongPixels(2), 0);

    SDL_SetWindowSize(screen.Window(), kW * 3, (kH + SdlScreen::kMenuBarHeight) * 3);
    SDL_PumpEvents();
    picture[static_cast<size_t>(60) * kW + 9] ^= 0xFFFF;
    screen.Show(view, 0, 60, kW, 1);
    EXPECT_EQ(wrongPixels(3), 0);
}

// Any window size: the client fills the window with its shape kept (the
// margin is the other shape's, plus at most a pixel of rounding) and each
// window pixel shows its nearest picture pixel, so blocks have hard edges;
// a partial Show keeps it so, and so does a resize back to a whole number.
TEST(SdlScreenAnySize, EachWindowPixelShowsItsNearestPicturePixel) {
    UseDummyDriver();
    SdlScreen screen;
    ASSERT_TRUE(screen.Open("Quillorax test", kW, kH, 2).IsOk()) << SDL_GetError();
    std::vector<uint16_t> picture = ScatteredPicture();
    const SurfaceView view{picture.data(), kW, kH};
    const int clientH0 = kH + SdlScreen::kMenuBarHeight;
    screen.Show(view, 0, 0, kW, kH);
    const auto check = [&](int w, int h) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const SDL_Rect c = screen.ClientRect();
        // Filled along the side that limits it, centred along the other.
        EXPECT_TRUE(c.w == w || c.h == h);
        EXPECT_LE(std::abs(c.w * clientH0 - c.h * kW), std::max(kW, clientH0));
        EXPECT_LE(std::abs(2 * c.x + c.w - w), 1);
        EXPECT_LE(std::abs(2 * c.y + c.h - h), 1);
        std::vector<uint16_t> shown(static_cast<size_t>(w) * h);
        const SDL_Rect all{0, 0, w, h};
        EXPECT_EQ(SDL_RenderReadPixels(screen.Renderer(), &all, SDL_PIXELFORMAT_RGB565, shown.data(), w * 2), 0);
        int wrong = 0, margin = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint16_t got = shown[static_cast<size_t>(y) * w + x];
                const int px = (x - c.x) * kW / c.w, py = (y - c.y) * clientH0 / c.h;
                if (x < c.x || y < c.y || x >= c.x + c.w || y >= c.y + c.h) {
                    margin += got != 0;
                } else if (py < kH) {
                    wrong += got != picture[static_cast<size_t>(py) * kW + px];
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(margin, 0) << "the margin is black";
    };
    const struct {
        int w, h;
    } sizes[] = {{600, 735}, {1920, 1080}, {401, 460}, {731, 1043}, {720, 882}, {1765, 2160}};
    for (const auto& size : sizes) {
        SDL_SetWindowSize(screen.Window(), size.w, size.h);
        SDL_PumpEvents();
        picture[static_cast<size_t>(60) * kW + 9] ^= 0xFFFF;
        screen.Show(view, 0, 60, kW, 1);  // a resize brings the whole picture
        check(size.w, size.h);
        for (int i = 0; i < 40; ++i) picture[static_cast<size_t>(100 + i) * kW + 50 + i] ^= 0x1234;
        screen.Show(view, 50, 100, 40, 40);
        check(size.w, size.h);
    }
}

TEST(SdlScreenScale, FitsComfortablyAndIsAtLeastTwo) {
    struct Case {
        int usableW, usableH, scale;
    } cases[] = {{1920, 1050, 3}, {3840, 2100, 6}, {1024, 740, 2}, {640, 480, 2}, {0, 0, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(SdlScreen::FitScale(c.usableW, c.usableH, 240, 294), c.scale) << c.usableW;
    }
}

}  // namespace
}  // namespace qx
