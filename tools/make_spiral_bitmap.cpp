// Draws the pitch spiral picture (bitmap resource 109) and writes it as C++
// source: an anti-aliased orange spiral of three turns whose semitone points
// are the very pixels SpiralPosition gives, radial ticks at the 37 semitones,
// and the note letters from a small stroke font. Also draws every letter of
// that font, with the same strokes, coverage and palette, into the glyph
// strip (bitmap 115) the widget writes the other names with, so they are
// as crisp as the picture's own.
//
// Build and run through tools/make_spiral_bitmap.sh, which regenerates
// src/resources/spiral_bitmap.cpp and src/resources/spiral_glyphs.cpp.
// Usage: make_spiral_bitmap OUT.cpp GLYPHS.cpp [PREVIEW.ppm]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "fixed/fixed_point.h"
#include "render/spiral_geometry.h"
#include "spiral_letters.h"
#include "spiral_writer.h"

namespace {

using qx::tools::Vec;

constexpr int kW = qx::kSpiralBitmapWidth;
constexpr int kH = qx::kSpiralBitmapHeight;
constexpr int kCx = qx::kSpiralBitmapCentreX;
constexpr int kCy = qx::kSpiralBitmapCentreY;
constexpr int kSemitones = 12 * qx::kSpiralTurns;  // 36 steps, 37 points
constexpr double kPi = 3.14159265358979323846;

constexpr int kSub = 8;                    // subsamples per pixel side
constexpr double kLineHalfWidth = 1.0;     // the spiral is 2 pixels wide
constexpr double kLineShift = qx::kSpiralLineShift;     // outward, so the 2 pixels sit on the grid
constexpr double kTickLength = qx::kSpiralTickLength;   // from the line's centre outward
constexpr double kTickHalfWidth = 0.55;
constexpr double kLetterHalfWidth = 0.75;
constexpr double kFullCoverage = 0.9;      // at or above: the full orange
constexpr int kEdgeLevels = 8;             // palette 2..9, brightest first

constexpr uint32_t kOrange = 0xCE6300;

// Supersampled coverage mask of a whole picture (the spiral's by default).
struct Canvas {
    int cols = kW;
    int rows = kH;
    std::vector<uint8_t> hit = std::vector<uint8_t>(size_t(cols * kSub) * (rows * kSub), 0);

    Canvas() = default;
    Canvas(int width, int height) : cols(width), rows(height), hit(size_t(cols * kSub) * (rows * kSub), 0) {}

    // Marks every subsample within the box (x0..x1, y0..y1) for which inside(p).
    template <class Inside>
    void Paint(double x0, double y0, double x1, double y1, Inside inside) {
        const int i0 = std::max(0, int(std::floor((x0 + 0.5) * kSub)));
        const int i1 = std::min(cols * kSub - 1, int(std::ceil((x1 + 0.5) * kSub)));
        const int j0 = std::max(0, int(std::floor((y0 + 0.5) * kSub)));
        const int j1 = std::min(rows * kSub - 1, int(std::ceil((y1 + 0.5) * kSub)));
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const Vec p{(i + 0.5) / kSub - 0.5, (j + 0.5) / kSub - 0.5};
                if (inside(p)) hit[size_t(j) * cols * kSub + i] = 1;
            }
        }
    }

    // Round-ended stroke of half-width h from a to b.
    void Capsule(Vec a, Vec b, double h) {
        Paint(std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h,
              std::max(a.y, b.y) + h, [&](Vec p) { return qx::tools::SegmentDistance(p, a, b) <= h; });
    }

    // Square-ended bar of half-width h from a to b.
    void Bar(Vec a, Vec b, double h) {
        const Vec d = b - a;
        const double length = std::hypot(d.x, d.y);
        const Vec u{d.x / length, d.y / length};
        Paint(std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h,
              std::max(a.y, b.y) + h, [&](Vec p) {
                  const Vec q = p - a;
                  const double along = q.x * u.x + q.y * u.y;
                  const double across = q.x * u.y - q.y * u.x;
                  return along >= 0 && along <= length && std::fabs(across) <= h;
              });
    }

    double Coverage(int x, int y) const {
        int n = 0;
        for (int j = 0; j < kSub; ++j) {
            for (int i = 0; i < kSub; ++i) n += hit[size_t(y * kSub + j) * cols * kSub + x * kSub + i];
        }
        return double(n) / (kSub * kSub);
    }
};

// Unit vector from the centre towards semitone position phi (0 = straight up, clockwise).
Vec Radial(double phi) {
    const double a = phi * kPi / 6.0;
    return Vec{std::sin(a), -std::cos(a)};
}

