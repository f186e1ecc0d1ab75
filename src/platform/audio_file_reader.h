// Streams an audio file as signed 16-bit mono samples at a chosen rate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qx {

// AudioFileReader: decodes any file libsndfile reads, mixes its channels to
// mono (mean of the channels) and converts it to the output rate with
// libsamplerate; a file already at the output rate is not resampled (16-bit
// mono samples come out bit for bit). Memory is fixed at Open (one decode chunk and the resampler),
// whatever the file's length; Read never allocates.
// Leaves to the caller: framing, pacing and what to do at the end of data.
class AudioFileReader {
public:
    AudioFileReader();
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Opens `path` for reading at `outputRate` Hz. On failure returns false
    // and Error() holds a one-line reason that starts with the path, e.g.
    // "x.txt: not an audio file (Format not recognised.)".
    bool Open(const char* path, int outputRate);
    void Close();
    bool IsOpen() const;

    // Fills up to `count` samples; returns how many were written. Fewer than
    // `count` (possibly 0) only at the end of the data.
    int Read(int16_t* out, int count);

    // Starts again from the first sample (e.g. to loop a recording).
    bool Rewind();

    const std::string& Error() const { return error_; }
    int SourceRate() const;
    int SourceChannels() const;
    // Length of the output in samples as far as the header tells (0 if unknown).
    int64_t ExpectedSamples() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace qx
