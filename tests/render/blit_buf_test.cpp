// Frame buffer: the fade step and its pacing, the clipped and skipped
// figures, the arrowheads and the image copy.
#include <gtest/gtest.h>

#include <vector>

#include "render/blit_buf.h"
#include "render/blit_canvas.h"

namespace qx {
namespace {

// Channel value of a packed pixel: 0 red (5 bits), 1 green (6), 2 blue (5).
int Channel(uint16_t p, int ch) {
    // Red needs no mask because the shift leaves only its five bits; green and blue must drop the
    // channels above them.
    return ch == 0 ? p >> 11 : ch == 1 ? (p >> 5) & 0x3F : p & 0x1F;
}

// The decay of one channel as a musician would describe it: lose an eighth,
// a bit more in the upper half, and at least one unless the low bits are 0.
int FadeChannel(int c, int bits) {
    // The upper half begins at 32 for six bits and at 16 for five, and the extra loss there is 8
    // or 4. Full red gives 31 - 3 - 4 - 1 = 23. A non-zero value loses at least one: multiples of
    // 8 through the eighth, the others through the last term. So the result neither sticks above 0
    // nor falls below it.
    const int upper = bits == 6 ? 32 : 16;
    return c - (c >> 3) - (c >= upper ? upper / 4 : 0) - ((c & 7) != 0 ? 1 : 0);
}

TEST(FadeStep, MatchesThePerChannelRuleForEveryPixel) {
    // Runs through all 65536 pixels, so a borrow or a shifted bit that crosses from one channel
    // into its neighbour shows up in some combination.
    for (int v = 0; v <= 0xFFFF; ++v) {
        const uint16_t p = static_cast<uint16_t>(v);
        const uint16_t q = FadeStep(p);
        for (int ch = 0; ch < 3; ++ch) {
            const int bits = ch == 1 ? 6 : 5;
            ASSERT_EQ(Channel(q, ch), FadeChannel(Channel(p, ch), bits))
                << std::hex << "pixel 0x" << v << " channel " << ch;
        }
    }
}

TEST(FadeStep, TellingValues) {
    struct Case { uint16_t in, out; };
    // White ends as 23, 47 and 23, which packs to 0xBDF7, the value the buffer tests below use as
    // the sign of exactly one step. The extra loss in the upper half makes 16 fall to 10 while 15
    // falls only to 13.
    const Case cases[] = {
        {0xFFFF, 0xBDF7}, {0x5FEB, 0x4DE9}, {0x0000, 0x0000},
        {31 << 11, 23 << 11}, {16 << 11, 10 << 11}, {15 << 11, 13 << 11},  // not monotonic
        {8, 7}, {1, 0}, {16, 10}, {15, 13},
        {63 << 5, 47 << 5}, {32 << 5, 20 << 5}, {31 << 5, 27 << 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FadeStep(c.in), c.out) << std::hex << "0x" << c.in;
    }
}

TEST(FadeStep, EveryPixelDiesWithinEighteenSteps) {
    int slowest = 0;
    for (int v = 1; v <= 0xFFFF; ++v) {
        uint16_t p = static_cast<uint16_t>(v);
        int steps = 0;
        // The cap of 100 keeps a pixel that never reached black from hanging the test.
        while (p != 0 && steps < 100) {
            const uint16_t q = FadeStep(p);
            // Each lit channel has to drop on every step. A channel that stalled would leave a
            // permanent trail on the screen.
            for (int ch = 0; ch < 3; ++ch) {
                if (Channel(p, ch) != 0) {
                    ASSERT_LT(Channel(q, ch), Channel(p, ch));
                }
            }
            p = q;
            ++steps;
        }
        if (steps > slowest) slowest = steps;
    }
    EXPECT_EQ(slowest, 18);

    struct Case { uint16_t start; int steps; };
    // White is not the slowest. Green 63 goes 47, 33, 20 and takes the extra loss three times,
    // while 60 goes 44, 30, 26 and takes it only twice, so it needs two steps more.
    const Case cases[] = {{0xFFFF, 16}, {60 << 5, 18}};
    for (const Case& c : cases) {
        uint16_t p = c.start;
        int steps = 0;
        // Needs no cap: a stalled channel would already have ended the test at the assertion
        // above.
        for (; p != 0; ++steps) p = FadeStep(p);
        EXPECT_EQ(steps, c.steps) << std::hex << "0x" << c.start;
    }
}

TEST(HalfBright, KeepsTheUpperHalfOfEachChannelRoundedUp) {
    for (int v = 0; v <= 0xFFFF; ++v) {
        const uint16_t h = HalfBright(static_cast<uint16_t>(v));
        for (int ch = 0; ch < 3; ++ch) {
            const int c = Channel(static_cast<uint16_t>(v), ch);
            // Rounding up keeps a channel of 1 at 1, so halving never turns a lit channel black.
            // White gives 16, 32 and 16, hence 0x8410.
            ASSERT_EQ(Channel(h, ch), c - (c >> 1)) << std::hex << "0x" << v;
        }
    }
    EXPECT_EQ(HalfBright(0xFFFF), 0x8410);
}

// Which calls of a fresh buffer apply a step, for a rate, over ten calls.
TEST(Fade, AccumulatorPacesTheSteps) {
    struct Case { int rate; std::vector<int> stepped; };
    // A step is due once the sum of the rates reaches 100, which is then taken off. At 60 the sums
    // run 60, 120 (step, 20 left), 80, 140 (step, 40 left), 100 (step, 0 left), and the pattern
    // repeats from call 6.
    const Case cases[] = {
        {0, {}},
        {100, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {60, {2, 4, 5, 7, 9, 10}},
        {50, {2, 4, 6, 8, 10}},
        {250, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // at most one step per call
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 3);
        canvas.buf.fadeRate = c.rate;
        std::vector<int> stepped;
        for (int call = 1; call <= 10; ++call) {
            // Repainting white before each call makes one step readable as 0xBDF7. Two steps in
            // one call would match neither expected value and fail.
            canvas.buf.fillRect(0, 0, 4, 3, 0xFFFF);
            canvas.buf.fade();
            if (canvas.buf.getPixel(3, 2) == 0xBDF7) {
                stepped.push_back(call);
            } else {
                EXPECT_EQ(canvas.buf.getPixel(3, 2), 0xFFFF);
            }
            if (c.rate == 60 && call == 5) {
                EXPECT_EQ(canvas.buf.fadeAccumulator, 0);
            }
        }
        EXPECT_EQ(stepped, c.stepped) << "rate " << c.rate;
    }
}

TEST(Fade, VisitsCountPixelsAndLeavesBlackAlone) {
    std::vector<uint16_t> store(12, 0xFFFF);
    store[5] = 0;
    BlitBuf b;
    // Nine pixels are in the picture but twelve in the store, so a loop that rounds its count up
    // to a whole group would change the last three.
    b.init(3, 3, store.data());  // the last three entries lie past the picture
    b.fadeRate = 100;
    b.fade();
    for (int i = 0; i < 9; ++i) EXPECT_EQ(store[i], i == 5 ? 0 : 0xBDF7) << i;
    for (int i = 9; i < 12; ++i) EXPECT_EQ(store[i], 0xFFFF) << i;
}

// Every pixel value next to every kind of neighbour: black, lit, mixed
// groups and a ragged tail, so a step that leaks between pixels shows.
TEST(Fade, WholeBufferStepsEveryValueAsTheSingleStep) {
    struct Case { int w, h; };
    // The pixel counts are 65536, 65535 and 21, which leave 0, 3 and 1 pixels over after groups of
    // four.
    for (const Case& c : {Case{256, 256}, Case{255, 257}, Case{7, 3}}) {
        std::vector<uint16_t> before(static_cast<size_t>(c.w) * c.h);
        for (size_t i = 0; i < before.size(); ++i) {
            // The odd multiplier scatters the values, so neighbours differ widely. Groups of four
            // then take turns: all values, values alternating with black, all black.
            const uint16_t v = static_cast<uint16_t>(i * 40503u);
            before[i] = (i / 4) % 3 == 0 ? v : (i / 4) % 3 == 1 ? (i % 2 ? v : 0) : 0;
        }
        // In the 7x3 picture the single left-over pixel, index 20, falls in a black group, so
        // without this line its tail would hold nothing to fade.
        before[before.size() - 1] = 0xFFFF;
        std::vector<uint16_t> after = before;
        BlitBuf b;
        b.init(c.w, c.h, after.data());
        b.fadeRate = 100;
        b.fade();
        for (size_t i = 0; i < before.size(); ++i) {
            ASSERT_EQ(after[i], FadeStep(before[i])) << c.w << "x" << c.h << " pixel " << i;
        }
    }
    // The mixed pattern blacks out many values, so this ramp makes sure that each of the 65536
    // goes through the whole-buffer path once.
    std::vector<uint16_t> all(65536);
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i);
    BlitBuf b;
    b.init(256, 256, all.data());
    b.fadeRate = 100;
    b.fade();
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i], FadeStep(static_cast<uint16_t>(i))) << i;
    }
}

