#!/bin/sh
# Rebuilds the spiral picture source from its generator:
#   tools/make_spiral_bitmap.sh [PREVIEW.ppm]
# writes src/resources/spiral_bitmap.cpp (and a preview when asked).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"${CXX:-c++}" -std=c++17 -O2 -ffp-contract=off -fno-fast-math -Wall -Wextra -Wpedantic -Wshadow \
    -I"$root/src" -I"$root/tools" \
    "$root/tools/make_spiral_bitmap.cpp" "$root/src/fixed/fixed_point.cpp" -o "$tmp/make_spiral_bitmap"
"$tmp/make_spiral_bitmap" "$root/src/resources/spiral_bitmap.cpp" "$@"
