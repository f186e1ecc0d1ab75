// Audio file decoding (libsndfile), down-mix and rate conversion (libsoxr).
#include "media/audio_file_reader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <mpg123.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "media/declared_length.h"
#include "media/flac_reader.h"
#include "os/printable_name.h"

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

// Frames decoded per libsndfile call: large, so that the reader and a
// decoder thread hand over a block only every third of a second at 44.1 kHz.
constexpr int kChunkFrames = 16384;
// Blocks a decoder thread may run ahead. A thread that filled them all
// rests until half are free again, and the reader wakes it only then: a
// wake-up per four blocks, not per block.
constexpr int kAheadBlocks = 8;
// Frames of a FLAC file decoded in one turn when two threads take turns
// (about 24 s at 44.1 kHz): long, as each turn costs a seek.
constexpr int64_t kSegmentFrames = int64_t{1} << 20;
// Samples per second (rate times channels) up to which one FLAC decoder
// keeps pace with the reader's conversion and analysis: an hour of 44.1 kHz
// mono costs libFLAC about 1.2 s of CPU and the reader about 1.0 s. There a
// second decoder only takes turns on the two cores with the reader, which
// then waits for its share (1.45 s against 1.2 s on two idle cores); twice
// as many samples to decode are worth a second decoder.
constexpr int64_t kOneDecoderSamplesPerSecond = 48000;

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

// One handle on the file (libFLAC's for FLAC, libsndfile's for the rest)
// and the blocks of mono samples (at the source rate) it decodes into, in
// turn. Without a thread it fills block 0 when asked; with one, it runs up
// to kAheadBlocks blocks ahead.
struct Decoder {
    struct Block {
        std::vector<float> samples;  // kChunkFrames
        size_t count = 0;            // 0: the end (or the fault) of the data
    };

    SNDFILE* file = nullptr;
    std::unique_ptr<FlacReader> flac;  // in place of `file` for FLAC
    int channels = 1;
    std::vector<float> interleaved;  // kChunkFrames * channels, when more than one
    Block blocks[kAheadBlocks];
    int ready = 0;          // blocks decoded and not yet given back (Impl::mutex)
    int64_t position = 0;   // the next source frame
    bool failed = false;
    std::string failure;    // the decoder's reason when failed
    std::thread thread;

    ~Decoder() {
        if (file) sf_close(file);
    }

    // Counts a read of `got` of `wanted` frames. A short read is the end of
    // the file unless the decoder reports an error, which ends the data
    // just the same but is kept.
    sf_count_t Count(sf_count_t got, sf_count_t wanted) {
        if (got < wanted && !failed) {
            if (flac ? flac->Failed() : sf_error(file) != SF_ERR_NO_ERROR) {
                failed = true;
                failure = flac ? flac->Failure() : Reason(sf_strerror(file));
            }
        }
        if (got <= 0) return 0;
        position += got;
        return got;
    }

    // Decodes up to `frames` (<= kChunkFrames) frames into `mono`; returns how many.
    size_t Decode(float* mono, int frames) {
        if (failed) return 0;
        if (flac) return static_cast<size_t>(Count(flac->ReadMono(mono, frames), frames));
        if (channels == 1) return static_cast<size_t>(Count(sf_readf_float(file, mono, frames), frames));
        const sf_count_t got = Count(sf_readf_float(file, interleaved.data(), frames), frames);
        const float scale = 1.0f / static_cast<float>(channels);
        for (sf_count_t i = 0; i < got; ++i) {
            const float* frame = &interleaved[static_cast<size_t>(i * channels)];
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += frame[c];
            mono[i] = sum * scale;
        }
        return static_cast<size_t>(got);
    }

    // Up to `frames` 16-bit samples as stored (a 16-bit mono file).
    long Shorts(int16_t* out, int frames) {
        if (failed) return 0;
        const sf_count_t got = flac ? flac->ReadShorts(out, frames) : sf_readf_short(file, out, frames);
        return static_cast<long>(Count(got, frames));
    }

    // The next frame decoded is `frame`; false if the file cannot seek there.
    bool SeekTo(int64_t frame) {
        if (!(flac ? flac->Seek(frame) : sf_seek(file, frame, SEEK_SET) >= 0)) return false;
        position = frame;
        return true;
    }

    bool Seek(int64_t frame) { return position == frame || SeekTo(frame); }

    // Why a seek inside the data failed.
    std::string SeekFailure() const { return flac ? "flac decoder cannot seek" : Reason(sf_strerror(file)); }
};

// Opens a libFLAC decoder on `path` for a FLAC file that libsndfile read as
// `info`; null when it cannot (then libsndfile decodes the file).
std::unique_ptr<FlacReader> OpenFlac(const char* path, const SF_INFO& info) {
    if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC) return nullptr;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto flac = std::make_unique<FlacReader>();
    if (!flac->Open(fd) || flac->Channels() != info.channels || flac->Rate() != info.samplerate) return nullptr;
    return flac;
}

