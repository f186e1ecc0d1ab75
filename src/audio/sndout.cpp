// Sound output: the state record, the completion handler and the handshake
// with the writer.
#include "audio/sndout.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>

#include "audio/auto_reset_event.h"
#include "audio/tick_count.h"

namespace qx {
namespace Sndout {
namespace {

// Largest buffer we accept: its byte length must fit the descriptor.
constexpr int kMaxBlockLimit = 1 << 24;

struct State {
    AutoResetEvent dataReady;   // set by Write when a block is posted
    AutoResetEvent dataTaken;   // set by the handler once it has copied it
    WaveOut* device = nullptr;
    WaveOutBuffer buffers[2];
    uint32_t next = 0;          // buffer that completes next
    int16_t held = 0;           // last sample copied from a posted block
    const int16_t* source = nullptr;
    int32_t pending = 0;        // samples of the posted block
    int32_t maxBlock = 0;
    std::atomic<int32_t> underflows{0};
    std::atomic<int32_t> writes{0};
    std::atomic<bool> open{false};
    bool resting = false;       // the device is closed until the next Write
    bool paused = false;        // between Pause and Resume
    uint32_t lastWriteMs = 0;   // tick count of the last Write
};

State state;
int sampleRateOpened = 0;   // kept after Close
int32_t waitFail = 0;       // never reset

void FreeBuffers() {
    for (WaveOutBuffer& b : state.buffers) {
        delete[] b.data;
        b = WaveOutBuffer{};
    }
}

// Back to the closed state; the events are plain objects, so "closing" them
// is clearing their signal.
void ClearState() {
    state.dataReady.Reset();
    state.dataTaken.Reset();
    state.device = nullptr;
    state.next = 0;
    state.held = 0;
    state.source = nullptr;
    state.pending = 0;
    state.maxBlock = 0;
    state.underflows = 0;
    state.writes = 0;
    state.open = false;
    state.resting = false;
    state.paused = false;
    state.lastWriteMs = 0;
}

// Opens the resting device again, both buffers at the held level (what
// they held may be the tail of the last tone). False when it would not open.
bool Wake() {
    const int result = state.device->Open(sampleRateOpened, &OnBufferDone, &state);
    if (result != 0) return false;
    for (WaveOutBuffer& b : state.buffers) std::fill(b.data, b.data + b.bytes / 2, state.held);
    state.resting = false;
    state.next = 0;
    state.device->Submit(&state.buffers[0]);
    state.device->Submit(&state.buffers[1]);
    return true;
}

}  // namespace

int Open(WaveOut* device, int sampleRate, int maxBlock) {
    if (state.open) return kWaveOutAllocated;
    if (device == nullptr) return kWaveOutNoDriver;
    if (sampleRate < 1 || maxBlock < 1 || maxBlock > kMaxBlockLimit) return kWaveOutInvalidParam;
    const int result = device->Open(sampleRate, &OnBufferDone, &state);
    if (result != 0) return result;

    ClearState();
    state.device = device;
    state.maxBlock = maxBlock;
    for (WaveOutBuffer& b : state.buffers) {
        b.data = new (std::nothrow) int16_t[maxBlock]();  // silence
        b.bytes = maxBlock * 2;
        if (b.data == nullptr) {
            device->Close();
            FreeBuffers();
            ClearState();
            return kWaveOutNoMemory;
        }
    }
    sampleRateOpened = sampleRate;
    state.lastWriteMs = TickCount();  // rests a moment after, unless a tone plays
    state.open = true;
    state.next = 0;
    // The device plays silence until these arrive; from now on it always
    // holds both, except inside OnBufferDone.
    device->Submit(&state.buffers[0]);
    device->Submit(&state.buffers[1]);
    return 0;
}

void OnBufferDone(void* instance, WaveOutBuffer* /*buffer: the order says which*/) {
    State* s = static_cast<State*>(instance);
    if (s == nullptr || !s->open) return;
    WaveOutBuffer& d = s->buffers[s->next];
    if (s->dataReady.TryWait()) {
        d.bytes = s->pending * 2;
        if (s->source != nullptr) {
            std::memcpy(d.data, s->source, static_cast<std::size_t>(s->pending) * 2);
        }
        s->held = d.data[s->pending - 1];
        s->writes.fetch_add(1, std::memory_order_relaxed);
        s->dataTaken.Set();
    } else {
        // Nothing posted: hold the level where the last block ended, for the
        // length of the last block.
        std::fill(d.data, d.data + d.bytes / 2, s->held);
        s->underflows.fetch_add(1, std::memory_order_relaxed);
    }
    s->device->Submit(&d);
    s->next ^= 1u;
}

int Write(const int16_t* samples, int count) {
    if (!state.open) return 0;
    if (count < 1) return state.maxBlock;
    state.lastWriteMs = TickCount();
    if (state.resting && !state.paused && !Wake()) return 0;
    state.source = samples;
    state.pending = std::min(count, state.maxBlock);
    state.dataReady.Set();
    if (!state.dataTaken.Wait(std::chrono::milliseconds(kWriteWaitMs))) {
        ++waitFail;
        // Withdraw the block so no later completion copies it while the
        // caller renders the next one into the same memory. Taking the
        // signal back is atomic against the handler's test: if we get it,
        // the block was never touched; if the handler got it first, it is
        // copying right now and sets dataTaken without waiting on anything.
        if (!state.dataReady.TryWait()) state.dataTaken.Wait();
    }
    return state.maxBlock;
}

void Pause() {
    if (!state.open) return;
    state.paused = true;
    if (!state.resting) state.device->Pause();
}

void Resume() {
    if (!state.open) return;
    state.paused = false;
    if (state.resting) return;  // the next Write opens it
    state.device->Restart();
    // Buffers the device still holds are refused and stay queued as they are.
    state.device->Submit(&state.buffers[0]);
    state.device->Submit(&state.buffers[1]);
}

void Close() {
    if (!state.open) return;
    // Reset returns the buffers without completions; after it no handler runs.
    if (!state.resting) state.device->Reset();
    state.open = false;
    if (!state.resting) state.device->Close();
    FreeBuffers();
    ClearState();
}

void Rest() {
    if (!state.open || state.resting) return;
    // No Write runs (same thread), so no block is posted: nothing is lost.
    state.device->Reset();
    state.device->Close();
    state.dataReady.Reset();
    state.dataTaken.Reset();
    state.resting = true;
}

void RestWhenQuiet() {
    if (!state.open || state.resting) return;
    if (state.paused || TickCount() - state.lastWriteMs >= static_cast<uint32_t>(kQuietMs)) Rest();
}

bool Resting() { return state.resting; }

void FormatStats(char* text, std::size_t size) {
    if (text == nullptr || size == 0) return;
    if (!state.open) {
        std::snprintf(text, size, "Sndout not initialized or already closed");
        return;
    }
    std::snprintf(text, size, "nSndoutUnderflow = %ld\nnSndoutWrite = %ld\nLen = %ld\nWaitFail = %d",
                  static_cast<long>(state.underflows.load(std::memory_order_relaxed)),
                  static_cast<long>(state.writes.load(std::memory_order_relaxed)),
                  static_cast<long>(state.pending), static_cast<int>(waitFail));
}

int MaxBlock() { return state.maxBlock; }
int SampleRate() { return sampleRateOpened; }
bool IsOpen() { return state.open; }
int32_t nSndoutUnderflow() { return state.underflows.load(std::memory_order_relaxed); }
int32_t nSndoutWrite() { return state.writes.load(std::memory_order_relaxed); }
int32_t WaitFail() { return waitFail; }

}  // namespace Sndout
}  // namespace qx
