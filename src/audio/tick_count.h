// The millisecond tick count: the monotonic clock in milliseconds, wrapping in 32 bits.
#pragma once

#include <chrono>
#include <cstdint>

namespace qx {

// Milliseconds of the steady clock, cut to 32 bits, so the count wraps after
// about 49.7 days. Only differences mean anything: take them as unsigned
// 32-bit subtractions (now - then), which stay right across the wrap.
// Costs one clock read; safe from any thread.
inline uint32_t TickCount() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}

}  // namespace qx
