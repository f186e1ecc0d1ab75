// The presenter's merge, copies, clipping, text boxes and bitmap loading,
// observed through a recording host.
#include "render/display.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "render/blit_buf.h"
#include "resources/bitmaps.h"

namespace qx {
namespace {

constexpr int kW = 240;
constexpr int kH = 268;
constexpr uint16_t kSentinel = 0x1234;

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

struct TextCall {
    std::string text;
    int left, right, bottom;
    TextStyle style;
};

// Records what the presenter asks of its host. Its text "rendering" paints
// the whole surface with the text colour, like text that ignores every box,
// so a test sees exactly which pixels the presenter lets through.
class RecordingHost : public DisplayHost {
public:
    void Open() override { ++opened; }
    void Close() override { ++closed; }
    void ShowRect(const SurfaceView&, int x, int y, int w, int h) override {
        shown.push_back(Rect{x, y, w, h});
    }
    void DrawText(const SurfaceView& s, const char* text, int length, int left, int right,
                  int bottom, const TextStyle& style) override {
        texts.push_back(TextCall{std::string(text, static_cast<size_t>(length)), left, right,
                                 bottom, style});
        for (int i = 0; i < s.width * s.height; ++i) s.pixels[i] = style.colour;
    }
    int opened = 0;
    int closed = 0;
    std::vector<Rect> shown;
    std::vector<TextCall> texts;
};

struct Layer {
    std::vector<uint16_t> store;
    BlitBuf buf;
    explicit Layer(uint16_t fill, int w = kW, int h = kH) : store(static_cast<size_t>(w) * h, fill) {
        buf.init(w, h, store.data());
    }
    uint16_t At(int x, int y) const { return buf.getPixel(x, y); }
    // Pixels inside (x, y, w, h) that differ from `value`, and those outside it.
    int CountInside(uint16_t value, int x, int y, int w, int h, bool inside = true) const {
        int n = 0;
        for (int r = 0; r < buf.height; ++r) {
            for (int c = 0; c < buf.width; ++c) {
                const bool in = c >= x && c < x + w && r >= y && r < y + h;
                if (in == inside && At(c, r) != value) ++n;
            }
        }
        return n;
    }
};

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(display.Init(kW, kH), 0); }
    // The surface filled with one colour, through a merge of plain layers.
    void FillSurface(uint16_t value) {
        Layer flat(value), clear(0);
        display.Present(&flat.buf, &clear.buf);
        host.shown.clear();
    }
    RecordingHost host;
    Display display{&host};
};

TEST_F(DisplayTest, MergeLetsOnlyExactZeroThrough) {
    struct Case {
        uint16_t overlay, background, shown;
    } cases[] = {
        {0x0001, 0x7777, 0x0001}, {0x0000, 0x7777, 0x7777}, {0x0000, 0x0000, 0x0000},
        {0xFFFF, 0x0000, 0xFFFF}, {0x8000, 0xFFFF, 0x8000},
    };
    for (const Case& c : cases) {
        Layer overlay(c.overlay), background(c.background);
        display.Present(&background.buf, &overlay.buf);
        EXPECT_EQ(display.SurfacePixel(0, 0), c.shown) << c.overlay << " over " << c.background;
        EXPECT_EQ(display.SurfacePixel(kW - 1, kH - 1), c.shown);
    }
    ASSERT_EQ(host.shown.size(), std::size(cases));
    EXPECT_EQ(host.shown.back(), (Rect{0, 0, kW, kH}));
}

