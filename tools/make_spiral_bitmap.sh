#!/bin/sh
# Rebuilds the spiral picture source from its generator:
#   tools/make_spiral_bitmap.sh [PREVIEW.ppm]
# writes src/resources/spiral_bitmap.cpp and src/resources/spiral_glyphs.cpp
# (and a preview of the picture when asked).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"${CXX:-c++}" -std=c++17 -O2 -ffp-contract=off -fno-fast-math -Wall -Wextra -Wpedantic -Wshadow \
    -I"$root/src" -I"$root/tools" \
    "$root/tools/make_spiral_bitmap.cpp" "$root/src/fixed/fixed_point.cpp" -o "$tmp/make_spiral_bitmap"
"$tmp/make_spiral_bitmap" "$root/src/resources/spiral_bitmap.cpp" "$root/src/resources/spiral_glyphs.cpp" "$@"
