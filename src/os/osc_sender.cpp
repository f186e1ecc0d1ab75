// OscSender on liblo; the host is resolved once, at Open.
#include "os/osc_sender.h"

#include <lo/lo.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>

namespace qx {

bool SplitHostPort(const char* text, std::string& host, std::string& port) {
    if (text == nullptr) return false;
    const std::string s = text;
    const size_t colon = s.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size()) return false;
    host = s.substr(0, colon);
    port = s.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find_first_of("[] \t") != std::string::npos) return false;
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
    const long n = std::strtol(port.c_str(), nullptr, 10);
    return n >= 1 && n <= 65535;
}

OscSender::~OscSender() {
    if (address_ != nullptr) lo_address_free(static_cast<lo_address>(address_));
}

Status OscSender::Open(const char* hostPort) {
    std::string host, port;
    if (!SplitHostPort(hostPort, host, port)) return Status(2, "not HOST:PORT with a port from 1 to 65535");
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int resolved = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (resolved != 0) return Status(2, std::string("cannot resolve ") + host + ": " + gai_strerror(resolved));
    freeaddrinfo(found);
    lo_address a = lo_address_new(host.c_str(), port.c_str());
    if (a == nullptr) return Status(2, "cannot send to " + host + ":" + port);
    address_ = a;
    return Status();
}

bool OscSender::Send(const FeedRecord& r) {
    if (address_ == nullptr) return false;
    const lo_address a = static_cast<lo_address>(address_);
    int sent = -1;
    if (r.kind == FeedRecord::Kind::kNote) {
        sent = lo_send(a, kOscNotePath, "ddsfffffi", r.start, r.t, r.note, r.meanCents, r.spreadCents, r.settleMs,
                       r.vibratoHz, r.vibratoCents, r.vibratoCentred ? 1 : 0);
    } else if (r.hasStrobe) {
        sent = lo_send(a, kOscReadingPath, "dfsffff", r.t, r.hz, r.note, r.cents, r.targetHz, r.levelDb,
                       r.strobeCents);
    } else {
        sent = lo_send(a, kOscReadingPath, "dfsfff", r.t, r.hz, r.note, r.cents, r.targetHz, r.levelDb);
    }
    return sent >= 0;
}

}  // namespace qx
