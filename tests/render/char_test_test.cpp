// The character test picture: banner, both fonts with their wraps, the
// backspace overprint, and the buffers it must leave alone.
#include "render/char_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/blit_buf.h"
#include "render/blit_canvas.h"
#include "resources/images.h"

namespace qx {
namespace {

constexpr uint16_t kLargeColour = 0xF79F;
constexpr uint16_t kSmallColour = 0xF7FE;

// Draws text one character per call, perLine cells to a line, as the wrap
// rule lays it out on a 240-wide picture.
void DrawCells(BlitBuf& b, bool large, const std::string& text, int y0, int perLine,
               uint16_t c) {
    const int advance = large ? 8 : 7;
    const int step = large ? 14 : 11;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        const std::string one(1, text[i]);
        const int x = static_cast<int>(i % perLine) * advance;
        const int y = y0 + step * static_cast<int>(i / perLine);
        if (large) b.drawTextLarge(one.c_str(), x, y, c, HalfBright(c));
        else b.drawText(one.c_str(), x, y, c, HalfBright(c));
    }
}

TEST(CharTest, DrawsBannerAndBothFontsWrappedAtTheirRows) {
    Canvas got(240, 268);
    CharTest(&got.buf);

    const std::string all = "./0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Canvas expected(240, 268);
    BlitBuf& e = expected.buf;
    e.drawImage(ImagePixels(BannerImage), 0, 60, kBannerWidth, kBannerHeight);
    DrawCells(e, true, "Char testing. ok?", 0, 29, kLargeColour);
    e.rect(0, 10, 10, 10, kLargeColour);
    DrawCells(e, true, all, 10, 29, kLargeColour);          // rows 10, 24, 38
    e.rect(0, 120, 10, 10, kSmallColour);
    DrawCells(e, false, all + " b", 120, 34, kSmallColour);  // rows 120 and 131, both full
    DrawCells(e, false, "acks", 142, 34, kSmallColour);
    for (int i = 0; i < 4; ++i) {                             // the backspace puts p over s
        const std::string one(1, "pace"[i]);
        e.drawText(one.c_str(), 21 + 7 * i, 142, kSmallColour, HalfBright(kSmallColour));
    }
    EXPECT_EQ(got.Diff(expected), "");
    EXPECT_EQ(got.buf.colour, kSmallColour);
}

TEST(CharTest, FadesThreeTimesAtTheBuffersOwnRate) {
    struct Case { int rate; int steps; int accumulator; };
    const Case cases[] = {{0, 0, 0}, {60, 1, 80}, {100, 3, 0}};
    for (const Case& c : cases) {
        Canvas canvas(240, 268);
        canvas.buf.fillRect(0, 0, 240, 268, 0xFFFF);
        canvas.buf.fadeRate = c.rate;
        CharTest(&canvas.buf);
        uint16_t p = 0xFFFF;
        for (int i = 0; i < c.steps; ++i) p = FadeStep(p);
        EXPECT_EQ(canvas.buf.getPixel(239, 267), p) << "rate " << c.rate;
        EXPECT_EQ(canvas.buf.fadeAccumulator, c.accumulator) << "rate " << c.rate;
    }
}

TEST(CharTest, LeavesAloneWhatItCannotDrawOn) {
    CharTest(nullptr);

    BlitBuf none;
    none.fadeRate = 100;
    CharTest(&none);
    EXPECT_EQ(none.fadeAccumulator, 0);

    struct Case { int w, h; };
    for (const Case& c : {Case{239, 268}, Case{240, 150}, Case{100, 100}}) {
        Canvas small(c.w, c.h);
        small.buf.fadeRate = 100;
        CharTest(&small.buf);
        EXPECT_TRUE(small.Lit().empty()) << c.w << " x " << c.h;
        EXPECT_EQ(small.buf.fadeAccumulator, 0) << c.w << " x " << c.h;
    }
    Canvas enough(240, 151);
    CharTest(&enough.buf);
    EXPECT_FALSE(enough.Lit().empty());
}

}  // namespace
}  // namespace qx
