// What the presenter needs from the windowing system: screen copies and text.
#pragma once

#include <cstdint>

namespace qx {

// The two faces the presenter draws with: the default face of a fresh drawing
// context (the readouts' numbers, the blit test) and the bold display face
// (the readouts' note names).
enum class TextFont { kDefault, kDisplay };

// How one line of text is drawn. Colours are RGB565. With an opaque
// background the text's cell (its advance width by the font's line height)
// is filled with `background` first; otherwise only the glyphs are blended.
struct TextStyle {
    TextFont font = TextFont::kDefault;
    uint16_t colour = 0x0000;
    uint16_t background = 0xFFFF;
    bool opaque = true;
    bool alignRight = false;
};

// A view of the presenter's surface: RGB565 pixels, rows top first, no gaps
// between rows.
struct SurfaceView {
    uint16_t* pixels;
    int width;
    int height;
};

// Implemented by the platform layer; a test may bring its own. The presenter
// calls these only while it holds a surface, on the user-interface thread.
class DisplayHost {
public:
    virtual ~DisplayHost() = default;

    // Called by Display::Init when the surface is created and by
    // Display::Release when it goes: fonts are opened here, once, and closed
    // again. A host that cannot open them still returns; text then draws
    // nothing.
    virtual void Open() = 0;
    virtual void Close() = 0;

    // Copies the rectangle (x, y, w, h) of the surface to the same place on
    // the window. The rectangle is passed as the caller asked for it, not
    // clipped: the host clips it to the surface and to its window.
    virtual void ShowRect(const SurfaceView& surface, int x, int y, int w, int h) = 0;

    // Draws `length` bytes of 8-bit (Latin-1) text into the surface as one
    // line whose cell stands on row `bottom` - 1 (the line's lowest row), its
    // left edge at `left`, or its right edge at `right` when style.alignRight.
    // Not clipped to any box: the host clips only to the surface.
    virtual void DrawText(const SurfaceView& surface, const char* text, int length,
                          int left, int right, int bottom, const TextStyle& style) = 0;
};

}  // namespace qx
