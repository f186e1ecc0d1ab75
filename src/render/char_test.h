// The character test: the banner and every glyph of both fonts on one picture.
#pragma once

namespace qx {

struct BlitBuf;

// Fades the buffer three times at its own rate, draws the banner at (0, 60),
// then the large font from (0, 0) and the small font from (0, 120), each
// text beside a 10 x 10 frame, in near-white with half-bright shadows.
// Leaves `colour` at the small font's colour. Does nothing without a buffer,
// without pixels, or when the picture is smaller than the 240 x 151 the
// texts need. Cost: a few thousand pixel writes plus the three fades.
void CharTest(BlitBuf* buffer);

}  // namespace qx
