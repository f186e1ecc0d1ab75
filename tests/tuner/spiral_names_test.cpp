// The spiral's letters in every name style are the picture's own letters:
// German names draw the English picture pixel for pixel but for the H, and
// every other style's letters are made of the same full and soft-edge
// oranges in about the same proportion, with nothing of a replaced letter
// left round them.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "render/spiral_geometry.h"
#include "render/spiral_letters.h"
#include "resources/bitmaps.h"
#include "resources/command_table.h"
#include "tuner/view_fixture.h"
#include "tuning/note_names.h"

namespace qx {
namespace {

TuningChoice Names(NameStyle names, int transpose = 0) {
    TuningChoice c;
    c.names = names;
    c.transpose = transpose;
    return c;
}

class SpiralNames : public ViewTest {
protected:
    // The picture's letter boxes, grown by a name's reach either side
    // (names grow away from the spiral, left or right of the box).
    std::vector<SpiralBox> Zones() const {
        const int cx = view.spiral.cx, cy = view.spiral.cy;
        std::vector<SpiralBox> boxes = {SpiralOuterCBox(cx, cy, 6), SpiralInnerCBox(cx, cy, 6)};
        for (const int s : {26, 28, 29, 31, 35}) boxes.push_back(SpiralLetterBox(cx, cy, s, 6));
        boxes.push_back(SpiralLetterBox(cx, cy, 33, 7));
        return boxes;
    }
    bool InZone(const SpiralBox& b, int x, int y, int reach) const {
        return x >= b.left - reach && x < b.left + b.width + reach && y >= b.top - 1 && y <= b.top + b.height;
    }
    std::vector<uint16_t> Overlay() const { return overlay.store; }

    // The letters' pixels of `picture`: lit in a zone, and not lit where the
    // picture's letters are all cleared (so the line and ticks are left out).
    std::vector<uint16_t> LetterPixels(const std::vector<uint16_t>& picture, const std::vector<uint16_t>& bare) const {
        std::vector<uint16_t> out;
        for (int y = 0; y < kPictureHeight; ++y) {
            for (int x = 0; x < kPictureWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * kPictureWidth + x;
                // The Cs' names end left of their octave digits (small font,
                // not letters), which stand from the centre line.
                const std::vector<SpiralBox> zones = Zones();
                bool zone = false;
                for (size_t z = 0; z < zones.size(); ++z) {
                    zone = zone || (InZone(zones[z], x, y, 24) && (z >= 2 || x < view.spiral.cx - 1));
                }
                if (zone && picture[i] != 0 && bare[i] == 0) out.push_back(picture[i]);
            }
        }
        return out;
    }
};

TEST_F(SpiralNames, GermanNamesAreThePicturesLettersButForTheH) {
    Start(440.0f, commands::kGeneral);
    const std::vector<uint16_t> english = Overlay();
    view.ApplyTuning(Names(NameStyle::German));
    const std::vector<uint16_t> german = Overlay();
    const SpiralBox h = SpiralLetterBox(view.spiral.cx, view.spiral.cy, 35, 6);
    int differ = 0, outside = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kPictureWidth + x;
            if (english[i] == german[i]) continue;
            ++differ;
            outside += !InZone(h, x, y, 1);
        }
    }
    EXPECT_GT(differ, 5) << "the B is an H";
    EXPECT_EQ(outside, 0) << "every other letter, soft edges included, as the picture draws it";
}

TEST_F(SpiralNames, EveryStyleUsesThePicturesOrangesAndEdges) {
    const BitmapResource* spiral = FindBitmap(kSpiralBitmap);
    ASSERT_NE(spiral, nullptr);
    std::set<uint16_t> palette;
    for (int i = 1; i <= 9; ++i) palette.insert(BitmapPalette565(*spiral, i));
    const uint16_t full = BitmapPalette565(*spiral, 1);

    Start(440.0f, commands::kGeneral);
    const std::vector<uint16_t> english = Overlay();
    for (const SpiralBox& b : Zones()) ClearSpiralLetter(overlay.buf, b.left, b.top, b.width);
    const std::vector<uint16_t> bare = Overlay();
    // The share of soft-edge pixels among a name's pixels.
    auto edgeShare = [&](const std::vector<uint16_t>& pixels) {
        int edge = 0;
        for (const uint16_t p : pixels) edge += p != full;
        return pixels.empty() ? 0.0 : static_cast<double>(edge) / pixels.size();
    };
    const std::vector<uint16_t> own = LetterPixels(english, bare);
    ASSERT_GT(own.size(), 100u);
    const double ownShare = edgeShare(own);

    const struct {
        NameStyle names;
        int transpose;
    } cases[] = {{NameStyle::English, -2}, {NameStyle::Flats, -9}, {NameStyle::German, -2},
                 {NameStyle::Solfege, 0},  {NameStyle::Flats, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.names) * 100 + c.transpose);
        view.ApplyTuning(Names(c.names, c.transpose));
        const std::vector<uint16_t> letters = LetterPixels(Overlay(), bare);
        ASSERT_GT(letters.size(), own.size() / 2);
        int foreign = 0;
        for (const uint16_t p : letters) foreign += palette.count(p) == 0;
        EXPECT_EQ(foreign, 0) << "only the picture's oranges: no shadow, no other colour";
        EXPECT_NEAR(edgeShare(letters), ownShare, 0.12) << "soft edges as the picture's letters have them";
    }
}

// Every name of every style can be set: each character has its letter.
TEST(SpiralLetters, EveryNameHasItsLetters) {
    for (int s = 0; s < kNameStyleCount; ++s) {
        for (int pc = 0; pc < 12; ++pc) {
            const char* name = PitchClassName(static_cast<NameStyle>(s), pc);
            EXPECT_GT(SpiralTextWidth(name), 0) << name;
        }
    }
    EXPECT_EQ(SpiralTextWidth("C"), 6);
    EXPECT_EQ(SpiralTextWidth("Cis"), 6 + 1 + 1 + 1 + 5);
    EXPECT_EQ(SpiralTextWidth("C?"), -1);
}

}  // namespace
}  // namespace qx