struct AudioFileReader::Impl {
    SF_INFO info{};
    // The length the file declares, in source frames (DeclaredFrames; 0:
    // not declared, or only estimated).
    int64_t declaredFrames = 0;
    soxr_t resampler = nullptr;  // null when the file is at the output rate
    double ratio = 1.0;          // output rate / source rate
    bool shorts = false;         // 16-bit mono at the output rate: samples as stored

    // Decoding. With threads, FLAC (the costliest to decode) gets two
    // handles that take turns by segment: while the reader takes one's
    // segment, the other decodes the next, so decoding runs on two cores.
    Decoder decoders[2];
    int decoderCount = 1;
    int64_t segment = INT64_MAX;  // frames per turn
    bool ahead = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;  // guarded

    // Reading side.
    int current = 0;             // decoder whose segment is being read
    int64_t segmentTaken = 0;    // frames of that segment taken
    int next[2] = {0, 0};        // each decoder's block to take next
    Decoder::Block* held = nullptr;
    size_t used = 0;             // of held->count, already taken
    bool inputEnded = false;     // no more decoded samples
    bool ended = false;          // nor has the resampler
    bool failed = false;         // the outcome, once inputEnded
    std::string failure;
    int64_t stoppedAt = 0;       // source frame where the data stopped
    int64_t delivered = 0;       // samples Read has given out (and Skip passed over)

    ~Impl() {
        StopDecoders();
        if (resampler) soxr_delete(resampler);
    }

    void DecodeAhead(int index) {
        Decoder& d = decoders[index];
        int slot = 0;
        for (int64_t turn = index;; turn += decoderCount) {
            int64_t left = segment;
            bool stop = false;
            if (!d.Seek(turn * segment)) {
                // Past the end is the end; anywhere else, the file's fault.
                if (turn * segment < info.frames) {
                    d.failed = true;
                    d.failure = d.SeekFailure();
                }
                d.position = turn * segment;
                stop = true;
            }
            while (left > 0 || stop) {
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    if (d.ready == kAheadBlocks) {
                        changed.wait(lock, [&] { return stopping || d.ready <= kAheadBlocks / 2; });
                    }
                    if (stopping) return;
                }
                Decoder::Block& block = d.blocks[slot];
                block.count = stop ? 0 : d.Decode(block.samples.data(),
                                                  static_cast<int>(std::min<int64_t>(kChunkFrames, left)));
                slot = (slot + 1) % kAheadBlocks;
                bool first = false;  // the reader may be waiting for it
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    first = ++d.ready == 1;
                }
                if (first) changed.notify_all();
                if (block.count == 0) return;
                left -= static_cast<int64_t>(block.count);
            }
        }
    }

    void StartDecoders() {
        if (!ahead) return;
        for (int i = 0; i < decoderCount; ++i) decoders[i].thread = std::thread(&Impl::DecodeAhead, this, i);
    }

    void StopDecoders() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        for (Decoder& d : decoders) {
            if (d.thread.joinable()) d.thread.join();
        }
        stopping = false;
    }

    // Makes decoded samples available at held + used; false at the end.
    bool Refill() {
        if (held && used < held->count) return true;
        if (inputEnded) return false;
        if (!ahead) {
            held = &decoders[0].blocks[0];
            held->count = decoders[0].Decode(held->samples.data(), kChunkFrames);
        } else {
            std::unique_lock<std::mutex> lock(mutex);
            // Given back: its decoder may refill it, and is woken once half are free.
            if (held && --decoders[current].ready == kAheadBlocks / 2) changed.notify_all();
            if (segmentTaken == segment) {
                current = (current + 1) % decoderCount;
                segmentTaken = 0;
            }
            Decoder& d = decoders[current];
            changed.wait(lock, [&] { return d.ready > 0; });
            held = &d.blocks[next[current]];
            next[current] = (next[current] + 1) % kAheadBlocks;
        }
        used = 0;
        segmentTaken += static_cast<int64_t>(held->count);
        if (held->count > 0) return true;
        // The decoder that ran out tells why (synchronised by the block's handover).
        const Decoder& d = decoders[current];
        inputEnded = true;
        failed = d.failed;
        failure = d.failure;
        stoppedAt = d.position;
        return false;
    }

    // Up to `want` converted samples into `out`; 0 once all is out.
    long Convert(int16_t* out, int want) {
        for (;;) {
            const bool more = Refill();
            size_t took = 0;
            size_t made = 0;
            // No input after the end tells the resampler to flush its filter.
            const soxr_error_t error =
                more ? soxr_process(resampler, held->samples.data() + used, held->count - used, &took, out,
                                    static_cast<size_t>(want), &made)
                     : soxr_process(resampler, nullptr, 0, nullptr, out, static_cast<size_t>(want), &made);
            if (error) {
                StopDecoders();
                inputEnded = true;
                failed = true;
                failure = Reason(error);
                return 0;
            }
            used += took;
            if (made > 0 || !more) return static_cast<long>(made);
        }
    }

    // Up to `want` samples without conversion but down-mixed into `out`.
    long Pass(int16_t* out, int want) {
        if (!Refill()) return 0;
        const size_t n = std::min(static_cast<size_t>(want), held->count - used);
        const float* from = held->samples.data() + used;
        for (size_t i = 0; i < n; ++i) out[i] = ToSample(from[i]);
        used += n;
        return static_cast<long>(n);
    }

    // Up to `want` 16-bit samples as stored (mono at the output rate).
    long Shorts(int16_t* out, int want) {
        Decoder& d = decoders[0];
        const long got = d.Shorts(out, want);
        if (got > 0) return got;
        inputEnded = true;
        failed = d.failed;
        failure = d.failure;
        stoppedAt = d.position;
        return 0;
    }

    // Back to the first frame, decoders stopped; false if the file cannot seek.
    bool Restart() {
        for (int i = 0; i < decoderCount; ++i) {
            Decoder& d = decoders[i];
            if (!d.SeekTo(0)) return false;
            d.ready = 0;
            next[i] = 0;
        }
        if (resampler) soxr_clear(resampler);
        current = 0;
        segmentTaken = 0;
        held = nullptr;
        used = 0;
        inputEnded = ended = failed = false;
        failure.clear();
        stoppedAt = 0;
        delivered = 0;
        return true;
    }
};

