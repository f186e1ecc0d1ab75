// The character test: the banner and every glyph of both fonts on one picture.
#include "render/char_test.h"

#include "render/blit_buf.h"
#include "resources/images.h"

namespace qx {

namespace {

// On a 240-wide picture the large line wraps twice (rows 10, 24, 38) and
// the small one twice (rows 120, 131, 142, glyphs down to row 150). A
// narrower picture wraps more often and would write below these rows.
constexpr int kMinWidth = 240;
constexpr int kMinHeight = 151;

constexpr uint16_t kLargeColour = 0xF79F;  // near white
constexpr uint16_t kSmallColour = 0xF7FE;  // near white

constexpr char kHeading[] = "Char testing. ok?";
constexpr char kLargeLine[] =
    "./0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kSmallLine[] =
    "./0123456789 abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ backs\bpace";

}  // namespace

void CharTest(BlitBuf* buffer) {
    if (buffer == nullptr || buffer->pixels == nullptr) return;
    BlitBuf& b = *buffer;
    if (b.width < kMinWidth || b.height < kMinHeight) return;
    for (int i = 0; i < 3; ++i) b.fade();
    b.drawImage(ImagePixels(BannerImage), 0, 60, kBannerWidth, kBannerHeight);
    b.colour = kLargeColour;
    b.drawTextLarge(kHeading, 0, 0);
    b.rect(0, 10, 10, 10);
    b.drawTextLarge(kLargeLine, 0, 10);
    b.colour = kSmallColour;
    b.rect(0, 120, 10, 10);
    b.drawText(kSmallLine, 0, 120);
}

}  // namespace qx
