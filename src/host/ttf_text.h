// Text on the RGB565 surface with real fonts: SDL2_ttf glyphs found by fontconfig.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/status.h"
#include "render/display_host.h"

namespace qx {

// Two faces: the display face, a bold condensed sans whose line is at most
// 20 pixels, and the default face, a regular sans whose line is at most 12
// pixels. Open() asks fontconfig for each, renders every printable Latin-1
// glyph once with SDL2_ttf (blended, so edges are anti-aliased) and keeps
// the coverage masks; the font files are closed again. Draw() then only
// blends cached masks: no font call and no allocation per text, so the
// readouts can be redrawn every analysed frame.
//
// Cost: Open() a few milliseconds; Draw() about one multiply-add per channel
// of every covered pixel. A face that cannot be found draws nothing, and
// Open() says why; it writes nothing. Not thread-safe.
class TtfText {
public:
    static constexpr int kDisplayLineHeight = 20;
    static constexpr int kDefaultLineHeight = 12;

    TtfText() = default;
    ~TtfText() { Close(); }
    TtfText(const TtfText&) = delete;
    TtfText& operator=(const TtfText&) = delete;

    // Ok when both faces are ready; otherwise why not, in one line (ENOENT
    // for a face fontconfig does not find, kErrNoGraphics when SDL_ttf does
    // not start). Opening twice keeps the first faces and tries again for
    // the missing ones.
    Status Open();
    void Close();
    bool IsOpen(TextFont font) const { return Get(font).lineHeight > 0; }

    // One line of Latin-1 text whose cell's lowest row is bottom - 1 and
    // whose left edge is `left` (or right edge `right` when style.alignRight).
    // Clipped to the surface only. Bytes without a printable glyph (controls)
    // draw nothing and take no room.
    void Draw(const SurfaceView& surface, const char* text, int length, int left, int right,
              int bottom, const TextStyle& style) const;

    // The advance width of the text and the line height of the face; 0 when
    // the face is not open.
    int Width(TextFont font, const char* text, int length) const;

    // The same for UTF-8 text (names the system gives, such as capture
    // devices). Characters up to U+00FF use the Latin-1 glyphs; others use
    // glyphs cached by AddGlyphs, and are drawn as '?' until then. A byte
    // that does not start a valid sequence is taken as Latin-1.
    void DrawUtf8(const SurfaceView& surface, const char* text, int length, int left, int right,
                  int bottom, const TextStyle& style) const;
    int WidthUtf8(TextFont font, const char* text, int length) const;
    // Caches the glyphs beyond Latin-1 that the UTF-8 text needs, opening
    // the face's font file again; a character the font lacks stays '?'.
    // Allocates: for texts that change rarely (menu labels), not per frame.
    void AddGlyphs(TextFont font, const char* text, int length) const;
    int LineHeight(TextFont font) const { return Get(font).lineHeight; }
    int PointSize(TextFont font) const { return Get(font).points; }
    // The font file a face was built from, empty when not open.
    const std::string& Path(TextFont font) const { return Get(font).path; }

private:
    struct Glyph {
        size_t offset = 0;  // first coverage byte in Face::coverage
        int width = 0;      // mask columns; the mask has lineHeight rows
        int left = 0;       // mask column 0 relative to the pen (<= 0 for overhangs)
        int advance = 0;    // pen step; 0 for bytes without a glyph
    };
    struct Face {
        int lineHeight = 0;
        int points = 0;
        std::string path;
        std::array<Glyph, 256> glyphs{};
        std::vector<uint8_t> coverage;  // 0 = none, 255 = full
        // Glyphs beyond Latin-1, by code point (a cache AddGlyphs fills).
        std::unordered_map<uint32_t, Glyph> extra;
    };

    const Face& Get(TextFont font) const { return font == TextFont::kDisplay ? display_ : default_; }
    static bool Build(Face* face, const char* const* patterns, int maxLineHeight);
    static bool CacheGlyph(Face* face, void* font, uint32_t codePoint, Glyph* glyph);
    const Glyph& GlyphOf(const Face& face, uint32_t codePoint) const;
    const Glyph& NextGlyph(const Face& face, const char* text, int length, int* i, bool utf8) const;
    // One line of text, Latin-1 or UTF-8: its width, then its cell and glyphs.
    int Advance(TextFont font, const char* text, int length, bool utf8) const;
    void Lay(const SurfaceView& surface, const char* text, int length, int left, int right, int bottom,
             const TextStyle& style, bool utf8) const;
    void DrawGlyph(const SurfaceView& surface, const Face& face, const Glyph& glyph, int pen, int top,
                   const TextStyle& style) const;

    // Mutable for AddGlyphs: a cache of glyph masks, invisible to callers.
    mutable Face display_;
    mutable Face default_;
};

}  // namespace qx
