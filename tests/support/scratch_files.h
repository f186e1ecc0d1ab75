// Test helpers: a scratch directory that takes its files with it, and
// 16-bit WAV files written through libsndfile.
#pragma once

#include <sndfile.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qx {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDir {
public:
    ScratchDir() {
        std::string name = (std::filesystem::temp_directory_path() / "qx_test_XXXXXX").string();
        if (mkdtemp(name.data()) != nullptr) path_ = name;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

namespace detail {
template <typename Sample, typename Write>
bool WriteWavWith(const std::string& path, int rate, int channels, const std::vector<Sample>& data,
                  Write write, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) return false;
    const sf_count_t count = static_cast<sf_count_t>(data.size());
    const bool written = write(file, data.data(), count) == count;
    return sf_close(file) == 0 && written;
}
}  // namespace detail

// Interleaved samples as a 16-bit PCM WAV file; false when it cannot be written.
inline bool WriteWav(const std::string& path, int rate, int channels,
                     const std::vector<int16_t>& data) {
    return detail::WriteWavWith(path, rate, channels, data, sf_write_short);
}

// Interleaved float samples (-1..1), stored as 16-bit PCM.
inline bool WriteWav(const std::string& path, int rate, int channels,
                     const std::vector<float>& data) {
    return detail::WriteWavWith(path, rate, channels, data, sf_write_float);
}

// Interleaved float samples (-1..1) in any format libsndfile writes, e.g.
// SF_FORMAT_OGG | SF_FORMAT_VORBIS.
inline bool WriteSound(const std::string& path, int rate, int channels, const std::vector<float>& data,
                       int format) {
    return detail::WriteWavWith(path, rate, channels, data, sf_write_float, format);
}

}  // namespace qx