TEST(Fade, RectFadesOnlyItsRectangleAndSharesTheAccumulator) {
    Canvas canvas(12, 5);
    BlitBuf& b = canvas.buf;
    b.fadeRate = 60;
    b.fillRect(0, 0, 12, 5, 0xFFFF);
    b.fade();                  // 60: no step
    // The rectangle starts on an odd column and is nine wide, so neither its start nor its length
    // fits groups of four. It steps only because the earlier fade left 60 in the shared
    // accumulator.
    b.fadeRect(1, 2, 9, 2);    // 120: step, 20 left
    EXPECT_EQ(b.fadeAccumulator, 20);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 1 && x <= 9 && y >= 2 && y <= 3;
            EXPECT_EQ(b.getPixel(x, y), inside ? 0xBDF7 : 0xFFFF) << x << "," << y;
        }
    }
}

TEST(Runs, NonPositiveLengthsDrawNothingAndRectsStayInTheirBox) {
    Canvas canvas(8, 8);
    BlitBuf& b = canvas.buf;
    b.hLine(2, 2, 0, 1);
    b.hLine(2, 2, -3, 1);
    b.vLine(2, 2, 0, 1);
    b.vLine(2, 2, -1, 1);
    EXPECT_TRUE(canvas.Lit().empty());

    b.rect(1, 2, 4, 3, 7);
    const std::set<Pixel> outline = {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {1, 3}, {4, 3},
                                     {1, 4}, {2, 4}, {3, 4}, {4, 4}};
    EXPECT_EQ(canvas.Lit(), outline);

    b.colour = 9;
    b.fillRect(0, 6, 8, 2);
    // The outline from above is still there, so columns 1 to 4 show both figures. The filled
    // rectangle ends exactly on the right and bottom edges.
    const std::vector<int> columns[] = {{6, 7}, {2, 3, 4, 6, 7}, {2, 4, 6, 7}, {2, 4, 6, 7},
                                        {2, 3, 4, 6, 7}, {6, 7}, {6, 7}, {6, 7}};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(canvas.Column(x), columns[x]) << "column " << x;
    EXPECT_EQ(b.getPixel(7, 7), 9);
}

