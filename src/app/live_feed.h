// The live feed: --feed (JSON lines on stdout) and --osc HOST:PORT.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"
#include "os/feed_writer.h"
#include "os/osc_sender.h"
#include "tuner/note_history.h"
#include "tuner/tuner_view.h"

namespace qx {

// LiveFeed: each reading and each ended note of the live tuner as a
// record for the feed's writer thread (os/feed_writer.h), which writes
// and sends them; nothing here waits for a reader or allocates. The
// user-interface thread only.
class LiveFeed final : public NoteListener {
public:
    // lines: JSON lines on stdout; osc: "HOST:PORT" or empty. Ok, or code 2
    // with the reason for a bad --osc value.
    Status Open(bool lines, const std::string& osc);
    bool IsOpen() const { return open_; }
    // The view's latest reading, `hz`, at view.readingSeconds, with the
    // level of the samples it came from (LevelDb).
    void OnReading(const TunerView& view, float hz, float levelDb);
    void OnNote(const MeasuredNote& note) override;
    // Lets the writer finish (at most half a second), then ends it.
    void Close();
    uint64_t Lost() const { return writer_.Lost(); }
    uint64_t Written() const { return writer_.Written(); }

private:
    OscSender osc_;
    FeedWriter writer_;
    bool open_ = false;
};

// The level of `count` samples in dB of full scale (RMS); -120 for silence.
float LevelDb(const int16_t* samples, int count);

}  // namespace qx
