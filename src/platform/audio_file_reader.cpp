// Audio file decoding (libsndfile), down-mix and rate conversion (libsoxr).
#include "platform/audio_file_reader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <mpg123.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/printable_name.h"

// libsndfile hands MP3 files (and anything it mistakes for one, such as a
// WAV whose format tag says MPEG or a file starting with FF FF) to mpg123,
// which prints its notes and errors on stderr unless the handle is told to
// be quiet, and libsndfile has no way to tell it. Every handle the process
// creates passes through here, so ours are made quiet at birth: a bad file
// then yields our one-line reason and nothing else, while opening and while
// reading. The real constructor is the next definition in the link order.
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
    using Constructor = mpg123_handle* (*)(const char*, int*);
    static const Constructor real = reinterpret_cast<Constructor>(dlsym(RTLD_NEXT, "mpg123_new"));
    if (real == nullptr) {
        if (error) *error = MPG123_ERR;
        return nullptr;
    }
    mpg123_handle* handle = real(decoder, error);
    if (handle) mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    return handle;
}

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

// libsndfile's messages are sentences that may span lines and start with
// "Error : "; keep one line without the prefix or the final full stop.
std::string Reason(const char* text) {
    std::string s = text ? text : "unknown error";
    for (char& c : s) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    const std::string prefix = "Error : ";
    if (s.compare(0, prefix.size(), prefix) == 0) s.erase(0, prefix.size());
    while (!s.empty() && (s.back() == ' ' || s.back() == '.')) s.pop_back();
    return s;
}

}  // namespace

struct AudioFileReader::Impl {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    soxr_t resampler = nullptr;  // null when the file is at the output rate
    double ratio = 1.0;          // output rate / source rate
    std::vector<float> interleaved;  // kChunkFrames * channels
    std::vector<float> mono;         // kChunkFrames, mixed down
    std::vector<float> converted;    // kChunkFrames, at the output rate
    size_t monoUsed = 0;             // of monoHeld, already given to the resampler
    size_t monoHeld = 0;
    int64_t decoded = 0;             // source frames decoded so far
    bool inputEnded = false;         // the decoder has nothing more
    bool ended = false;              // nor has the resampler
    bool failed = false;
    std::string failure;             // the decoder's reason when failed

    ~Impl() {
        if (resampler) soxr_delete(resampler);
        if (file) sf_close(file);
    }

    // Decodes up to `frames` (<= kChunkFrames) frames into `mono`; returns
    // how many. A short read is the end of the file unless libsndfile
    // reports an error, which ends the data just the same but is kept.
    long DecodeChunk(int frames) {
        const sf_count_t got = sf_readf_float(file, interleaved.data(), frames);
        if (got < frames && sf_error(file) != SF_ERR_NO_ERROR) {
            failed = true;
            failure = Reason(sf_strerror(file));
        }
        if (got <= 0) return 0;
        const int channels = info.channels;
        const float scale = 1.0f / static_cast<float>(channels);
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = &interleaved[static_cast<size_t>(i * channels)];
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            mono[static_cast<size_t>(i)] = channels == 1 ? sum : sum * scale;
        }
        decoded += got;
        return static_cast<long>(got);
    }

    // Up to `want` converted samples into `converted`; 0 once all is out.
    long Convert(int want) {
        for (;;) {
            if (monoUsed == monoHeld && !inputEnded) {
                monoHeld = static_cast<size_t>(failed ? 0 : DecodeChunk(kChunkFrames));
                monoUsed = 0;
                inputEnded = monoHeld == 0;
            }
            size_t used = 0;
            size_t made = 0;
            // No input after the end tells the resampler to flush its filter.
            const soxr_error_t error =
                inputEnded ? soxr_process(resampler, nullptr, 0, nullptr, converted.data(),
                                          static_cast<size_t>(want), &made)
                           : soxr_process(resampler, mono.data() + monoUsed, monoHeld - monoUsed, &used,
                                          converted.data(), static_cast<size_t>(want), &made);
            if (error) {
                failed = true;
                failure = Reason(error);
                return 0;
            }
            monoUsed += used;
            if (made > 0 || inputEnded) return static_cast<long>(made);
        }
    }
};

AudioFileReader::AudioFileReader() = default;
AudioFileReader::~AudioFileReader() = default;

bool AudioFileReader::Open(const char* path, int outputRate) {
    Close();
    error_.clear();
    failed_ = false;
    const std::string name = PrintableName(path);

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
        // When the MPEG decoder finds no frame, libsndfile says "File does
        // not exist or is not a regular file (possibly a pipe?)": misleading
        // for an ordinary file that merely holds no audio it can decode.
        std::string reason = Reason(sf_strerror(nullptr));
        if (S_ISREG(st.st_mode) && reason.find("not a regular file") != std::string::npos) {
            reason = "no decodable audio data";
        }
        error_ = name + ": not an audio file (" + reason + ")";
        return false;
    }
    const SF_INFO& info = impl->info;
    if (info.channels <= 0 || info.samplerate <= 0) {
        error_ = name + ": audio file without channels or sample rate";
        return false;
    }
    impl->ratio = static_cast<double>(outputRate) / static_cast<double>(info.samplerate);
    impl->interleaved.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info.channels));
    impl->mono.resize(kChunkFrames);
    impl->converted.resize(kChunkFrames);
    if (info.samplerate != outputRate) {
        // High quality (20-bit) is already cheaper than decoding the file;
        // one thread, as the analysis runs beside the user's other work.
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        impl->resampler = soxr_create(info.samplerate, outputRate, 1, &error, &io, &quality, &runtime);
        if (!impl->resampler) {
            error_ = name + ": unsupported sample rate " + std::to_string(info.samplerate) + " Hz (" +
                     Reason(error) + ")";
            return false;
        }
    }
    impl_ = std::move(impl);
    name_ = name;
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
            got = r.Convert(want);
            src = r.converted.data();
        } else {
            got = r.failed ? 0 : r.DecodeChunk(want);
        }
        if (got <= 0) {
            r.ended = true;
            break;
        }
        for (long i = 0; i < got; ++i) out[done + i] = ToSample(src[i]);
        done += static_cast<int>(got);
    }
    if (r.ended && r.failed && !failed_) {
        failed_ = true;
        char at[32];
        std::snprintf(at, sizeof at, "%.3f",
                      static_cast<double>(r.decoded) / static_cast<double>(r.info.samplerate));
        error_ = name_ + ": cannot decode past " + at + " s (" + r.failure + ")";
    }
    return done;
}

bool AudioFileReader::Rewind() {
    if (!impl_ || failed_) return false;
    if (sf_seek(impl_->file, 0, SEEK_SET) < 0) return false;
    if (impl_->resampler) soxr_clear(impl_->resampler);
    impl_->monoUsed = impl_->monoHeld = 0;
    impl_->decoded = 0;
    impl_->inputEnded = false;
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
