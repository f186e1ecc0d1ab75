// The live feed as OSC messages over UDP (liblo).
#pragma once

#include <string>

#include "base/status.h"
#include "os/feed_record.h"

namespace qx {

// The OSC addresses, one per kind of record:
//   /quillorax/reading  d t, f hz, s note, f cents, f target_hz, f level_db [, f strobe_cents]
//   /quillorax/note     d start, d end, s note, f mean_cents, f spread_cents,
//                       f settle_ms, f vibrato_hz, f vibrato_cents, i centred (1 or 0)
// Figures a note does not have are NaN.
constexpr char kOscReadingPath[] = "/quillorax/reading";
constexpr char kOscNotePath[] = "/quillorax/note";

// "HOST:PORT" (an IPv6 host in brackets): true, with the parts, when the
// port is a number from 1 to 65535 and the host is not empty.
bool SplitHostPort(const char* text, std::string& host, std::string& port);

// OscSender: an address the records are sent to, as UDP datagrams. Send
// does not wait for a reader (UDP); it is called from the feed's writer
// thread only. Not copyable.
class OscSender {
public:
    OscSender() = default;
    OscSender(const OscSender&) = delete;
    OscSender& operator=(const OscSender&) = delete;
    ~OscSender();

    // Ok, or a one-line reason: the value is not HOST:PORT, or the host
    // cannot be resolved.
    Status Open(const char* hostPort);
    bool IsOpen() const { return address_ != nullptr; }
    // False when the message could not be sent.
    bool Send(const FeedRecord& record);

private:
    void* address_ = nullptr;  // lo_address
};

}  // namespace qx
