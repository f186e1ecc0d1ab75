// DeclaredFrames: the length an audio file's own header states, to tell a cut file from a short recording.
#pragma once

#include <sndfile.h>

#include <cstdint>

namespace qx {

// The frames the file on `fd` says it holds, which libsndfile does not
// tell (it clamps a cut file's length to what is there), or 0 where the
// format does not declare an exact length:
//   WAV   the data chunk's size over the frame size (fixed-size subtypes);
//   AIFF  the COMM chunk's sample frames;
//   AU    the header's data size over the frame size (fixed-size
//         encodings; a streamed file's 0xFFFFFFFF says nothing);
//   FLAC  STREAMINFO's total (as `info` gives it);
//   OGG   Vorbis: the total libsndfile found at the end of a whole file,
//         and for a cut one, whose last page libsndfile cannot find, the
//         granule position of the last page that is there;
//   MP3   only with a Xing or Info header, which counts the frames; else
//         the length is an estimate from the bit rate and 0 here.
// `info` is libsndfile's view of the same file. Reads a few headers with
// pread (the OGG tail: at most 128 KiB), so the file's offset is untouched.
int64_t DeclaredFrames(int fd, const SF_INFO& info);

}  // namespace qx