AudioFileReader::AudioFileReader() = default;
AudioFileReader::~AudioFileReader() = default;

Status AudioFileReader::Refuse(const std::string& reason) {
    error_ = Status(kExitFile, reason);
    return error_;
}

Status AudioFileReader::Open(const char* path, int outputRate, bool decodeAhead) {
    Close();
    error_ = Status();
    failed_ = false;
    const std::string name = PrintableName(path);

    // Opened by descriptor so that "-" is a file name, not standard input,
    // and so that a directory is told apart from a damaged file.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return Refuse(name + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return Refuse(name + ": is a directory");
    }

    auto impl = std::make_unique<Impl>();
    impl->decoders[0].file = sf_open_fd(fd, SFM_READ, &impl->info, SF_TRUE);
    if (impl->decoders[0].file) {
        // What the header states, where it states it exactly: an MP3's
        // length without a frame count is an estimate and holds nothing to it.
        impl->declaredFrames = DeclaredFrames(fd, impl->info);
    }
    if (!impl->decoders[0].file) {
        // When the MPEG decoder finds no frame, libsndfile says "File does
        // not exist or is not a regular file (possibly a pipe?)": misleading
        // for an ordinary file that merely holds no audio it can decode.
        std::string reason = Reason(sf_strerror(nullptr));
        if (S_ISREG(st.st_mode) && reason.find("not a regular file") != std::string::npos) {
            reason = "no decodable audio data";
        }
        return Refuse(name + ": not an audio file (" + reason + ")");
    }
    const SF_INFO& info = impl->info;
    if (info.channels <= 0 || info.samplerate <= 0) {
        return Refuse(name + ": audio file without channels or sample rate");
    }
    // FLAC files are decoded by libFLAC itself: the same samples, for a
    // fifth less work than through libsndfile.
    if ((impl->decoders[0].flac = OpenFlac(path, info)) != nullptr) {
        sf_close(impl->decoders[0].file);
        impl->decoders[0].file = nullptr;
    }
    impl->ratio = static_cast<double>(outputRate) / static_cast<double>(info.samplerate);
    impl->shorts = info.samplerate == outputRate && info.channels == 1 &&
                   (info.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16;
    impl->ahead = decodeAhead && !impl->shorts;
    // A second handle for FLAC files longer than two turns and costlier to
    // decode than one decoder keeps up with; both decoders seek in them to
    // the exact frame.
    if (impl->ahead && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC && info.seekable &&
        info.frames > 2 * kSegmentFrames &&
        int64_t{info.samplerate} * info.channels > kOneDecoderSamplesPerSecond) {
        Decoder& second = impl->decoders[1];
        if (impl->decoders[0].flac) {
            second.flac = OpenFlac(path, info);
        } else {
            SF_INFO secondInfo{};
            const int fd2 = ::open(path, O_RDONLY | O_CLOEXEC);
            second.file = fd2 < 0 ? nullptr : sf_open_fd(fd2, SFM_READ, &secondInfo, SF_TRUE);
            if (second.file && (secondInfo.frames != info.frames || secondInfo.channels != info.channels)) {
                sf_close(second.file);
                second.file = nullptr;
            }
        }
        if (second.flac || second.file) {
            impl->decoderCount = 2;
            impl->segment = kSegmentFrames;
        }
    }
    for (int i = 0; i < impl->decoderCount; ++i) {
        Decoder& d = impl->decoders[i];
        d.channels = info.channels;
        if (info.channels > 1 && !d.flac) {
            d.interleaved.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(info.channels));
        }
        for (int b = 0; b < (impl->ahead ? kAheadBlocks : 1); ++b) d.blocks[b].samples.resize(kChunkFrames);
    }
    if (info.samplerate != outputRate) {
        // High quality (20-bit) costs a fraction of decoding the file; one
        // thread, as the analysis runs beside the user's other work. The
        // output is rounded to 16 bits without dither, as ToSample does.
        soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_INT16_I);
        io.flags |= SOXR_NO_DITHER;
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
        soxr_error_t error = nullptr;
        impl->resampler = soxr_create(info.samplerate, outputRate, 1, &error, &io, &quality, &runtime);
        if (!impl->resampler) {
            return Refuse(name + ": unsupported sample rate " + std::to_string(info.samplerate) + " Hz (" +
                     Reason(error) + ")");
        }
    }
    try {
        impl->StartDecoders();
    } catch (const std::system_error& e) {
        return Refuse(name + ": cannot start decoding (" + e.what() + ")");
    }
    impl_ = std::move(impl);
    name_ = name;
    return Status();
}