// The continuous spiral, radius 39 + 66 phi / 36, bent by at most a pixel so
// that it passes through the centre of every semitone's pixel: the offsets at
// the 37 semitones are blended by a Catmull-Rom spline in between.
struct Spiral {
    Vec offset[kSemitones + 1];
    qx::SpiralPixel pixel[kSemitones + 1];

    Spiral() {
        for (int s = 0; s <= kSemitones; ++s) {
            pixel[s] = qx::SpiralPosition(kCx, kCy, 0, float(s), 0);
            offset[s] = Vec{double(pixel[s].x), double(pixel[s].y)} - Ideal(s);
        }
    }

    static Vec Ideal(double phi) {
        const double r = qx::kSpiralInnerRadius +
                         (qx::kSpiralOuterRadius - qx::kSpiralInnerRadius) * phi / kSemitones;
        return Vec{double(kCx), double(kCy)} + Radial(phi) * r;
    }

    // Centre of the drawn line at phi.
    Vec Line(double phi) const {
        const int s = std::min(int(phi), kSemitones - 1);
        const double u = phi - s;
        auto at = [&](int k) { return offset[std::clamp(k, 0, kSemitones)]; };
        const Vec p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        const double u2 = u * u, u3 = u2 * u;
        const Vec bend = (p1 * 2.0 + (p2 - p0) * u + (p0 * 2.0 - p1 * 5.0 + p2 * 4.0 - p3) * u2 +
                          (p1 * 3.0 - p0 - p2 * 3.0 + p3) * u3) * 0.5;
        return Ideal(phi) + bend + Radial(phi) * kLineShift;
    }
};

// Where each label goes: its letter and the semitone of the outer turn it names.
struct Label {
    char letter;
    int semitone;
};
constexpr Label kLabels[] = {{'D', 26}, {'E', 28}, {'F', 29}, {'G', 31}, {'A', 33}, {'B', 35}};

static_assert(qx::tools::kLetterHeight == qx::kSpiralLetterHeight, "the widget finds letters of this height");

void DrawLetter(Canvas& canvas, char letter, int left, int top) {
    for (const qx::tools::Stroke& s : qx::tools::LetterStrokes(letter)) {
        canvas.Capsule(Vec{left + s.a.x, top + s.a.y}, Vec{left + s.b.x, top + s.b.y}, kLetterHalfWidth);
    }
}

void Draw(Canvas& canvas, const Spiral& spiral) {
    constexpr int kSteps = 32;  // line segments per semitone
    Vec previous = spiral.Line(0);
    for (int k = 1; k <= kSemitones * kSteps; ++k) {
        const Vec next = spiral.Line(double(k) / kSteps);
        canvas.Capsule(previous, next, kLineHalfWidth);
        previous = next;
    }
    for (int s = 0; s <= kSemitones; ++s) {
        const Vec from = spiral.Line(s);
        canvas.Bar(from, from + Radial(s) * kTickLength, kTickHalfWidth);
    }
    // The letters where the widget finds them too (spiral_geometry.h): the
    // two Cs left of the octave digits, the others beyond their ticks.
    const int w = qx::tools::LetterWidth('C');
    const qx::SpiralBox outer = qx::SpiralOuterCBox(kCx, kCy, w);
    const qx::SpiralBox inner = qx::SpiralInnerCBox(kCx, kCy, w);
    DrawLetter(canvas, 'C', outer.left, outer.top);
    DrawLetter(canvas, 'C', inner.left, inner.top);
    for (const Label& label : kLabels) {
        const qx::SpiralBox box = qx::SpiralLetterBox(kCx, kCy, label.semitone, qx::tools::LetterWidth(label.letter));
        DrawLetter(canvas, label.letter, box.left, box.top);
    }
}

// Palette: 0 black, 1 orange, 2..9 orange at coverage 8/9 .. 1/9 mixed with
// black in linear light, 10..15 black and unused.
void MakePalette(uint32_t palette[16]) {
    auto toLinear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    auto toSrgb = [](double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; };
    std::fill(palette, palette + 16, 0u);
    palette[1] = kOrange;
    for (int level = kEdgeLevels; level >= 1; --level) {
        uint32_t rgb = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            const double c = toSrgb(toLinear(((kOrange >> shift) & 0xFF) / 255.0) * level / (kEdgeLevels + 1));
            rgb |= uint32_t(std::lround(c * 255.0)) << shift;
        }
        palette[kEdgeLevels + 2 - level] = rgb;
    }
}