TEST(Line, PlotsBresenhamPixelsInOrder) {
    struct Case { int x0, y0, x1, y1; std::set<Pixel> pixels; };
    // These pin the rounding as well as the shape. From 0,0 to 10,1 the row changes at x = 5, the
    // exact midpoint. From 2,0 to 0,3 row 2 takes column 0, although the true x there is about
    // 0.67.
    const Case cases[] = {
        {0, 0, 10, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 1}, {6, 1}, {7, 1},
                       {8, 1}, {9, 1}, {10, 1}}},
        {0, 0, 1, 10, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 5}, {1, 6}, {1, 7},
                       {1, 8}, {1, 9}, {1, 10}}},
        {3, 3, 3, 3, {{3, 3}}},
        {5, 2, 1, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {4, 4, 0, 0, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}},
        {2, 0, 0, 3, {{2, 0}, {1, 1}, {0, 2}, {0, 3}}},
    };
    for (const Case& c : cases) {
        Canvas canvas(12, 12);
        canvas.buf.line(c.x0, c.y0, c.x1, c.y1, 0x1234);
        EXPECT_EQ(canvas.Lit(), c.pixels) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
    }
}

TEST(Line, SkippedWholeUnlessBothEndsAreInside) {
    struct Case { int x0, y0, x1, y1; bool drawn; };
    // A line with one end outside is dropped whole, not shortened to its visible part. The last
    // valid end is width - 1, height - 1, here 9,7.
    const Case cases[] = {
        {0, 0, 10, 5, false},   // x1 == width
        {0, 0, 9, 5, true},
        {0, 0, 9, 8, false},    // y1 == height
        {0, 0, 9, 7, true},
        {-1, 0, 5, 5, false}, {5, 5, 5, -1, false},
        {10, 3, 2, 3, false}, {2, 8, 2, 0, false},
        {9, 7, 0, 0, true},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 8);
        canvas.buf.colour = 3;
        canvas.buf.line(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(!canvas.Lit().empty(), c.drawn)
            << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
    }
}

