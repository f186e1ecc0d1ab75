// Glyph masks from SDL2_ttf, faces from fontconfig, blending onto RGB565.
#include "host/ttf_text.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>

#include "resources/rgb565.h"

namespace qx {
namespace {

// Asked in this order; the last ones name the face Debian always has.
const char* const kDisplayPatterns[] = {"sans:bold:condensed", "DejaVu Sans:bold", nullptr};
const char* const kDefaultPatterns[] = {"sans", "DejaVu Sans", nullptr};

bool Printable(int byte) { return (byte >= 0x20 && byte <= 0x7E) || byte >= 0xA0; }

// The code point at text[*i] (advancing *i past it). A byte that does not
// start a well-formed, shortest-form sequence is taken as one Latin-1
// character, so text in a legacy encoding still shows.
uint32_t NextCodePoint(const char* text, int length, int* i) {
    const auto byte = [&](int k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(*i);
    int extra = lead >= 0xF0 && lead <= 0xF4 ? 3 : lead >= 0xE0 ? (lead <= 0xEF ? 2 : 0) : lead >= 0xC2 ? 1 : 0;
    if (extra == 0 || *i + extra >= length) {
        ++*i;
        return lead;
    }
    uint32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const uint8_t c = byte(*i + k);
        if ((c & 0xC0) != 0x80) {
            ++*i;
            return lead;
        }
        cp = cp << 6 | (c & 0x3F);
    }
    const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*i;
        return lead;
    }
    *i += extra + 1;
    return cp;
}

std::string MatchFile(const char* pattern) {
    std::string path;
    FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
    if (wanted == nullptr) return path;
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, wanted, &result);
    FcChar8* file = nullptr;
    if (found != nullptr && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
    }
    if (found != nullptr) FcPatternDestroy(found);
    FcPatternDestroy(wanted);
    return path;
}

// The largest point size whose line fits maxLineHeight pixels; 0 if none.
int FitSize(TTF_Font* font, int maxLineHeight) {
    for (int points = 3 * maxLineHeight; points >= 4; --points) {
        if (TTF_SetFontSize(font, points) == 0 && TTF_FontHeight(font) <= maxLineHeight) return points;
    }
    return 0;
}

// RGB565 channels widened to 8 bits the way a 24-bit colour reference is
// built from them, and narrowed back by keeping the top bits.
struct Rgb {
    int r, g, b;
};
Rgb Widen(uint16_t c) { return Rgb{(c >> 8) & 0xF8, (c >> 3) & 0xFC, (c & 0x1F) << 3}; }
uint16_t Narrow(const Rgb& c) {
    return PackRgb565(static_cast<unsigned>(c.r), static_cast<unsigned>(c.g),
                      static_cast<unsigned>(c.b));
}
// d + (s - d) * a / 255, rounded half away from zero.
int Mix(int d, int s, int a) {
    const int t = (s - d) * a;
    return d + (t >= 0 ? t + 127 : t - 127) / 255;
}

// Opaque text first fills its cell: the advance width by the line height.
void FillCell(const SurfaceView& surface, int pen, int top, int width, int bottom, uint16_t colour) {
    const int x0 = std::max(pen, 0), x1 = std::min(pen + width, surface.width);
    const int y0 = std::max(top, 0), y1 = std::min(bottom, surface.height);
    for (int y = y0; y < y1; ++y) {
        std::fill(surface.pixels + static_cast<size_t>(y) * surface.width + x0,
                  surface.pixels + static_cast<size_t>(y) * surface.width + std::max(x0, x1), colour);
    }
}

}  // namespace

