// The spiral picture's note letters as strokes, 9 pixels tall, the height
// of the small font the widget writes octave digits in: C D E F G A B in
// the picture itself, and every other character of the note names
// (H, the solfege syllables, German "is" and "es", the flat and the sharp)
// in the glyph strip the widget writes other names with.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace qx {
namespace tools {

struct Vec {
    double x;
    double y;
};
inline Vec operator+(Vec a, Vec b) { return Vec{a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, double k) { return Vec{a.x * k, a.y * k}; }

inline double SegmentDistance(Vec p, Vec a, Vec b) {
    const Vec d = b - a, q = p - a;
    const double dd = d.x * d.x + d.y * d.y;
    const double t = dd > 0 ? std::clamp((q.x * d.x + q.y * d.y) / dd, 0.0, 1.0) : 0.0;
    const Vec e = q - d * t;
    return std::hypot(e.x, e.y);
}

struct Stroke {
    Vec a;
    Vec b;
};

// Coordinates are pixel centres from the glyph's top-left pixel; vertical
// stems sit on pixel centres so they come out crisp.
constexpr int kLetterHeight = 9;
// Inked columns of a letter; the one after it is the gap to the next.
inline int LetterWidth(char letter) {
    switch (letter) {
    case 'A': case 'M': return 7;
    case 'L': case 'o': case 'e': case 'a': case 's': case 'b': case '#': return 5;
    case 'i': case 'l': return 1;
    default: return 6;
    }
}

// Every character the glyph strip holds, in its order.
constexpr char kGlyphLetters[] = "ABCDEFGHLMRSabeilos#";

namespace detail {

inline void Line(std::vector<Stroke>& s, double x0, double y0, double x1, double y1) {
    s.push_back(Stroke{Vec{x0, y0}, Vec{x1, y1}});
}

// Elliptical arc from degree a0 to a1 (counter-clockwise as seen, 0 = right).
inline void Arc(std::vector<Stroke>& s, double cx, double cy, double rx, double ry, double a0, double a1) {
    const int steps = std::max(4, int(std::fabs(a1 - a0) / 10.0));
    auto at = [&](int k) {
        const double a = (a0 + (a1 - a0) * k / steps) * 3.14159265358979323846 / 180.0;
        return Vec{cx + rx * std::cos(a), cy - ry * std::sin(a)};
    };
    for (int k = 0; k < steps; ++k) s.push_back(Stroke{at(k), at(k + 1)});
}

}  // namespace detail

inline std::vector<Stroke> LetterStrokes(char letter) {
    using detail::Arc;
    using detail::Line;
    std::vector<Stroke> s;
    switch (letter) {
    case 'C':
        Arc(s, 2.75, 4, 2.75, 4, 40, 320);
        break;
    case 'D':
        Line(s, 0, 0, 0, 8);
        Line(s, 0, 0, 2, 0);
        Line(s, 0, 8, 2, 8);
        Arc(s, 2, 4, 3, 4, 90, -90);
        break;
    case 'E':
        Line(s, 0, 0, 0, 8);
        Line(s, 0, 0, 5, 0);
        Line(s, 0, 4, 4, 4);
        Line(s, 0, 8, 5, 8);
        break;
    case 'F':
        Line(s, 0, 0, 0, 8);
        Line(s, 0, 0, 5, 0);
        Line(s, 0, 4, 4, 4);
        break;
    case 'G':
        Arc(s, 2.75, 4, 2.75, 4, 40, 360);
        Line(s, 5.5, 4, 5.5, 8);
        Line(s, 5.5, 4, 3, 4);
        break;
    case 'A':
        Line(s, 3, 0, 0, 8);
        Line(s, 3, 0, 6, 8);
        Line(s, 1.1, 5, 4.9, 5);
        break;
    case 'B':
        Line(s, 0, 0, 0, 8);
        Line(s, 0, 0, 3, 0);
        Line(s, 0, 4, 3, 4);
        Line(s, 0, 8, 3, 8);
        Arc(s, 3, 2, 2, 2, 90, -90);
        Arc(s, 3, 6, 2.2, 2, 90, -90);
        break;
    // Further capitals of the names: H (German B), and D R M F S L of the
    // solfege syllables.
    case 'H':
        Line(s, 0, 0, 0, 8);
        Line(s, 5, 0, 5, 8);
        Line(s, 0, 4, 5, 4);
        break;
    case 'L':
        Line(s, 0, 0, 0, 8);
        Line(s, 0, 8, 4, 8);
        break;
    case 'M':
        Line(s, 0, 0, 0, 8);
        Line(s, 6, 0, 6, 8);
        Line(s, 0, 0, 3, 5);
        Line(s, 3, 5, 6, 0);
        break;
    case 'R':
        Line(s, 0, 0, 0, 8);
        Line(s, 0, 0, 3, 0);
        Line(s, 0, 4, 3, 4);
        Arc(s, 3, 2, 2, 2, 90, -90);
        Line(s, 2.5, 4, 5, 8);
        break;
    case 'S':
        Arc(s, 2.5, 2, 2.5, 2, 30, 270);
        Arc(s, 2.5, 6, 2.5, 2, 90, -150);
        break;
    // Lower case: x-height rows 3 to 8, ascenders from row 0.
    case 'a':
        Arc(s, 2, 5.5, 2, 2.5, 0, 360);
        Line(s, 4, 3, 4, 8);
        break;
    case 'b':
        Line(s, 0, 0, 0, 8);
        Arc(s, 2, 5.5, 2, 2.5, 0, 360);
        break;
    case 'e':
        Line(s, 0, 5.5, 4, 5.5);
        Arc(s, 2, 5.5, 2, 2.5, 0, 315);
        break;
    case 'i':
        Line(s, 0, 3.5, 0, 8);
        Line(s, 0, 0.8, 0, 1.2);
        break;
    case 'l':
        Line(s, 0, 0, 0, 8);
        break;
    case 'o':
        Arc(s, 2, 5.5, 2, 2.5, 0, 360);
        break;
    case 's':
        Arc(s, 2, 4.25, 2, 1.25, 40, 270);
        Arc(s, 2, 6.75, 2, 1.25, 90, -140);
        break;
    case '#':
        Line(s, 1, 1, 1, 8);
        Line(s, 3, 1, 3, 8);
        Line(s, 0, 3, 4, 3);
        Line(s, 0, 6, 4, 6);
        break;
    default:
        break;
    }
    return s;
}

}  // namespace tools
}  // namespace qx
