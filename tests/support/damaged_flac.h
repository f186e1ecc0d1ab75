// Test helpers: FLAC recordings and the two ways they break partway
// (lost sync, a channel count that changes mid-stream).
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qx {

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out);
}

// `seconds` of a 440 Hz tone with a little noise on every channel: the
// noise keeps FLAC frames large, so that damage to the middle of the file
// lands in audio and the decoder loses sync there.
inline std::vector<int16_t> NoisyTone(int rate, int channels, double seconds) {
    std::vector<int16_t> data;
    unsigned seed = 1;
    const int frames = static_cast<int>(rate * seconds);
    for (int i = 0; i < frames; ++i) {
        seed = seed * 1103515245u + 12345u;
        const double v = 8000.0 * std::sin(6.283185307179586 * 440.0 * i / rate) + ((seed >> 16) & 0xFF);
        for (int c = 0; c < channels; ++c) data.push_back(static_cast<int16_t>(std::lrint(v)));
    }
    return data;
}

// Interleaved samples as 16-bit FLAC; returns the file's bytes ("" on failure).
inline std::string WriteFlac(const std::string& path, int rate, int channels,
                             const std::vector<int16_t>& data) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return {};
    const sf_count_t frames = static_cast<sf_count_t>(data.size()) / channels;
    const bool written = sf_writef_short(file, data.data(), frames) == frames;
    return sf_close(file) == 0 && written ? ReadBytes(path) : std::string();
}

// The FLAC file at `path` with 16 bytes of its middle overwritten: the
// decoder loses sync there.
inline bool BreakFlacSync(const std::string& path) {
    std::string bytes = ReadBytes(path);
    if (bytes.size() < 64) return false;
    bytes.replace(bytes.size() / 2, 16, std::string(16, '\x55'));
    return WriteBytes(path, bytes);
}

// The FLAC file at `path` with its header claiming `extra` frames more than
// it holds (STREAMINFO's 36-bit total, right after "fLaC" and the block
// header): the audio ends cleanly, early.
inline bool PromiseMoreFlac(const std::string& path, uint64_t extra) {
    std::string bytes = ReadBytes(path);
    if (bytes.size() < 26) return false;
    const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(bytes[i])}; };
    uint64_t total = (byte(21) & 0x0F) << 32 | byte(22) << 24 | byte(23) << 16 | byte(24) << 8 | byte(25);
    total += extra;
    bytes[21] = static_cast<char>((byte(21) & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) bytes[22 + static_cast<size_t>(i)] = static_cast<char>(total >> (24 - 8 * i));
    return WriteBytes(path, bytes);
}

// Where a FLAC file's audio frames start: after its last metadata block.
inline size_t FlacAudioStart(const std::string& bytes) {
    size_t at = 4;  // "fLaC"
    for (;;) {
        const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
        const bool last = (byte(at) & 0x80) != 0;
        at += 4 + (size_t{byte(at + 1)} << 16 | size_t{byte(at + 2)} << 8 | byte(at + 3));
        if (last) return at;
    }
}

}  // namespace qx