// Renders one glyph (its advance and left already set) into the face's
// coverage; false when SDL_ttf cannot, leaving an empty mask.
bool TtfText::CacheGlyph(Face* face, void* ttf, uint32_t codePoint, Glyph* glyph) {
    auto* font = static_cast<TTF_Font*>(ttf);
    const int lineHeight = face->lineHeight;
    glyph->offset = face->coverage.size();
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (argb == nullptr) return false;
    glyph->width = argb->w;
    face->coverage.resize(glyph->offset + static_cast<size_t>(argb->w) * lineHeight, 0);
    for (int y = 0; y < std::min(argb->h, lineHeight); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            static_cast<size_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            face->coverage[glyph->offset + static_cast<size_t>(y) * argb->w + x] = static_cast<uint8_t>(row[x] >> 24);
        }
    }
    SDL_FreeSurface(argb);
    return true;
}

bool TtfText::Build(Face* face, const char* const* patterns, int maxLineHeight) {
    for (; *patterns != nullptr; ++patterns) {
        const std::string path = MatchFile(*patterns);
        if (path.empty()) continue;
        TTF_Font* font = TTF_OpenFont(path.c_str(), maxLineHeight);
        if (font == nullptr) continue;
        const int points = FitSize(font, maxLineHeight);
        if (points == 0) {
            TTF_CloseFont(font);
            continue;
        }
        // Glyphs are cached one by one, so pairs are never kerned; the pen
        // steps by whole advances as with a plain bitmap font.
        TTF_SetFontKerning(font, 0);
        const int lineHeight = TTF_FontHeight(font);
        face->coverage.clear();
        for (int byte = 0; byte < 256; ++byte) {
            Glyph& glyph = face->glyphs[byte];
            glyph = Glyph{};
            int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
            if (!Printable(byte) ||
                TTF_GlyphMetrics32(font, static_cast<Uint32>(byte), &minx, &maxx, &miny, &maxy,
                                   &advance) != 0) {
                continue;
            }
            glyph.advance = advance;
            glyph.left = std::min(minx, 0);  // the mask starts at the ink's overhang
            face->lineHeight = lineHeight;
            CacheGlyph(face, font, static_cast<uint32_t>(byte), &glyph);
        }
        TTF_CloseFont(font);
        face->lineHeight = lineHeight;
        face->points = points;
        face->path = path;
        return true;
    }
    return false;
}

Status TtfText::Open() {
    if (IsOpen(TextFont::kDisplay) && IsOpen(TextFont::kDefault)) return Status();
    if (TTF_Init() != 0) {
        return Status(kErrNoGraphics,
                      std::string("cannot start SDL_ttf (") + TTF_GetError() + "); texts will not be drawn");
    }
    if (!IsOpen(TextFont::kDisplay)) Build(&display_, kDisplayPatterns, kDisplayLineHeight);
    if (!IsOpen(TextFont::kDefault)) Build(&default_, kDefaultPatterns, kDefaultLineHeight);
    TTF_Quit();
    if (IsOpen(TextFont::kDisplay) && IsOpen(TextFont::kDefault)) return Status();
    const char* missing = IsOpen(TextFont::kDisplay) ? "regular sans" :
                          IsOpen(TextFont::kDefault) ? "bold sans" : "sans";
    return Status(ENOENT, std::string("no usable ") + missing +
                              " font found through fontconfig; those texts will not be drawn");
}

void TtfText::Close() {
    display_ = Face{};
    default_ = Face{};
}

const TtfText::Glyph& TtfText::GlyphOf(const Face& face, uint32_t codePoint) const {
    if (codePoint < 256) return face.glyphs[codePoint];
    const auto found = face.extra.find(codePoint);
    return found != face.extra.end() ? found->second : face.glyphs['?'];
}

// The glyph of the character at text[*i], taking it as one Latin-1 byte or
// as a UTF-8 sequence; *i moves past it.
const TtfText::Glyph& TtfText::NextGlyph(const Face& face, const char* text, int length, int* i,
                                         bool utf8) const {
    if (utf8) return GlyphOf(face, NextCodePoint(text, length, i));
    return face.glyphs[static_cast<uint8_t>(text[(*i)++])];
}

