// Streams an audio file as signed 16-bit mono samples at a chosen rate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/status.h"

namespace qx {

// AudioFileReader: decodes any file libsndfile reads (FLAC with libFLAC
// itself, to the same samples for less work), mixes its channels to
// mono (mean of the channels) and converts it to the output rate with
// libsoxr (linear phase, flat to 91 % of the output's Nyquist frequency,
// nothing folded back below it); a file already at the output rate is not
// resampled (16-bit mono samples come out bit for bit). Decoding can run
// ahead on threads of its own (Open's `decodeAhead`), so that a caller
// that reads as fast as it can has decoding beside conversion and analysis.
// Memory is a few decode blocks and the converter's buffers, whatever the
// file's length; after the first reads, Read allocates nothing. The
// decoder libraries never write to stderr: every reason comes through
// Error(), a Status with code kExitFile. Not thread-safe: one caller at a time.
// Leaves to the caller: framing, pacing and what to do at the end of data.
class AudioFileReader {
public:
    AudioFileReader();
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Opens `path` for reading at `outputRate` Hz. On failure the Status
    // (also kept as Error()) has a one-line reason that starts with the path, e.g.
    // "x.txt: not an audio file (Format not recognised.)". Control
    // characters in the path are escaped there (PrintableName). With
    // `decodeAhead`, a thread decodes up to eight blocks of 16384 frames
    // ahead of Read; a FLAC file of more than 2^21 frames and more than
    // 48000 samples a second (e.g. stereo, or above 48 kHz) gets two, taking
    // turns every 2^20 frames (one seek per turn), since decoding it costs
    // more than converting and analysing it. Not for 16-bit mono files at
    // the output rate, which need no work beyond reading.
    Status Open(const char* path, int outputRate, bool decodeAhead = false);
    void Close();
    bool IsOpen() const;

    // Fills up to `count` samples; returns how many were written. Fewer than
    // `count` (possibly 0) only at the end of the data or when the file
    // cannot be decoded further: then Failed() is true and Error() says
    // where and why, e.g. "x.flac: cannot decode past 2.043 s (flac decoder
    // lost sync)". The samples before the fault are all delivered first.
    int Read(int16_t* out, int count);
    bool Failed() const { return failed_; }

    // Starts again from the first sample (e.g. to loop a recording); a file
    // that failed stays failed.
    bool Rewind();
    // Passes over the next `count` samples with a seek instead of decoding
    // them, e.g. for a recording nobody listens to meanwhile. The converter
    // starts afresh behind the seek, so what follows may be offset by a few
    // samples from an unbroken Read. Past the end, the data ends. False,
    // with nothing passed over, when the file cannot seek or was opened
    // with decodeAhead: then read the samples instead.
    bool Skip(int64_t count);

    // Why Open or Read failed; Ok otherwise.
    const Status& Error() const { return error_; }
    int SourceRate() const;
    int SourceChannels() const;
    // Length of the output in samples as far as the header tells (0 if unknown).
    int64_t ExpectedSamples() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;  // the path as messages show it
    Status Refuse(const std::string& reason);  // keeps and returns an Open failure

    Status error_;
    bool failed_ = false;
};

}  // namespace qx
