// Header parsing for the lengths WAV, AIFF, AU, FLAC, Ogg Vorbis and Xing-tagged MP3 files declare.
#include "media/declared_length.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qx {
namespace {

uint32_t Le32(const unsigned char* b) {
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}
uint32_t Be32(const unsigned char* b) {
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
}

bool ReadAt(int fd, void* into, size_t size, off_t at) {
    return ::pread(fd, into, size, at) == static_cast<ssize_t>(size);
}

// The subtypes whose frames all have one size, so that a byte count is a frame count.
bool FixedSizeFrames(const SF_INFO& info) {
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_16: case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32: case SF_FORMAT_FLOAT: case SF_FORMAT_DOUBLE: case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
            return true;
        default:
            return false;
    }
}

int64_t WavFrames(int fd, const SF_INFO& info) {
    if (!FixedSizeFrames(info)) return 0;
    unsigned char head[12];
    if (!ReadAt(fd, head, sizeof head, 0) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        return 0;
    }
    uint32_t blockAlign = 0;
    off_t at = 12;
    for (int chunk = 0; chunk < 64; ++chunk) {
        unsigned char c[8 + 14];
        const ssize_t got = ::pread(fd, c, sizeof c, at);
        if (got < 8) return 0;
        const uint32_t size = Le32(c + 4);
        if (std::memcmp(c, "fmt ", 4) == 0 && got >= 8 + 14) blockAlign = uint32_t{c[20]} | uint32_t{c[21]} << 8;
        if (std::memcmp(c, "data", 4) == 0) {
            if (blockAlign == 0 || size == 0 || size == 0xFFFFFFFFu) return 0;
            return static_cast<int64_t>(size / blockAlign);
        }
        at += 8 + static_cast<off_t>(size) + (size & 1);
    }
    return 0;
}

int64_t AiffFrames(int fd) {
    unsigned char head[12];
    if (!ReadAt(fd, head, sizeof head, 0) || std::memcmp(head, "FORM", 4) != 0 ||
        (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0)) {
        return 0;
    }
    off_t at = 12;
    for (int chunk = 0; chunk < 64; ++chunk) {
        unsigned char c[8 + 6];
        if (!ReadAt(fd, c, 8, at)) return 0;
        const uint32_t size = Be32(c + 4);
        if (std::memcmp(c, "COMM", 4) == 0) {
            // numChannels (2 bytes), then numSampleFrames.
            return ReadAt(fd, c + 8, 6, at + 8) ? static_cast<int64_t>(Be32(c + 10)) : 0;
        }
        at += 8 + static_cast<off_t>(size) + (size & 1);
    }
    return 0;
}

int64_t AuFrames(int fd, const SF_INFO& info) {
    unsigned char h[24];
    if (!ReadAt(fd, h, sizeof h, 0) || std::memcmp(h, ".snd", 4) != 0) return 0;
    const uint32_t size = Be32(h + 8);
    int bytes = 0;
    switch (Be32(h + 12)) {
        case 1: case 2: case 27: bytes = 1; break;  // mu-law, 8-bit linear, A-law
        case 3: bytes = 2; break;
        case 4: bytes = 3; break;
        case 5: case 6: bytes = 4; break;
        case 7: bytes = 8; break;
        default: return 0;  // the ADPCM encodings: no fixed frame size
    }
    const uint32_t channels = Be32(h + 20);
    if (size == 0xFFFFFFFFu || channels == 0 || static_cast<int>(channels) != info.channels) return 0;
    return static_cast<int64_t>(size / (static_cast<uint32_t>(bytes) * channels));
}

// The granule position of the last page of the first logical stream found
// in the file's last 128 KiB (a page holds at most about 64 KiB).
int64_t LastOggGranule(int fd) {
    unsigned char first[27];
    if (!ReadAt(fd, first, sizeof first, 0) || std::memcmp(first, "OggS", 4) != 0) return 0;
    const uint32_t serial = Le32(first + 14);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 27) return 0;
    const off_t from = std::max<off_t>(0, end - (off_t{128} << 10));
    std::vector<unsigned char> tail(static_cast<size_t>(end - from));
    if (!ReadAt(fd, tail.data(), tail.size(), from)) return 0;
    for (size_t i = tail.size() - 27 + 1; i-- > 0;) {
        const unsigned char* p = &tail[i];
        if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || Le32(p + 14) != serial) continue;
        const uint64_t granule = uint64_t{Le32(p + 6)} | uint64_t{Le32(p + 10)} << 32;
        // -1: no packet ends on this page; an earlier one tells.
        if (granule == ~uint64_t{0} || granule > (uint64_t{1} << 62)) continue;
        return static_cast<int64_t>(granule);
    }
    return 0;
}

// True when the first MPEG frame carries a Xing or Info header with a frame
// count: then the decoder's length is exact, not an estimate.
bool HasFrameCount(int fd) {
    unsigned char h[10];
    off_t at = 0;
    if (ReadAt(fd, h, sizeof h, 0) && std::memcmp(h, "ID3", 3) == 0) {
        // An ID3v2 tag first: its size is four 7-bit bytes, after a 10-byte header.
        at = 10 + (off_t{h[6]} << 21 | off_t{h[7]} << 14 | off_t{h[8]} << 7 | off_t{h[9]});
    }
    unsigned char frame[4 + 32 + 8];
    for (int skip = 0; skip < 4096; ++skip, ++at) {
        if (!ReadAt(fd, frame, 2, at)) return false;
        if (frame[0] == 0xFF && (frame[1] & 0xE0) == 0xE0) break;
        if (skip == 4095) return false;
    }
    // The tag sits after the side information, whose size the version and
    // the channel mode give: 9, 17 or 32 bytes.
    std::vector<unsigned char> head(4 + 32 + 8);
    if (!ReadAt(fd, head.data(), head.size(), at)) return false;
    const bool mpeg1 = (head[1] & 0x18) == 0x18;
    const bool mono = (head[3] & 0xC0) == 0xC0;
    const size_t side = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    const unsigned char* tag = &head[4 + side];
    if (std::memcmp(tag, "Xing", 4) != 0 && std::memcmp(tag, "Info", 4) != 0) return false;
    return (Be32(tag + 4) & 1) != 0;
}

}  // namespace

int64_t DeclaredFrames(int fd, const SF_INFO& info) {
    const bool known = info.frames > 0 && info.frames != SF_COUNT_MAX;
    switch (info.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
            return WavFrames(fd, info);
        case SF_FORMAT_AIFF:
            return AiffFrames(fd);
        case SF_FORMAT_AU:
            return AuFrames(fd, info);
        case SF_FORMAT_FLAC:
            return known ? info.frames : 0;
        case SF_FORMAT_OGG:
            if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_VORBIS) return 0;
            return known ? info.frames : LastOggGranule(fd);
        case SF_FORMAT_MPEG:
            return known && HasFrameCount(fd) ? info.frames : 0;
        default:
            return 0;
    }
}

}  // namespace qx
