// Note names set in the spiral picture's own letters, for names the picture does not carry.
#pragma once

namespace qx {

struct BlitBuf;

// The spiral picture names C D E F G A B with anti-aliased stroke letters;
// other names (transposed, flats, German, solfege) are set here in the same
// letters, from the glyph strip drawn by the picture's generator with the
// same strokes and palette (bitmap 115), so they look exactly alike: "B"
// drawn here is pixel for pixel the picture's "B".
//
// Letters stand one column apart; where two letters' soft edges meet, the
// stronger one is kept. Cost: a table lookup and up to 11 x 40 pixels per
// name. Nothing is allocated.

// Columns the text's letters ink, the soft edge not counted (it reaches one
// pixel further each side); -1 when a character has no letter (the note
// names have none such).
int SpiralTextWidth(const char* text);

// Draws the text into `layer` with its first letter's inked columns from
// `left` and its 9 rows from `top`, over what is there; pixels the letters
// do not touch keep their value. Clipped to the layer. A character without
// a letter is skipped.
void DrawSpiralText(BlitBuf& layer, const char* text, int left, int top);

// Clears (to 0, the overlay's transparent value) a letter's box of `width`
// columns by 9 rows at (left, top) together with the one-pixel soft edge
// round it, so none of a replaced letter stays behind.
void ClearSpiralLetter(BlitBuf& layer, int left, int top, int width);

}  // namespace qx