TEST(Ring, DrawnOnlyWhenItFitsWithARowToSpareAtTheTop) {
    struct Case { int cx, cy, r; bool drawn; };
    // With radius 8 a centre at x = 8 touches column 0 and one at 31 touches column 39, both
    // allowed. Vertically the centre must exceed the radius, so y = 8 is refused and y = 9 starts
    // at row 1.
    const Case cases[] = {
        {7, 20, 8, false}, {8, 20, 8, true},      // left edge
        {31, 20, 8, true}, {32, 20, 8, false},    // right edge of a 40-wide buffer
        {20, 8, 8, false}, {20, 9, 8, true},      // top: row 0 stays free
        {20, 21, 8, true}, {20, 22, 8, false},    // bottom of a 30-high buffer
        {20, 20, -1, false}, {0, 1, 0, true},     // radius 0: the centre pixel
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 30);
        canvas.buf.ring(c.cx, c.cy, 0, c.r, 5);
        EXPECT_EQ(!canvas.Lit().empty(), c.drawn) << c.cx << "," << c.cy << " r" << c.r;
    }
    Canvas canvas(40, 30);
    canvas.buf.ring(8, 20, 0, 8, 5);
    // At the leftmost column dx is -8, so two rows off the centre gives 64 + 4 = 68, within the
    // limit of 8 * 8 + 8 = 72, and three rows gives 73, outside it.
    EXPECT_EQ(canvas.Column(0), std::vector<int>({18, 19, 20, 21, 22}));
}

TEST(Ring, InclusionFollowsTheIntegerDistanceRule) {
    Canvas canvas(40, 40);
    canvas.buf.colour = 0x0F9F;
    canvas.buf.ring(20, 20, 12, 14);
    // On the axes the band covers distances 12..14: three pixels wide.
    for (int d = 0; d <= 19; ++d) {
        // The squared distance must lie between 12 * 12 - 12 = 132 and 14 * 14 + 14 = 210. On an
        // axis 11 gives 121 and 15 gives 225, both outside.
        const bool in = d >= 12 && d <= 14;
        EXPECT_EQ(canvas.buf.getPixel(20 + d, 20) != 0, in) << "right " << d;
        EXPECT_EQ(canvas.buf.getPixel(20 - d, 20) != 0, in) << "left " << d;
        EXPECT_EQ(canvas.buf.getPixel(20, 20 + d) != 0, in) << "down " << d;
        EXPECT_EQ(canvas.buf.getPixel(20, 20 - d) != 0, in) << "up " << d;
    }
    // Diagonal: d = 2 * 8 * 8 = 128 < 132 out; 2 * 81 = 162 in; 2 * 100 = 200 in; 242 out.
    EXPECT_EQ(canvas.buf.getPixel(28, 28), 0);
    EXPECT_NE(canvas.buf.getPixel(29, 11), 0);
    EXPECT_NE(canvas.buf.getPixel(10, 30), 0);
    EXPECT_EQ(canvas.buf.getPixel(31, 31), 0);

    // Inner radii 0 and 1 both put the lower limit at 0, since 1 * 1 - 1 = 0, so either one gives
    // a filled disc without a hole in the centre.
    for (int inner : {0, 1}) {
        Canvas disc(20, 20);
        disc.buf.ring(10, 10, inner, 3, 1);
        EXPECT_NE(disc.buf.getPixel(10, 10), 0) << "inner " << inner;
        EXPECT_EQ(disc.Lit().size(), 37u) << "inner " << inner;  // every d <= 12
    }
}

