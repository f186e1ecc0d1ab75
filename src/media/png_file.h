// Writes an RGB565 picture to a compressed PNG file, whole or not at all.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"

namespace qx {

// Writes `width` x `height` RGB565 pixels (rows top first, no gaps) as an
// 8-bit RGB PNG with zlib's best compression (a tuner screen makes a few
// kilobytes). Each channel is widened by repeating its top bits, so 0x1F
// becomes 0xFF and white stays white.
//
// The file appears whole or not at all: the picture goes to a fresh
// temporary file beside `path`, is flushed to the disk, and only then
// renamed over `path`. On any failure the temporary is removed, an existing
// file at `path` is left as it was, and the Status (code kExitFile) says
// why in one line, e.g. "cannot write out.png: No space left on device". Cost: one pass of deflate over the
// picture, one fsync. Allocates one row buffer per call.
Status WritePngFile(const char* path, const uint16_t* pixels, int width, int height);

// Checks up front that WritePngFile could put a file at `path`: `path` is
// new or a regular file and a temporary file can be created (and is removed
// again) beside it; otherwise the reason, as WritePngFile gives it. Lets a
// long job fail before the work rather than after it.
Status CheckPngTarget(const char* path);

}  // namespace qx
