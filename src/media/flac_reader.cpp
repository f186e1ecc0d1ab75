// FLAC decoding with libFLAC, converted once into the caller's samples.
#include "media/flac_reader.h"

#include <FLAC/stream_decoder.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace qx {

struct FlacReader::Impl {
    FLAC__StreamDecoder* decoder = nullptr;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    bool sawInfo = false;

    // The read in progress: where the write callback puts the samples.
    void* out = nullptr;
    bool shorts = false;
    int want = 0;
    int got = 0;

    // The part of the last frame that did not fit, as decoded (a row of
    // `stride` samples per channel).
    std::vector<FLAC__int32> rest;
    size_t stride = 0;
    unsigned restBits = 0;
    size_t restAt = 0;
    size_t restCount = 0;

    int64_t next = 0;  // the frame the next read starts with
    bool ended = false;
    bool failed = false;
    std::string failure;

    ~Impl() {
        if (decoder) FLAC__stream_decoder_delete(decoder);  // closes the file
    }

    void Fail(const char* reason) {
        if (failed) return;
        failed = true;
        failure = reason;
    }

    // Samples [from, from + count) of the channels in `rows`, at the
    // frame's bit depth, into the read's buffer after what it holds.
    void Put(const FLAC__int32* const rows[], size_t from, size_t count, unsigned frameBits) {
        if (shorts) {
            int16_t* to = static_cast<int16_t*>(out) + got;
            const FLAC__int32* in = rows[0] + from;
            const int shift = 16 - static_cast<int>(frameBits);
            if (shift == 0) {
                for (size_t i = 0; i < count; ++i) to[i] = static_cast<int16_t>(in[i]);
            } else if (shift > 0) {
                for (size_t i = 0; i < count; ++i) to[i] = static_cast<int16_t>(in[i] * (1 << shift));
            } else {
                for (size_t i = 0; i < count; ++i) to[i] = static_cast<int16_t>(in[i] >> -shift);
            }
        } else {
            float* to = static_cast<float*>(out) + got;
            const float norm = static_cast<float>(1.0 / static_cast<double>(1u << (frameBits - 1)));
            if (channels == 1) {
                const FLAC__int32* in = rows[0] + from;
                for (size_t i = 0; i < count; ++i) to[i] = static_cast<float>(in[i]) * norm;
            } else {
                const float scale = 1.0f / static_cast<float>(channels);
                for (size_t i = 0; i < count; ++i) {
                    float sum = 0.0f;
                    for (int c = 0; c < channels; ++c) sum += static_cast<float>(rows[c][from + i]) * norm;
                    to[i] = sum * scale;
                }
            }
        }
        got += static_cast<int>(count);
    }

    void TakeRest() {
        const size_t n = std::min(restCount - restAt, static_cast<size_t>(want - got));
        if (n == 0) return;
        const FLAC__int32* rows[FLAC__MAX_CHANNELS];
        for (int c = 0; c < channels; ++c) rows[c] = rest.data() + static_cast<size_t>(c) * stride;
        Put(rows, restAt, n, restBits);
        restAt += n;
    }

