// Text through the presenter with the real fonts: what lands in a box, where,
// and that the cached glyphs sit where SDL2_ttf itself puts them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sdl_display_host.h"
#include "render/blit_buf.h"
#include "render/display.h"
#include "render/widget_layers.h"

namespace qx {
namespace {

constexpr int kW = kPictureWidth;
constexpr int kH = kPictureHeight;

// Bounding box of the pixels that differ from `fill`; count 0 when none.
struct Box {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1, count = 0;
};
Box Changed(const Layer& layer, uint16_t fill) {
    Box b;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (layer.At(x, y) == fill) continue;
            b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
            b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            ++b.count;
        }
    }
    return b;
}

class DisplayText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(display.Init(kW, kH), 0);
        ASSERT_TRUE(host.Text().IsOpen(TextFont::kDisplay)) << "no bold sans font installed";
        ASSERT_TRUE(host.Text().IsOpen(TextFont::kDefault)) << "no sans font installed";
    }
    void TearDown() override { display.Release(); }
    SdlDisplayHost host;
    Display display{&host};
};

TEST_F(DisplayText, FacesHaveTheAskedLineHeights) {
    EXPECT_LE(host.Text().LineHeight(TextFont::kDisplay), 20);
    EXPECT_GE(host.Text().LineHeight(TextFont::kDisplay), 17);
    EXPECT_LE(host.Text().LineHeight(TextFont::kDefault), 12);
    EXPECT_GE(host.Text().LineHeight(TextFont::kDefault), 10);
    EXPECT_NE(host.Text().Path(TextFont::kDisplay), host.Text().Path(TextFont::kDefault));
}

// Readout style: yellow on the overlay's black, transparent, display face.
TEST_F(DisplayText, TextInksOnlyItsBoxAndStandsOnTheBottomEdge) {
    Layer buffer(0);
    display.SetTextColour(1, 0xFFE0);
    display.DrawFontText(&buffer.buf, 2, "A#", 20, 50, 50, 29);
    const Box ink = Changed(buffer, 0);
    ASSERT_GT(ink.count, 40);
    EXPECT_GE(ink.x0, 20);
    EXPECT_LE(ink.x0, 22);  // left-aligned: A starts at the pen
    EXPECT_LE(ink.x1, 69);
    EXPECT_GE(ink.y0, 50);
    // Capitals sit on the baseline, a few rows (the descent) above the
    // box's lowest row 78.
    EXPECT_GE(ink.y1, 78 - 6);
    EXPECT_LE(ink.y1, 78 - 2);
    int full = 0;
    for (uint16_t p : buffer.store) full += p == 0xFFE0;
    EXPECT_GT(full, 20) << "solid strokes come out in exactly the text colour";

    // A box shorter than the line: the text still stands on its bottom edge
    // and the buffer changes inside the box only.
    Layer low(0x0010);
    display.DrawFontText(&low.buf, 2, "Eb", 20, 100, 50, 8);
    const Box cut = Changed(low, 0x0010);
    ASSERT_GT(cut.count, 0);
    EXPECT_GE(cut.y0, 100);
    EXPECT_LE(cut.y1, 107);
    EXPECT_GE(cut.x0, 20);
}

TEST_F(DisplayText, OpaqueCellRightAlignedOnTheBoxEdges) {
    Layer buffer(0x0000);
    display.SetTextColours(2, 0x001F, 0xFFFF);
    const char* text = "440.8 Hz";
    display.DrawTextBox(&buffer.buf, text, 150, 200, 75, 14, 0, 1);
    const int width = host.Text().Width(TextFont::kDefault, text, 8);
    const int line = host.Text().LineHeight(TextFont::kDefault);
    ASSERT_GT(width, 30);
    const Box cell = Changed(buffer, 0x0000);
    EXPECT_EQ(cell.x1, 224);
    EXPECT_EQ(cell.x0, 225 - width);
    EXPECT_EQ(cell.y1, 213);
    EXPECT_EQ(cell.y0, 214 - line);
    EXPECT_EQ(buffer.At(224, 213), 0xFFFF);  // blank corner of the cell: background
    int blue = 0;
    for (uint16_t p : buffer.store) blue += p == 0x001F;
    EXPECT_GT(blue, 10);
}

TEST_F(DisplayText, OnlyTheFirstEightyCharactersAreDrawn) {
    std::string text;
    for (int i = 0; i < 8; ++i) text += "0123456789";
    text += std::string(20, 'W');
    auto render = [&](const std::string& s) {
        Layer buffer(0);
        display.SetTextColour(1, 0xFFFF);
        display.DrawTextBox(&buffer.buf, s.c_str(), 0, 20, 240, 14, 0, 1);  // right-aligned
        return buffer.store;
    };
    const auto cut = render(text);
    EXPECT_EQ(cut, render(text.substr(0, 80)));
    EXPECT_NE(cut, render(text.substr(20)));  // the W's would show at the right
}

