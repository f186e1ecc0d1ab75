// A recording as the microphone: an audio file delivered at real-time pace.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "audio/auto_reset_event.h"
#include "audio/gain_stage.h"
#include "audio/wave_in_base.h"
#include "media/audio_file_reader.h"

namespace qx {

// A wave-input device with one "device": a recording, decoded to 16-bit mono
// at the rate given to Load (AudioFileReader), handed to the queued buffers
// by a pacing thread at the pace of a real microphone, then silence once the
// recording has ended. A recording that cannot be decoded to its end is not
// silence: what came before the fault is delivered, then nothing more,
// Failed() turns true and the reason goes to the report stream as one line
// (stderr unless the owner shows it otherwise). The recording starts playing
// when input first starts and then runs on wall-clock time: what arrives
// while input is stopped, or while the device is closed for a restart, is
// lost as it would be from a microphone, and a reopen continues at the
// present. The samples pass the input gain stage (Gain()) on their way to the
// buffers, as a microphone's do.
// Costs the pacing thread one wake-up per device buffer, at the moment the
// buffer is due full (as a sound card's interrupt would), and one decode of
// that buffer's samples; while input is stopped, one wake-up every
// kIdleWaitMs and no decoding (one seek passes over what was lost when
// input starts again). No allocation after Load.
class FileWaveIn final : public WaveInBase {
public:
    static constexpr int kIdleWaitMs = 100;

    FileWaveIn() { gain_.Set(GainSetting::Off()); }  // gain off until the owner sets one
    ~FileWaveIn() override;

    // Opens the recording now, so that a file that cannot be read is known
    // before capture starts. Otherwise the Status (also kept as Error())
    // has a one-line reason that starts with the path.
    Status Load(const char* path, int sampleRate);
    // The reason after a failed Load, or once Failed() is true.
    const Status& Error() const { return refused_.IsOk() ? reader_.Error() : refused_; }
    // True once the recording stopped at a decoding fault (any thread may poll).
    bool Failed() const { return failed_.load(std::memory_order_acquire); }
    // Where the fault's line goes ("quillorax: " and Error()); null for
    // nowhere, when the owner polls Failed() and shows Error() itself.
    void ReportFailuresTo(std::FILE* stream) { report_ = stream; }

    unsigned DeviceCount() override { return reader_.IsOpen() ? 1 : 0; }

    // The gain between the recording and the buffers: set from any thread;
    // its level is that of the samples delivered.
    GainStage& Gain() { return gain_; }

protected:
    // Only 16-bit mono at the loaded rate: kWaveInBadFormat otherwise.
    int OpenSource(unsigned device, const PcmFormat& format) override;
    // The first start starts the recording's clock. Afterwards input on or
    // off is the buffer queue's own flag; the recording runs on regardless,
    // as sound goes on while a microphone is not recorded.
    void StartSource() override;  // also wakes the pacing thread
    void StopSource() override {}
    void CloseSource() override;

private:
    static constexpr int kChunk = 512;

    void Pace();
    // Milliseconds until the buffer being filled is due full; kIdleWaitMs
    // while input is stopped.
    int MsUntilBufferDue() const;
    int64_t SamplesDue() const;  // samples the clock has reached; 0 before the first start
    // The next count samples of the recording into chunk_; returns how
    // many to deliver: count, or fewer once the recording has failed.
    int Take(int count);

    AudioFileReader reader_;
    Status refused_;  // a path Load refused before the reader saw it
    GainStage gain_;  // used by the pacing thread
    int rate_ = 0;
    std::atomic<int64_t> startUs_{-1};  // steady clock at the first start, microseconds
    int64_t played_ = 0;          // pacing thread while open, owner otherwise
    bool lagging_ = false;        // pacing thread: input was stopped, played_ lags behind
    bool ended_ = false;
    std::atomic<bool> failed_{false};
    std::FILE* report_ = stderr;
    int16_t chunk_[kChunk] = {};
    std::thread thread_;
    AutoResetEvent wake_;             // input started, or stopping_ was set
    std::atomic<bool> stopping_{false};
};

}  // namespace qx