// Rows of each column of triangle(x, y, n) as (first, count).
TEST(Triangle, ColumnsShrinkTowardsTheTip) {
    struct Col { int dx, top, rows; };
    struct Case { int n; std::vector<Col> cols; };
    // Size n gives 2n - 1 columns centred on x. The base has 4n - 3 rows and each column towards
    // the tip has two fewer: for 3 that is 9, 7, 5, 3, 1. A negative n puts the tip on the left.
    const Case cases[] = {
        {3, {{-2, -4, 9}, {-1, -3, 7}, {0, -2, 5}, {1, -1, 3}, {2, 0, 1}}},
        {-3, {{2, -4, 9}, {1, -3, 7}, {0, -2, 5}, {-1, -1, 3}, {-2, 0, 1}}},
        {1, {{0, 0, 1}}},
        {-1, {{0, 0, 1}}},
        {2, {{-1, -2, 5}, {0, -1, 3}, {1, 0, 1}}},
    };
    const int x = 10, y = 10;
    for (const Case& c : cases) {
        Canvas canvas(21, 21);
        canvas.buf.triangle(x, y, c.n, 0xCB00);
        size_t total = 0;
        for (const Col& col : c.cols) {
            std::vector<int> expected;
            for (int r = 0; r < col.rows; ++r) expected.push_back(y + col.top + r);
            EXPECT_EQ(canvas.Column(x + col.dx), expected) << "n " << c.n << " dx " << col.dx;
            total += col.rows;
        }
        // The total shows that no column outside the listed ones was touched.
        EXPECT_EQ(canvas.Lit().size(), total) << "n " << c.n;
    }
    Canvas empty(5, 5);
    empty.buf.triangle(2, 2, 0, 1);
    EXPECT_TRUE(empty.Lit().empty());
}

TEST(TriangleOutline, OutlinesTheFilledArrowheadAndMirrors) {
    const int x = 15, y = 15;
    for (int s : {2, 3, 5}) {
        Canvas filled(31, 31), outline(31, 31), mirrored(31, 31);
        filled.buf.triangle(x, y, s, 1);
        outline.buf.triangleOutline(x, y, s, 1);
        mirrored.buf.colour = 1;
        mirrored.buf.triangleOutline(x, y, -s);
        const std::set<Pixel> inside = filled.Lit();
        const std::set<Pixel> edge = outline.Lit();
        for (const Pixel& p : edge) EXPECT_TRUE(inside.count(p)) << "s " << s;
        EXPECT_TRUE(edge.count({x + s - 1, y})) << "tip, s " << s;
        // The base is a vertical side, so the outline has to fill that column completely, just as
        // the solid figure does.
        EXPECT_EQ(outline.Column(x - (s - 1)), filled.Column(x - (s - 1))) << "base, s " << s;
        std::set<Pixel> flipped;
        // Reflects about column x, the middle of the arrowhead, so the tip at x + s - 1 moves to x
        // - (s - 1).
        for (const Pixel& p : edge) flipped.insert({2 * x - p.first, p.second});
        EXPECT_EQ(mirrored.Lit(), flipped) << "s " << s;
    }
    // A side that leaves the buffer is skipped; the others are still drawn.
    Canvas edge(20, 20);
    edge.buf.triangleOutline(5, 2, 3, 1);  // base runs from row -2 to 6
    EXPECT_FALSE(edge.Lit().empty());
    // Row 0 of the base is inside the buffer, so it would be lit if the base were clipped instead
    // of skipped.
    EXPECT_EQ(edge.buf.getPixel(3, 0), 0);
}

std::vector<uint8_t> Gradient(int w, int h) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    // Bytes differ between channels, pixels and rows, so a swapped channel or a wrong row offset
    // changes the result.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7 + i / 3);
    return rgb;
}