TEST_F(DisplayText, LatinOneBytesHaveTheirOwnGlyphs) {
    const TtfText& t = host.Text();
    const char e[] = "e", eAcute[] = "\xE9", control[] = "\x01\x85";
    EXPECT_GT(t.Width(TextFont::kDefault, eAcute, 1), 0);
    EXPECT_EQ(t.Width(TextFont::kDefault, control, 2), 0);
    Layer a(0), b(0);
    display.SetTextColour(1, 0xFFFF);
    display.DrawPlainText(&a.buf, e, 0, 0, 40, 14);
    display.DrawPlainText(&b.buf, eAcute, 0, 0, 40, 14);
    EXPECT_NE(a.store, b.store);
    EXPECT_LT(Changed(a, 0).count, Changed(b, 0).count);
}

// UTF-8 text (device names) draws as the same characters do in Latin-1;
// beyond Latin-1 a character draws as '?' until its glyph is cached, and
// as itself after. Bytes that are not UTF-8 stay Latin-1.
TEST_F(DisplayText, Utf8TextDrawsItsCharacters) {
    const TtfText& t = host.Text();
    const TextFont f = TextFont::kDefault;
    auto draw = [&](const std::string& s, bool utf8) {
        std::vector<uint16_t> px(static_cast<size_t>(kW) * 20, 0);
        TextStyle style;
        style.font = f;
        style.colour = 0xFFFF;
        style.opaque = false;
        const SurfaceView v{px.data(), kW, 20};
        if (utf8) t.DrawUtf8(v, s.data(), static_cast<int>(s.size()), 2, 0, 18, style);
        else t.Draw(v, s.data(), static_cast<int>(s.size()), 2, 0, 18, style);
        return px;
    };
    struct Case { std::string utf8, latin1; };
    const Case same[] = {
        {"St\xC3\xA9r\xC3\xA9o", "St\xE9r\xE9o"},
        {"Gro\xC3\x9F \xC2\xB5Mic", "Gro\xDF \xB5Mic"},
        {"raw \xE9 byte", "raw \xE9 byte"},  // not UTF-8: taken as Latin-1
    };
    for (const Case& c : same) {
        EXPECT_EQ(t.WidthUtf8(f, c.utf8.data(), static_cast<int>(c.utf8.size())),
                  t.Width(f, c.latin1.data(), static_cast<int>(c.latin1.size()))) << c.latin1;
        EXPECT_EQ(draw(c.utf8, true), draw(c.latin1, false)) << c.latin1;
    }
    const std::string note = "Mic \xE2\x99\xAA";  // U+266A, which DejaVu Sans has
    EXPECT_EQ(draw(note, true), draw("Mic ?", false));
    t.AddGlyphs(f, note.data(), static_cast<int>(note.size()));
    EXPECT_NE(draw(note, true), draw("Mic ?", false));
    EXPECT_NE(draw(note, true), draw("Mic ", false));
}

// The glyph cache must place every glyph where SDL2_ttf's own line renderer
// does (kerning off): same coverage, hence the same blended pixels.
TEST_F(DisplayText, CachedGlyphsMatchSdlTtfLineRendering) {
    for (TextFont font : {TextFont::kDisplay, TextFont::kDefault}) {
        const char* text = "Guitar A4 = 440.0 Hz +3.0 cent";
        ASSERT_EQ(TTF_Init(), 0);
        TTF_Font* ttf = TTF_OpenFont(host.Text().Path(font).c_str(), host.Text().PointSize(font));
        ASSERT_NE(ttf, nullptr);
        TTF_SetFontKerning(ttf, 0);
        SDL_Surface* line = TTF_RenderUTF8_Blended(ttf, text, SDL_Color{255, 255, 255, 255});
        ASSERT_NE(line, nullptr);
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ARGB8888, 0);
        ASSERT_EQ(line->h, host.Text().LineHeight(font));

        const TextStyle style{font, 0xFFFF, 0, false, false};
        std::vector<uint16_t> surface(static_cast<size_t>(kW) * kH, 0);
        host.Text().Draw(SurfaceView{surface.data(), kW, kH}, text, static_cast<int>(strlen(text)),
                         0, 0, line->h, style);
        int differ = 0;
        for (int y = 0; y < argb->h; ++y) {
            for (int x = 0; x < std::min(argb->w, kW); ++x) {
                const uint32_t a = static_cast<const uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x] >> 24;
                // White (0xF8, 0xFC, 0xF8 widened) over black, scaled by the
                // coverage and rounded, then narrowed to RGB565.
                const uint32_t r = (0xF8 * a + 127) / 255, g = (0xFC * a + 127) / 255;
                const uint16_t want = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | r >> 3);
                differ += surface[static_cast<size_t>(y) * kW + x] != want;
            }
        }
        EXPECT_EQ(differ, 0) << host.Text().Path(font);
        SDL_FreeSurface(argb);
        SDL_FreeSurface(line);
        TTF_CloseFont(ttf);
        TTF_Quit();
    }
}

}  // namespace
}  // namespace qx