int TtfText::Advance(TextFont font, const char* text, int length, bool utf8) const {
    const Face& face = Get(font);
    int width = 0;
    for (int i = 0; i < length;) width += NextGlyph(face, text, length, &i, utf8).advance;
    return width;
}

void TtfText::Lay(const SurfaceView& surface, const char* text, int length, int left, int right,
                  int bottom, const TextStyle& style, bool utf8) const {
    const Face& face = Get(style.font);
    if (face.lineHeight == 0 || surface.pixels == nullptr || text == nullptr) return;
    const int width = Advance(style.font, text, length, utf8);
    const int top = bottom - face.lineHeight;
    int pen = style.alignRight ? right - width : left;

    if (style.opaque) FillCell(surface, pen, top, width, bottom, style.background);

    for (int i = 0; i < length;) {
        const Glyph& glyph = NextGlyph(face, text, length, &i, utf8);
        DrawGlyph(surface, face, glyph, pen, top, style);
        pen += glyph.advance;
    }
}

int TtfText::Width(TextFont font, const char* text, int length) const {
    return Advance(font, text, length, false);
}

void TtfText::Draw(const SurfaceView& surface, const char* text, int length, int left, int right,
                   int bottom, const TextStyle& style) const {
    Lay(surface, text, length, left, right, bottom, style, false);
}

int TtfText::WidthUtf8(TextFont font, const char* text, int length) const {
    return Advance(font, text, length, true);
}

void TtfText::DrawUtf8(const SurfaceView& surface, const char* text, int length, int left, int right,
                       int bottom, const TextStyle& style) const {
    Lay(surface, text, length, left, right, bottom, style, true);
}

void TtfText::AddGlyphs(TextFont which, const char* text, int length) const {
    Face& face = which == TextFont::kDisplay ? display_ : default_;  // mutable: a cache
    if (face.lineHeight == 0 || text == nullptr) return;
    TTF_Font* font = nullptr;
    bool started = false;
    for (int i = 0; i < length;) {
        const uint32_t cp = NextCodePoint(text, length, &i);
        if (cp < 256 || face.extra.count(cp) != 0) continue;
        if (font == nullptr) {
            if (started || TTF_Init() != 0) break;
            started = true;
            font = TTF_OpenFont(face.path.c_str(), face.points);
            if (font == nullptr) break;
            TTF_SetFontKerning(font, 0);
        }
        Glyph glyph;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphIsProvided32(font, cp) == 0 ||
            TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) {
            face.extra[cp] = face.glyphs['?'];  // asked once, then drawn as '?'
            continue;
        }
        glyph.advance = advance;
        glyph.left = std::min(minx, 0);
        if (!CacheGlyph(&face, font, cp, &glyph)) glyph = face.glyphs['?'];
        face.extra[cp] = glyph;
    }
    if (font != nullptr) TTF_CloseFont(font);
    if (started) TTF_Quit();
}

void TtfText::DrawGlyph(const SurfaceView& surface, const Face& face, const Glyph& glyph, int pen, int top,
                        const TextStyle& style) const {
    const int bottom = top + face.lineHeight;
    const Rgb ink = Widen(style.colour);
    const int gx = pen + glyph.left;
    const int x0 = std::max(gx, 0), x1 = std::min(gx + glyph.width, surface.width);
    const int y0 = std::max(top, 0), y1 = std::min(bottom, surface.height);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* mask = face.coverage.data() + glyph.offset + static_cast<size_t>(y - top) * glyph.width;
        uint16_t* row = surface.pixels + static_cast<size_t>(y) * surface.width;
        for (int x = x0; x < x1; ++x) {
            const int a = mask[x - gx];
            if (a == 0) continue;
            if (a == 255) {
                row[x] = style.colour;
                continue;
            }
            const Rgb under = Widen(row[x]);
            row[x] = Narrow(Rgb{Mix(under.r, ink.r, a), Mix(under.g, ink.g, a), Mix(under.b, ink.b, a)});
        }
    }
}

}  // namespace qx
