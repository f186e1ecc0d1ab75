// Audio file decoding (libsndfile), down-mix and rate conversion (libsamplerate).
#include "platform/audio_file_reader.h"

#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace qx {
namespace {

constexpr int kChunkFrames = 1024;  // frames decoded per libsndfile call

// Float in [-1, 1) (libsndfile's normalisation divides 16-bit PCM by 32768)
// to a Q15 sample: exact for 16-bit sources, rounded otherwise, clipped.
inline int16_t ToSample(float x) {
    float v = x * 32768.0f;
    if (v != v) return 0;  // NaN in a float file
    if (v >= 32767.0f) return 32767;
    if (v <= -32768.0f) return -32768;
    return static_cast<int16_t>(std::lrint(v));
}

// libsndfile's messages are sentences that may span lines; keep one line.
std::string OneLine(const char* text) {
    std::string s = text ? text : "unknown error";
    for (char& c : s) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

struct AudioFileReader::Impl {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    SRC_STATE* resampler = nullptr;  // null when the file is mono at the output rate
    double ratio = 1.0;              // output rate / source rate
    int outputRate = 0;
    std::vector<float> interleaved;  // kChunkFrames * channels
    std::vector<float> mono;         // kChunkFrames, mixed down
    std::vector<float> converted;    // kChunkFrames, at the output rate
    bool ended = false;

    ~Impl() {
        if (resampler) src_delete(resampler);
        if (file) sf_close(file);
    }

    // Decodes up to `frames` (<= kChunkFrames) frames into `mono`; returns how many.
    long DecodeChunk(int frames) {
        const sf_count_t got = sf_readf_float(file, interleaved.data(), frames);
        if (got <= 0) return 0;
        const int channels = info.channels;
        const float scale = 1.0f / static_cast<float>(channels);
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = &interleaved[static_cast<size_t>(i * channels)];
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            mono[static_cast<size_t>(i)] = channels == 1 ? sum : sum * scale;
        }
        return static_cast<long>(got);
    }

    static long Supply(void* self, float** data) {
        Impl* impl = static_cast<Impl*>(self);
        *data = impl->mono.data();
        return impl->DecodeChunk(kChunkFrames);
    }
};

AudioFileReader::AudioFileReader() = default;
AudioFileReader::~AudioFileReader() = default;

bool AudioFileReader::Open(const char* path, int outputRate) {
    Close();
    error_.clear();
    const std::string name = path;

    // Opened by descriptor so that "-" is a file name, not standard input,
    // and so that a directory is told apart from a damaged file.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = name + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error_ = name + ": is a directory";
        return false;
    }

    auto impl = std::make_unique<Impl>();
    impl->file = sf_open_fd(fd, SFM_READ, &impl->info, SF_TRUE);
    if (!impl->file) {
        error_ = name + ": not an audio file (" + OneLine(sf_strerror(nullptr)) + ")";
        return false;
    }
    const SF_INFO& info = impl->info;
    if (info.channels <= 0 || info.samplerate <= 0) {
        error_ = name + ": audio file without channels or sample rate";
        return false;
    }
    impl->outputRate = outputRate;
    impl->ratio = static_cast<double>(outputRate) / static_cast<double>(info.samplerate);
    if (!src_is_valid_ratio(impl->ratio)) {
        error_ = name + ": unsupported sample rate " + std::to_string(info.samplerate) + " Hz";
        return false;
    }
    impl->interleaved.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info.channels));
    impl->mono.resize(kChunkFrames);
    impl->converted.resize(kChunkFrames);
    if (info.samplerate != outputRate) {
        int err = 0;
        impl->resampler = src_callback_new(&Impl::Supply, SRC_SINC_FASTEST, 1, &err, impl.get());
        if (!impl->resampler) {
            error_ = name + ": cannot convert the sample rate (" + OneLine(src_strerror(err)) + ")";
            return false;
        }
    }
    impl_ = std::move(impl);
    return true;
}

void AudioFileReader::Close() { impl_.reset(); }

bool AudioFileReader::IsOpen() const { return impl_ != nullptr; }

int AudioFileReader::Read(int16_t* out, int count) {
    if (!impl_ || count <= 0) return 0;
    Impl& r = *impl_;
    int done = 0;
    while (done < count && !r.ended) {
        const int want = count - done < kChunkFrames ? count - done : kChunkFrames;
        long got = 0;
        const float* src = r.mono.data();
        if (r.resampler) {
            // The callback decodes into `mono`; converted samples go apart.
            got = src_callback_read(r.resampler, r.ratio, want, r.converted.data());
            src = r.converted.data();
        } else {
            got = r.DecodeChunk(want);
        }
        if (got <= 0) {
            r.ended = true;
            break;
        }
        for (long i = 0; i < got; ++i) out[done + i] = ToSample(src[i]);
        done += static_cast<int>(got);
    }
    return done;
}

bool AudioFileReader::Rewind() {
    if (!impl_) return false;
    if (sf_seek(impl_->file, 0, SEEK_SET) < 0) return false;
    if (impl_->resampler) src_reset(impl_->resampler);
    impl_->ended = false;
    return true;
}

int AudioFileReader::SourceRate() const { return impl_ ? impl_->info.samplerate : 0; }

int AudioFileReader::SourceChannels() const { return impl_ ? impl_->info.channels : 0; }

int64_t AudioFileReader::ExpectedSamples() const {
    if (!impl_ || impl_->info.frames <= 0 || impl_->info.frames == SF_COUNT_MAX) return 0;
    return static_cast<int64_t>(static_cast<double>(impl_->info.frames) * impl_->ratio);
}

}  // namespace qx