int Index(double coverage) {
    if (coverage >= kFullCoverage) return 1;
    const int level = int(std::lround(coverage * (kEdgeLevels + 1)));
    return level == 0 ? 0 : kEdgeLevels + 2 - std::min(level, kEdgeLevels);
}

std::vector<uint8_t> Indices(const Canvas& canvas) {
    std::vector<uint8_t> index(size_t(canvas.cols) * canvas.rows);
    for (int y = 0; y < canvas.rows; ++y) {
        for (int x = 0; x < canvas.cols; ++x) index[size_t(y) * canvas.cols + x] = uint8_t(Index(canvas.Coverage(x, y)));
    }
    return index;
}

// The glyph strip: each letter of kGlyphLetters in a cell of its width plus
// a one-pixel rim all round (the anti-aliased edge reaches it), side by side.
struct GlyphStrip {
    std::vector<qx::tools::GlyphCell> cells;
    int width = 0;
    static constexpr int kRim = 1;
    static constexpr int kHeight = qx::kSpiralLetterHeight + 2 * kRim;

    GlyphStrip() {
        for (const char* c = qx::tools::kGlyphLetters; *c != '\0'; ++c) {
            const int w = qx::tools::LetterWidth(*c);
            cells.push_back(qx::tools::GlyphCell{*c, width + kRim, w});
            width += w + 2 * kRim;
        }
    }
};

// The strip's pixels; false when a letter of the picture comes out other
// than it does in the picture (then the two would not match on screen).
bool DrawStrip(const GlyphStrip& strip, const std::vector<uint8_t>& spiral, std::vector<uint8_t>* index) {
    Canvas canvas(strip.width, GlyphStrip::kHeight);
    for (const qx::tools::GlyphCell& cell : strip.cells) DrawLetter(canvas, cell.letter, cell.x, GlyphStrip::kRim);
    *index = Indices(canvas);
    bool same = true;
    for (const Label& label : kLabels) {
        const qx::SpiralBox box = qx::SpiralLetterBox(kCx, kCy, label.semitone, qx::tools::LetterWidth(label.letter));
        const qx::tools::GlyphCell* cell = nullptr;
        for (const qx::tools::GlyphCell& c : strip.cells) cell = c.letter == label.letter ? &c : cell;
        for (int y = -GlyphStrip::kRim; y < qx::kSpiralLetterHeight + GlyphStrip::kRim; ++y) {
            for (int x = -GlyphStrip::kRim; x < cell->width + GlyphStrip::kRim; ++x) {
                const uint8_t mine = (*index)[size_t(y + GlyphStrip::kRim) * strip.width + cell->x + x];
                const uint8_t theirs = spiral[size_t(box.top + y) * kW + box.left + x];
                if (mine != theirs) {
                    std::fprintf(stderr, "letter %c: (%d, %d) is %d in the strip, %d in the picture\n", label.letter,
                                 x, y, mine, theirs);
                    same = false;
                }
            }
        }
    }
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_spiral_bitmap OUT.cpp GLYPHS.cpp [PREVIEW.ppm]\n");
        return 2;
    }
    qx::BuildTables();
    const Spiral spiral;
    Canvas canvas;
    Draw(canvas, spiral);
    const std::vector<uint8_t> index = Indices(canvas);
    // The widget puts markers and preset rings on these pixels: they must be
    // on the full-colour line.
    for (int s = 0; s <= kSemitones; ++s) {
        const qx::SpiralPixel p = spiral.pixel[s];
        if (index[size_t(p.y) * kW + p.x] != 1) {
            std::fprintf(stderr, "semitone %d at (%d, %d) is not on the line\n", s, p.x, p.y);
            return 1;
        }
    }
    uint32_t palette[16];
    MakePalette(palette);
    const std::vector<uint8_t> dib = qx::tools::DibBytes(kW, kH, palette, index);
    if (!qx::tools::WriteSource(argv[1], dib)) return 1;
    const GlyphStrip strip;
    std::vector<uint8_t> glyphs;
    if (!DrawStrip(strip, index, &glyphs)) return 1;
    const std::vector<uint8_t> glyphDib = qx::tools::DibBytes(strip.width, GlyphStrip::kHeight, palette, glyphs);
    if (!qx::tools::WriteGlyphSource(argv[2], glyphDib, strip.cells, GlyphStrip::kRim)) return 1;
    if (argc == 4 && !qx::tools::WritePreview(argv[3], kW, kH, palette, index)) return 1;
    return 0;
}