    FLAC__StreamDecoderWriteStatus Write(const FLAC__Frame* frame, const FLAC__int32* const buffer[]) {
        // Nothing after a fault: the data ends where it went wrong.
        if (failed) return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        if (static_cast<int>(frame->header.channels) != channels) {
            Fail("flac channel changed mid stream");
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        const unsigned bitsHere = frame->header.bits_per_sample;
        if (bitsHere < 4 || bitsHere > 24) {
            Fail("unknown error in flac decoder");
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        const size_t n = frame->header.blocksize;
        const size_t now = std::min(n, static_cast<size_t>(want - got));
        Put(buffer, 0, now, bitsHere);
        if (now < n) {
            // Only a frame longer than the header's largest makes this allocate.
            if (stride < n) {
                stride = n;
                rest.resize(stride * static_cast<size_t>(channels));
            }
            for (int c = 0; c < channels; ++c) {
                std::memcpy(rest.data() + static_cast<size_t>(c) * stride, buffer[c] + now,
                            (n - now) * sizeof(FLAC__int32));
            }
            restBits = bitsHere;
            restAt = 0;
            restCount = n - now;
        }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    int Read(void* to, bool asShorts, int frames) {
        if (frames <= 0) return 0;
        out = to;
        shorts = asShorts;
        want = frames;
        got = 0;
        TakeRest();
        while (got < want && !failed && !ended) {
            const bool going = FLAC__stream_decoder_process_single(decoder);
            const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder);
            // The end of the file is the end of the data (the declared
            // length tells whether the file was complete; a frame cut short
            // is lost sync to libFLAC). Anything else that stops libFLAC,
            // such as a read error, is a fault.
            if (state == FLAC__STREAM_DECODER_END_OF_STREAM) {
                ended = true;
            } else if (!going || state == FLAC__STREAM_DECODER_ABORTED) {
                Fail("unknown error in flac decoder");
            }
        }
        out = nullptr;
        want = 0;
        next += got;
        return got;
    }

    // Seeks libFLAC to `frame`, keeping the part of its frame before it out.
    bool SeekTo(int64_t frame) {
        restAt = restCount = 0;
        // The frame that holds the target is written during the seek, from
        // the target on: all of it is kept for the next read.
        out = nullptr;
        want = got = 0;
        if (!FLAC__stream_decoder_seek_absolute(decoder, static_cast<FLAC__uint64>(frame))) {
            if (FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_SEEK_ERROR) {
                FLAC__stream_decoder_flush(decoder);
            }
            return false;
        }
        ended = FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_END_OF_STREAM;
        next = frame;
        return true;
    }

    static FLAC__StreamDecoderWriteStatus OnWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                  const FLAC__int32* const buffer[], void* self) {
        return static_cast<Impl*>(self)->Write(frame, buffer);
    }

    static void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self) {
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
        Impl& r = *static_cast<Impl*>(self);
        const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
        r.channels = static_cast<int>(info.channels);
        r.rate = static_cast<int>(info.sample_rate);
        r.bits = static_cast<int>(info.bits_per_sample);
        r.stride = std::max<unsigned>(info.max_blocksize, 1);
        r.sawInfo = true;
    }

    static void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self) {
        Impl& r = *static_cast<Impl*>(self);
        switch (status) {
            case FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC:
                r.Fail("flac decoder lost sync");
                break;
            case FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER:
                r.Fail("bad flac header");
                break;
            default:
                r.Fail("unknown error in flac decoder");
                break;
        }
    }
};

FlacReader::FlacReader() = default;
FlacReader::~FlacReader() = default;

bool FlacReader::Open(int fd) {
    impl_.reset();
    auto impl = std::make_unique<Impl>();
    impl->decoder = FLAC__stream_decoder_new();
    std::FILE* file = impl->decoder ? ::fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        ::close(fd);
        return false;
    }
    // The decoder owns the file from here on, even when it fails to start.
    if (FLAC__stream_decoder_init_FILE(impl->decoder, file, &Impl::OnWrite, &Impl::OnMetadata, &Impl::OnError,
                                       impl.get()) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        return false;
    }
    if (!FLAC__stream_decoder_process_until_end_of_metadata(impl->decoder) || impl->failed || !impl->sawInfo ||
        impl->channels < 1 || impl->channels > static_cast<int>(FLAC__MAX_CHANNELS) || impl->rate <= 0 ||
        (impl->bits != 8 && impl->bits != 16 && impl->bits != 24)) {
        return false;
    }
    impl->rest.resize(impl->stride * static_cast<size_t>(impl->channels));
    impl_ = std::move(impl);
    return true;
}

int FlacReader::Channels() const { return impl_ ? impl_->channels : 0; }
int FlacReader::Rate() const { return impl_ ? impl_->rate : 0; }

int FlacReader::ReadMono(float* out, int frames) { return impl_ ? impl_->Read(out, false, frames) : 0; }

int FlacReader::ReadShorts(int16_t* out, int frames) { return impl_ ? impl_->Read(out, true, frames) : 0; }

bool FlacReader::Seek(int64_t frame) {
    if (!impl_ || impl_->failed || frame < 0) return false;
    Impl& r = *impl_;
    if (r.SeekTo(frame)) return true;
    // A failed seek leaves libFLAC anywhere: back to where reading was.
    if (!r.SeekTo(r.next)) r.Fail("flac decoder cannot seek");
    return false;
}

bool FlacReader::Failed() const { return impl_ && impl_->failed; }

const std::string& FlacReader::Failure() const {
    static const std::string kNone;
    return impl_ ? impl_->failure : kNone;
}

}  // namespace qx