// A frozen tuner presents the same picture every tick: the window gets only
// rows that changed, and after a write to the surface that it was not shown,
// those rows too, even where the merge gives back what they had.
TEST_F(DisplayTest, PresentShowsOnlyTheRowsThatChangedSinceTheWindowShowedTheSurface) {
    Layer overlay(0), background(0x0101);
    display.Present(&background.buf, &overlay.buf);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], (Rect{0, 0, kW, kH})) << "the first picture is shown whole";

    host.shown.clear();
    display.Present(&background.buf, &overlay.buf);
    EXPECT_TRUE(host.shown.empty()) << "nothing changed";

    background.buf.plot(3, 10, 0x0202);
    overlay.buf.plot(kW - 1, 20, 0x0303);
    display.Present(&background.buf, &overlay.buf);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], (Rect{0, 10, kW, 11}));
    EXPECT_EQ(display.SurfacePixel(kW - 1, 20), 0x0303);

    Layer box(0x0101, 8, 8);
    // The test host's text covers the whole surface, far past its box: the
    // merge puts every row back, so every row is shown.
    const struct {
        const char* what;
        std::function<void()> write;
        Rect shown;
    } unshown[] = {
        {"CopyToSurface", [&] { display.CopyToSurface(&box.buf, 0, 0, 8, 8, false, 0); }, Rect{0, 0, kW, 8}},
        {"DrawPlainText", [&] { display.DrawPlainText(&box.buf, "x", 0, 0, 8, 8); }, Rect{0, 0, kW, kH}},
        {"LoadBitmap", [&] { display.LoadBitmap(&box.buf, kCentScaleBitmap, 0, 0, 8, 8); }, Rect{0, 0, kW, 8}},
    };
    for (const auto& c : unshown) {
        display.Present(&background.buf, &overlay.buf);
        host.shown.clear();
        c.write();
        display.Present(&background.buf, &overlay.buf);
        ASSERT_FALSE(host.shown.empty()) << c.what;
        EXPECT_EQ(host.shown.back(), c.shown) << c.what;
    }
    // Together with rows the merge changed, one band covers both.
    display.CopyToSurface(&box.buf, 0, 0, 8, 8, false, 0);
    background.buf.plot(3, 30, 0x0404);
    host.shown.clear();
    display.Present(&background.buf, &overlay.buf);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], (Rect{0, 0, kW, 31}));
    host.shown.clear();
    display.Present(&background.buf, &overlay.buf);
    EXPECT_TRUE(host.shown.empty()) << "shown once, then nothing";
}

TEST_F(DisplayTest, MergePaintClipsTheMergeButNotTheWindowCopy) {
    FillSurface(kSentinel);
    Layer overlay(0), background(0x00AA);
    display.MergePaint(&background.buf, &overlay.buf, 200, 10, 100, 5);
    for (int c : {0, 199, 200, 239}) {
        EXPECT_EQ(display.SurfacePixel(c, 12), c >= 200 ? 0x00AA : kSentinel) << c;
    }
    EXPECT_EQ(display.SurfacePixel(220, 9), kSentinel);
    EXPECT_EQ(display.SurfacePixel(220, 15), kSentinel);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], (Rect{200, 10, 100, 5}));

    // Layers smaller than the surface bound the merge too; a rectangle left of
    // or above the picture merges only what lies inside.
    Layer narrow(0x0F0F, 100, 50);
    display.MergePaint(&background.buf, &narrow.buf, -20, -20, 300, 300);
    EXPECT_EQ(display.SurfacePixel(99, 49), 0x0F0F);
    EXPECT_EQ(display.SurfacePixel(100, 49), kSentinel);
    EXPECT_EQ(display.SurfacePixel(99, 50), kSentinel);
}

TEST_F(DisplayTest, InitTwiceKeepsOneSurfaceAndReleaseStopsPresenting) {
    const uint16_t* surface = display.Surface();
    EXPECT_EQ(display.Init(kW, kH), 0);
    EXPECT_EQ(display.Surface(), surface);
    EXPECT_EQ(host.opened, 1);

    display.Release();
    EXPECT_EQ(host.closed, 1);
    EXPECT_FALSE(display.Initialized());
    EXPECT_EQ(display.Surface(), nullptr);
    EXPECT_EQ(display.Width(), kW);

    Layer overlay(0x0001), background(0x0002);
    display.Present(&background.buf, &overlay.buf);
    display.MergePaint(&background.buf, &overlay.buf, 0, 0, 10, 10);
    display.BlitToScreen(0, 0, 10, 10);
    display.DrawTextBox(&overlay.buf, "text", 0, 0, 50, 20, -1, 1);
    display.LoadBitmap(&overlay.buf, kCentScaleBitmap, 0, 0, 17, 207);
    display.BlitTest(&overlay.buf);
    display.Release();
    EXPECT_TRUE(host.shown.empty());
    EXPECT_TRUE(host.texts.empty());
    EXPECT_EQ(overlay.CountInside(0x0001, 0, 0, kW, kH), 0);
    EXPECT_EQ(host.closed, 1);

    EXPECT_EQ(display.Init(kW, kH), 0);
    EXPECT_EQ(host.opened, 2);
}

