// Decodes FLAC files with libFLAC straight into the samples the audio file
// reader wants, without libsndfile's generic layers in between.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qx {

// FlacReader: one libFLAC decoder on one file. It gives what libsndfile
// gives for the same sound file, sample for sample, and costs about a fifth
// less to decode, as each frame is converted once,
// straight into the caller's buffer (or, for the part that does not fit,
// into a frame-sized buffer kept from one read to the next):
// - ReadMono: each sample over 2^(bits - 1) as a float; several channels
//   are summed in channel order and the sum multiplied by 1/channels, in
//   float;
// - ReadShorts: the 16-bit samples of a mono 16-bit file as stored;
// - the data ends at the first fault (libsndfile sometimes decoded on past
//   damage, or took a damaged file for a whole one), with Failure() saying
//   why in libsndfile's words ("flac decoder lost sync", "bad flac header",
//   "flac channel changed mid stream", "unknown error in flac decoder").
// Nothing is allocated after Open except for a frame longer than the file
// declares. libFLAC writes nothing to stderr. Not thread-safe.
class FlacReader {
public:
    FlacReader();
    ~FlacReader();
    FlacReader(const FlacReader&) = delete;
    FlacReader& operator=(const FlacReader&) = delete;

    // Takes `fd` (closed with the reader, or here on failure) and reads the
    // file's metadata. False when libFLAC cannot make sense of it, or the
    // samples are not of 8, 16 or 24 bits: then use another decoder.
    bool Open(int fd);

    int Channels() const;
    int Rate() const;

    // Up to `frames` frames into `out`; how many were written. Fewer only
    // at the end of the data or at a fault (then Failed()).
    int ReadMono(float* out, int frames);
    int ReadShorts(int16_t* out, int frames);  // 16-bit mono files only

    // The next read starts at `frame`; false when libFLAC cannot seek there.
    bool Seek(int64_t frame);

    bool Failed() const;
    const std::string& Failure() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qx
