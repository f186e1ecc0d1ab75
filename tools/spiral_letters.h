// The spiral picture's note letters as strokes (C D E F G A B), 9 pixels
// tall, the height of the small font the widget writes octave digits in.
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
inline int LetterWidth(char letter) { return letter == 'A' ? 7 : 6; }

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
    default:
        break;
    }
    return s;
}

}  // namespace tools
}  // namespace qx