TEST(DisplayInit, RejectsAnEmptySurfaceAndWorksWithoutHost) {
    Display display;
    EXPECT_EQ(display.Init(0, 268), 2);
    EXPECT_EQ(display.Init(240, -1), 2);
    EXPECT_FALSE(display.Initialized());
    ASSERT_EQ(display.Init(kW, kH), 0);
    Layer overlay(0), background(0x0777);
    display.Present(&background.buf, &overlay.buf);
    display.DrawTextBox(&overlay.buf, "no host draws no text", 0, 0, 100, 20, -1, 1);
    EXPECT_EQ(display.SurfacePixel(5, 100), 0x0777);
    EXPECT_EQ(overlay.CountInside(0, 0, 0, kW, kH), 0);
}

TEST_F(DisplayTest, CopyToSurfaceHonoursTheKeyAndClips) {
    FillSurface(kSentinel);
    Layer buffer(0x00FF);
    buffer.buf.plot(11, 11, 0xF800);
    display.CopyToSurface(&buffer.buf, 10, 10, 3, 3, true, 0xF800);
    EXPECT_EQ(display.SurfacePixel(10, 10), 0x00FF);
    EXPECT_EQ(display.SurfacePixel(11, 11), kSentinel);
    EXPECT_EQ(display.SurfacePixel(13, 10), kSentinel);
    display.CopyToSurface(&buffer.buf, 230, 260, 50, 50, false, 0);
    EXPECT_EQ(display.SurfacePixel(239, 267), 0x00FF);
}