void AudioFileReader::Close() { impl_.reset(); }

bool AudioFileReader::IsOpen() const { return impl_ != nullptr; }

int AudioFileReader::Read(int16_t* out, int count) {
    if (!impl_ || count <= 0) return 0;
    Impl& r = *impl_;
    int done = 0;
    while (done < count && !r.ended) {
        long got = 0;
        if (r.resampler) {
            got = r.Convert(out + done, count - done);  // after a failure, what it still holds
        } else if (r.shorts) {
            got = r.Shorts(out + done, count - done);
        } else {
            got = r.Pass(out + done, count - done);
        }
        if (got <= 0) {
            r.ended = true;
            break;
        }
        done += static_cast<int>(got);
    }
    r.delivered += done;
    // Data that ends before the length the header declares is a damaged
    // file, not a short recording: reported as a decode error is.
    if (r.ended && !r.failed && r.stoppedAt < r.declaredFrames) {
        r.failed = true;
        char declared[32];
        std::snprintf(declared, sizeof declared, "%.3f",
                      static_cast<double>(r.declaredFrames) / static_cast<double>(r.info.samplerate));
        r.failure = std::string("the file ends before its declared length of ") + declared + " s";
    }
    if (r.ended && r.failed && !failed_) {
        failed_ = true;
        char at[32];
        std::snprintf(at, sizeof at, "%.3f",
                      static_cast<double>(r.stoppedAt) / static_cast<double>(r.info.samplerate));
        error_ = Status(kExitFile, name_ + ": cannot decode past " + at + " s (" + r.failure + ")");
    }
    return done;
}

bool AudioFileReader::Rewind() {
    if (!impl_ || failed_) return false;
    Impl& r = *impl_;
    r.StopDecoders();
    if (!r.Restart()) return false;
    try {
        r.StartDecoders();
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

bool AudioFileReader::Skip(int64_t count) {
    if (!impl_ || count < 0) return false;
    Impl& r = *impl_;
    if (r.ended) return true;
    Decoder& d = r.decoders[0];
    if (r.ahead || d.failed || !r.info.seekable) return false;
    // By the output's own count: the converter holds input it has taken
    // but not yet given out, so the file's position runs ahead of it.
    const int64_t after = r.delivered + count;
    const int64_t target = r.resampler ? std::llround(static_cast<double>(after) / r.ratio) : after;
    if (r.info.frames > 0 && target >= r.info.frames) {
        // Passed over to the end, not cut short: the data went as far as
        // the file says it does.
        r.inputEnded = r.ended = true;
        r.stoppedAt = std::max<int64_t>(r.stoppedAt, r.declaredFrames);
        return true;
    }
    if (!d.SeekTo(target)) return false;
    r.delivered = after;
    r.held = nullptr;
    r.used = 0;
    if (r.resampler) soxr_clear(r.resampler);
    return true;
}

int AudioFileReader::SourceRate() const { return impl_ ? impl_->info.samplerate : 0; }

int AudioFileReader::SourceChannels() const { return impl_ ? impl_->info.channels : 0; }

int64_t AudioFileReader::ExpectedSamples() const {
    if (!impl_ || impl_->info.frames <= 0 || impl_->info.frames == SF_COUNT_MAX) return 0;
    return static_cast<int64_t>(static_cast<double>(impl_->info.frames) * impl_->ratio);
}

}  // namespace qx