uint16_t To565(const uint8_t* p) {
    // Drops the low bits without rounding: 0x07 becomes 0 and 0x08 becomes 1 in a five-bit
    // channel.
    return static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
}

TEST(DrawImage, ConvertsEachPixelToRgb565) {
    struct Case { uint8_t r, g, b; uint16_t expected; };
    const Case cases[] = {
        {0xFE, 0xFE, 0x4F, 0xFFE9}, {0xFF, 0xFF, 0xFF, 0xFFFF}, {0x07, 0x03, 0x07, 0x0000},
        {0x08, 0x04, 0x08, 0x0821}, {0xCE, 0x63, 0x00, 0xCB00},
    };
    Canvas canvas(8, 1);
    // The non-black ground proves that the third case, which converts to 0, is written as black
    // and not treated as transparent.
    canvas.buf.fillRect(0, 0, 8, 1, 0x5555);
    uint8_t rgb[5 * 3];
    for (int i = 0; i < 5; ++i) {
        rgb[3 * i] = cases[i].r;
        rgb[3 * i + 1] = cases[i].g;
        rgb[3 * i + 2] = cases[i].b;
    }
    canvas.buf.drawImage(rgb, 1, 0, 5, 1);
    EXPECT_EQ(canvas.buf.getPixel(0, 0), 0x5555);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(canvas.buf.getPixel(1 + i, 0), cases[i].expected) << i;
    EXPECT_EQ(canvas.buf.getPixel(6, 0), 0x5555);
}

TEST(DrawImage, ClipsAtTheRightAndBottomKeepingTheRowStride) {
    const int w = 229, h = 47;
    const std::vector<uint8_t> rgb = Gradient(w, h);
    Canvas canvas(240, 80);
    canvas.buf.fillRect(0, 0, 240, 80, 0x1111);
    // Nine source columns, 27 bytes, are cut from each row. The reader must still advance the full
    // 687 bytes per row, or every row after the first would shift.
    canvas.buf.drawImage(rgb.data(), 20, 60, w, h);  // 220 columns, 20 rows fit
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 240; ++x) {
            const bool inside = x >= 20 && y >= 60;
            const uint16_t expected =
                inside ? To565(&rgb[(y - 60) * 687 + (x - 20) * 3]) : uint16_t{0x1111};
            ASSERT_EQ(canvas.buf.getPixel(x, y), expected) << x << "," << y;
        }
    }
}

TEST(DrawImage, NothingOrOnlyTheVisiblePartOffTheBuffer) {
    const std::vector<uint8_t> rgb = Gradient(6, 4);
    struct Case { int x, y; size_t lit; };
    // The image is 6x4 on a 10x8 buffer: at x = -2 four columns of four rows stay visible, at y =
    // -3 one row of six, and at 7,6 three columns of two rows.
    const Case cases[] = {
        {10, 0, 0}, {0, 8, 0}, {12, 3, 0},
        {-2, 0, 16}, {0, -3, 6}, {-6, 0, 0}, {7, 6, 6},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 8);
        canvas.buf.fillRect(0, 0, 10, 8, 0);
        // White converts to a non-zero pixel everywhere, so the lit count equals the number of
        // pixels drawn.
        std::vector<uint8_t> white(rgb.size(), 0xFF);
        canvas.buf.drawImage(white.data(), c.x, c.y, 6, 4);
        EXPECT_EQ(canvas.Lit().size(), c.lit) << c.x << "," << c.y;
    }
    Canvas canvas(10, 8);
    canvas.buf.drawImage(rgb.data(), -2, -1, 6, 4);
    // Clipping on the left and top must skip source pixels too. Buffer pixel 0,0 shows source
    // column 2 of row 1, and 3,2 shows the image's last pixel; rows are 18 bytes long.
    EXPECT_EQ(canvas.buf.getPixel(0, 0), To565(&rgb[1 * 18 + 2 * 3]));
    EXPECT_EQ(canvas.buf.getPixel(3, 2), To565(&rgb[3 * 18 + 5 * 3]));
    EXPECT_EQ(canvas.buf.getPixel(4, 0), 0);
}

}  // namespace
}  // namespace qx