// The host paints the whole surface; only the clipped box may reach the buffer.
TEST_F(DisplayTest, DrawTextBoxChangesOnlyTheClippedBox) {
    struct Case {
        int x, y, w, h;
        Rect box;            // what may change
        bool drawn;          // whether the host is asked at all
    } cases[] = {
        {10, 40, 220, 40, {10, 40, 220, 40}, true},
        {230, 100, 50, 20, {230, 100, 10, 20}, true},   // cut at the right edge
        {100, 260, 30, 20, {100, 260, 30, 8}, true},    // cut at the bottom edge
        {-5, -3, 20, 10, {0, 0, 15, 7}, true},          // partly above and left
        {240, 100, 50, 20, {0, 0, 0, 0}, false},        // wholly right of it
        {100, 300, 50, 20, {0, 0, 0, 0}, false},
        {100, 100, 0, 20, {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        Layer buffer(kSentinel);
        host.texts.clear();
        display.SetTextColour(1, 0xFFE0);
        display.DrawTextBox(&buffer.buf, "A4", c.x, c.y, c.w, c.h, 1, 1);
        const Rect& b = c.box;
        EXPECT_EQ(buffer.CountInside(0xFFE0, b.x, b.y, b.w, b.h), 0) << c.x << "," << c.y;
        EXPECT_EQ(buffer.CountInside(kSentinel, b.x, b.y, b.w, b.h, false), 0) << c.x << "," << c.y;
        ASSERT_EQ(host.texts.size(), c.drawn ? 1u : 0u) << c.x << "," << c.y;
        if (c.drawn) {
            // The text stands on the box's bottom edge, right-aligned to its
            // right edge; a box cut on the left keeps its left edge.
            EXPECT_EQ(host.texts[0].left, c.x);
            EXPECT_EQ(host.texts[0].right, b.x + b.w);
            EXPECT_EQ(host.texts[0].bottom, b.y + b.h);
            EXPECT_TRUE(host.texts[0].style.alignRight);
        }
    }
}

TEST_F(DisplayTest, TextIsCutAfterEightyCharacters) {
    Layer buffer(0);
    const std::string hundred(100, 'x');
    display.DrawTextBox(&buffer.buf, hundred.c_str(), 0, 0, 240, 20, -1, 1);
    display.DrawTextBox(&buffer.buf, "short", 0, 0, 240, 20, -1, 1);
    display.DrawTextBox(&buffer.buf, "", 0, 0, 240, 20, -1, 1);
    ASSERT_EQ(host.texts.size(), 2u);
    EXPECT_EQ(host.texts[0].text, std::string(80, 'x'));
    EXPECT_EQ(host.texts[1].text, "short");
}

TEST_F(DisplayTest, TextColoursFontsAndAlignment) {
    Layer buffer(0);
    display.DrawPlainText(&buffer.buf, "fresh", 0, 0, 50, 20);
    display.SetTextColours(2, 0x001F, 0xFFFF);
    display.DrawTextBox(&buffer.buf, "opaque", 0, 0, 50, 20, 0, 1);
    display.SetTextColour(1, 0xFFE0);
    display.DrawFontText(&buffer.buf, 2, "A#", 0, 0, 50, 20);
    display.SetTextColours(2, 0x0F9F, 0x0000);  // colours only: stays transparent
    display.DrawTextBox(&buffer.buf, "after", 0, 0, 50, 20, -1, 1);
    ASSERT_EQ(host.texts.size(), 4u);
    struct Expect {
        uint16_t colour, background;
        bool opaque, right;
        TextFont font;
    } expect[] = {
        {0x0000, 0xFFFF, true, false, TextFont::kDefault},
        {0x001F, 0xFFFF, true, true, TextFont::kDefault},
        {0xFFE0, 0xFFFF, false, false, TextFont::kDisplay},
        {0x0F9F, 0x0000, false, false, TextFont::kDefault},
    };
    for (size_t i = 0; i < std::size(expect); ++i) {
        const TextStyle& s = host.texts[i].style;
        EXPECT_EQ(s.colour, expect[i].colour) << i;
        EXPECT_EQ(s.background, expect[i].background) << i;
        EXPECT_EQ(s.opaque, expect[i].opaque) << i;
        EXPECT_EQ(s.alignRight, expect[i].right) << i;
        EXPECT_EQ(s.font == TextFont::kDisplay, expect[i].font == TextFont::kDisplay) << i;
    }
}

TEST_F(DisplayTest, SpiralPictureOneColumnLeftFillsColumnsZeroTo216) {
    const BitmapResource* spiral = FindBitmap(kSpiralBitmap);
    ASSERT_NE(spiral, nullptr);
    int bw = 0, bh = 0;
    ASSERT_TRUE(BitmapSize(*spiral, &bw, &bh));
    ASSERT_EQ(bw, 218);
    Layer buffer(kSentinel);
    const int top = 10;
    display.LoadBitmap(&buffer.buf, kSpiralBitmap, -1, top, bw, bh);
    EXPECT_EQ(buffer.CountInside(kSentinel, 0, top, 217, bh, false), 0);
    int mismatches = 0;
    for (int r = 0; r < bh; ++r) {
        for (int c = 0; c < 217; ++c) mismatches += buffer.At(c, top + r) != BitmapPixel565(*spiral, c + 1, r);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(buffer.At(0, top + 128), BitmapPixel565(*spiral, 1, 128));
}

TEST_F(DisplayTest, KeyedBitmapLeavesTheBufferWhereThePictureIsBlack) {
    const BitmapResource* scale = FindBitmap(kCentScaleBitmap);
    ASSERT_NE(scale, nullptr);
    Layer buffer(kSentinel);
    const int x = 200, y = 30;
    display.LoadBitmapKeyed(&buffer.buf, kCentScaleBitmap, x, y, 17, 207, true, 0);
    int black = 0, lit = 0;
    for (int r = 0; r < 207; ++r) {
        for (int c = 0; c < 17; ++c) {
            const uint16_t p = BitmapPixel565(*scale, c, r);
            EXPECT_EQ(buffer.At(x + c, y + r), p == 0 ? kSentinel : p);
            (p == 0 ? black : lit)++;
        }
    }
    EXPECT_GT(black, 0);
    EXPECT_GT(lit, 0);
    EXPECT_EQ(buffer.CountInside(kSentinel, x, y, 17, 207, false), 0);

    Layer untouched(kSentinel);
    display.LoadBitmap(&untouched.buf, 4242, 0, 0, 50, 50);
    EXPECT_EQ(untouched.CountInside(kSentinel, 0, 0, kW, kH), 0);
}

// Blue-on-white text in its box, the character test over it, then the
// rectangle around both goes to the surface and to the window.
TEST_F(DisplayTest, BlitTestDrawsCopiesAndShowsItsRectangle) {
    Layer overlay(0);
    display.BlitTest(&overlay.buf);
    ASSERT_EQ(host.texts.size(), 1u);
    EXPECT_EQ(host.texts[0].text, "BlitTest: Blue on White, Overlay");
    EXPECT_EQ(host.texts[0].style.colour, 0x001F);
    EXPECT_EQ(host.texts[0].style.background, 0xFFFF);
    EXPECT_TRUE(host.texts[0].style.opaque);
    EXPECT_EQ(host.texts[0].left, 10);
    EXPECT_EQ(host.texts[0].right, 230);
    EXPECT_EQ(host.texts[0].bottom, 80);
    EXPECT_GT(overlay.CountInside(0, 10, 40, 220, 40, false), 100) << "the character test drew";
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], (Rect{7, 37, 223, 43}));
    int differ = 0;
    for (int r = 37; r < 80; ++r) {
        for (int c = 7; c < 230; ++c) differ += display.SurfacePixel(c, r) != overlay.At(c, r);
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace qx
