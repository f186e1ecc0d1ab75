// A wave-input device that the test drives: it records whatever the test feeds it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "audio/wave_in_base.h"

namespace qx {

// Test double of the host device. The buffer rules are the product's own
// (WaveInBase); the test plays the sound card's part with Feed, and chooses
// how many devices there are and what each Open returns.
class TestWaveIn final : public WaveInBase {
public:
    std::vector<int> openResults{0};  // result of Open for device 0, 1, ...
    std::atomic<int> opens{0}, starts{0}, stops{0}, closes{0};
    std::atomic<bool> running{false};
    std::string name;  // what SourceName gives

    const char* SourceName() const override { return name.c_str(); }

    unsigned DeviceCount() override { return static_cast<unsigned>(openResults.size()); }

    // Records count samples, as a sound card would from its own thread.
    void Feed(const int16_t* samples, size_t count) {
        Deliver(reinterpret_cast<const uint8_t*>(samples), count * 2);
    }

    // Records `count` samples of a rising ramp that continues across calls
    // (16-bit, wrapping), so a reader can tell order, gaps and stale data.
    void FeedRamp(size_t count) {
        std::vector<int16_t> s(count);
        for (auto& v : s) v = static_cast<int16_t>(next_++);
        Feed(s.data(), count);
    }
    uint16_t NextRampValue() const { return next_; }

protected:
    int OpenSource(unsigned device, const PcmFormat&) override {
        ++opens;
        return device < openResults.size() ? openResults[device] : kWaveInNoDevice;
    }
    void StartSource() override { ++starts; running = true; }
    void StopSource() override { ++stops; running = false; }
    void CloseSource() override { ++closes; running = false; }

private:
    uint16_t next_ = 0;
};

// Polls `done` every millisecond for up to five seconds; true when it held.
template <typename Pred>
bool WaitUntil(Pred done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qx
