// One tuner per user: flock on a lock file, raise requests over a unix socket.
#include "os/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>

#include "os/printable_name.h"

namespace qx {
namespace {

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// An exclusive record lock on the whole file, not waited for.
bool LockWholeFile(int fd) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &lock) == 0;
}

// The peer of a connected unix socket runs as this user.
bool PeerIsThisUser(int fd) {
    ucred peer = {};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == getuid();
}

constexpr char kRequest = 'R';
constexpr char kWordsRequest = 'O';
constexpr char kAnswer = 'K';
constexpr char kRefusal = 'E';

// Everything in `data` to a socket, or false.
bool SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Reads from `fd` into `into` until `complete` says the message is whole,
// the peer closes, `limit` bytes came or `ms` passed. True when complete.
template <typename Complete>
bool ReceiveUntil(int fd, std::string& into, size_t limit, int ms, Complete complete) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    char buffer[4096];
    while (!complete(into)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || into.size() >= limit) return false;
        pollfd wait = {fd, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return complete(into);
        into.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// The words of a complete 'O' request, or false while it is not complete
// (or malformed: then `bad` is set).
bool ParseWords(const std::string& request, std::vector<std::string>& words, bool& bad) {
    words.clear();
    bad = false;
    const size_t countEnd = request.find('\0', 1);
    if (countEnd == std::string::npos) return false;
    const std::string count = request.substr(1, countEnd - 1);
    if (count.empty() || count.size() > 6 || count.find_first_not_of("0123456789") != std::string::npos) {
        bad = true;
        return false;
    }
    const size_t n = std::stoul(count);
    size_t at = countEnd + 1;
    while (words.size() < n) {
        const size_t end = request.find('\0', at);
        if (end == std::string::npos) return false;
        words.push_back(request.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

}  // namespace

SingleInstance::SingleInstance(std::string name, std::string directory) {
    if (directory.empty()) directory = DefaultDirectory();
    // In a shared temp dir the user id keeps users apart.
    const bool shared = std::getenv("XDG_RUNTIME_DIR") == nullptr ||
                        directory != std::getenv("XDG_RUNTIME_DIR");
    const std::string base =
        directory + "/" + name + (shared ? "-" + std::to_string(getuid()) : std::string());
    lockPath_ = base + ".lock";
    socketPath_ = base + ".sock";
}

SingleInstance::~SingleInstance() { Release(); }

std::string SingleInstance::DefaultDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return runtime;
    const char* temp = std::getenv("TMPDIR");
    if (temp != nullptr && temp[0] == '/') return temp;
    return "/tmp";
}

SingleInstance::Result SingleInstance::Acquire(const std::vector<std::string>& words) {
    words_ = words;
    refusal_.clear();
    const Result result = Take();
    const std::string lock = PrintableName(lockPath_);
    if (result == Result::kRefused) {
        error_ = Status(kExitFile, refusal_.empty() ? std::string("the running Quillorax could not take the options")
                                                    : refusal_);
    } else if (result == Result::kForeignLock) {
        error_ = Status(kExitFile, refusal_);
    } else if (result == Result::kNotAnswering) {
        error_ = Status(kExitFile, "another Quillorax holds the lock " + lock +
                                       " but does not answer (stopped or busy); not starting a second one");
    } else {
        error_ = Status();
    }
    return result;
}

SingleInstance::Result SingleInstance::Take() {
    if (Held()) return Result::kFirst;
    const std::string lock = "the lock file " + PrintableName(lockPath_);
    const std::string remedy = "; remove it or set XDG_RUNTIME_DIR";
    const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const int error = errno;
        // A name that is there but cannot be opened (another user's file,
        // a symbolic link planted in its place), or a directory where this
        // user may not create it, is not ours to use.
        if (error == ELOOP) {
            refusal_ = lock + " is a symbolic link" + remedy;
            return Result::kForeignLock;
        }
        if (error != EACCES && error != EPERM) return Result::kFirst;  // no lock to be had: run rather than refuse
        const std::string dir = lockPath_.substr(0, lockPath_.rfind('/'));
        struct stat st;
        if (lstat(lockPath_.c_str(), &st) == 0 && st.st_uid != getuid()) {
            refusal_ = lock + " belongs to another user" + remedy;
        } else if (access(dir.empty() ? "/" : dir.c_str(), W_OK | X_OK) != 0) {
            refusal_ = "the directory " + PrintableName(dir) + " of " + lock + " cannot be used (" +
                       std::strerror(errno) + "); set XDG_RUNTIME_DIR to a directory of your own";
        } else {
            refusal_ = lock + " cannot be opened (" + std::strerror(error) + ")" + remedy;
        }
        return Result::kForeignLock;
    }
    struct stat st;
    const bool examined = fstat(fd, &st) == 0;
    if (!examined || st.st_uid != getuid() || !S_ISREG(st.st_mode)) {
        refusal_ = lock + (!examined               ? " cannot be examined"
                           : !S_ISREG(st.st_mode) ? " is not a regular file"
                                                  : " belongs to another user") +
                   remedy;
        close(fd);
        return Result::kForeignLock;
    }
    if (!LockWholeFile(fd)) {
        close(fd);
        return AskToRaise(words_, &refusal_);
    }
    lockFd_ = fd;
    Listen();  // without a socket this instance runs, it just cannot be raised
    return Result::kFirst;
}

bool SingleInstance::Listen() {
    warning_ = Status();
    const std::string unraisable = "; a second start cannot raise this window";
    sockaddr_un address;
    if (!FillAddress(socketPath_, &address)) {
        warning_ = Status(kExitFile, "the socket path " + PrintableName(socketPath_) + " is longer than " +
                                         std::to_string(sizeof address.sun_path - 1) + " bytes" + unraisable);
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        warning_ = Status(kExitFile, std::string("no socket: ") + std::strerror(errno) + unraisable);
        return false;
    }
    // Holding the lock makes any socket file left there a dead one.
    unlink(socketPath_.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        warning_ = Status(kExitFile, "cannot listen on " + PrintableName(socketPath_) + " (" +
                                         std::strerror(errno) + ")" + unraisable);
        close(fd);
        return false;
    }
    listenFd_ = fd;
    return true;
}

SingleInstance::Result SingleInstance::AskToRaise(const std::vector<std::string>& words,
                                                  std::string* reason) const {
    sockaddr_un address;
    if (!FillAddress(socketPath_, &address)) return Result::kNotAnswering;
    std::string request(1, words.empty() ? kRequest : kWordsRequest);
    if (!words.empty()) {
        request += std::to_string(words.size());
        request += '\0';
        for (const std::string& word : words) {
            request += word;
            request += '\0';
        }
    }
    // The first instance may hold the lock and not listen yet: try for a
    // little while.
    for (int attempt = 0; attempt < 25; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return Result::kNotAnswering;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // The answer proves that the holder of the lock is alive and
            // ours: a stopped or hung instance accepts nothing, and a socket
            // another user put there is not listened to.
            Result result = Result::kNotAnswering;
            if (PeerIsThisUser(fd)) {
                // A plain raise is the connection itself; the byte is only
                // courtesy. A quick first instance may have answered and
                // closed before it is sent, so its send may fail while the
                // answer waits to be read. Words must arrive whole.
                const bool sent = SendAll(fd, request);
                std::string answer;
                // The answer is whole when the first instance closes.
                ReceiveUntil(fd, answer, 4096, kAnswerMs, [](const std::string&) { return false; });
                if (!answer.empty() && answer[0] == kAnswer && (sent || words.empty())) {
                    result = Result::kRaised;
                } else if (!answer.empty() && answer[0] == kRefusal) {
                    if (reason != nullptr) *reason = answer.substr(1);
                    result = Result::kRefused;
                }
            }
            close(fd);
            return result;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Result::kNotAnswering;
}

void SingleInstance::Serve(int fd) {
    std::string request;
    std::vector<std::string> words;
    bool bad = false;
    // A plain raise may be the bare connection, its byte never sent.
    const bool whole = ReceiveUntil(fd, request, kMaxRequestBytes, kRequestMs, [&](const std::string& r) {
        if (r.empty()) return false;
        if (r[0] != kWordsRequest) return true;
        return ParseWords(r, words, bad) || bad;
    });
    std::string answer(1, kAnswer);
    if (!request.empty() && request[0] == kWordsRequest) {
        if (!whole || bad) {
            answer = std::string(1, kRefusal) + "the options did not arrive whole";
        } else if (handler_) {
            const std::string refused = handler_(words);
            if (!refused.empty()) answer = std::string(1, kRefusal) + refused;
        }
    }
    // Sent blocking (the socket is small and the peer reads it), then the
    // close tells the asker the answer is complete.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    timeval limit = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    (void)SendAll(fd, answer);
}

bool SingleInstance::PollRaise() {
    if (listenFd_ < 0) return false;
    bool raise = false;
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        // Any connection asks for a raise; the answer tells the asker that
        // the request arrived (and what became of its words).
        Serve(fd);
        close(fd);
        raise = true;
    }
    return raise;
}

void SingleInstance::Release() {
    if (listenFd_ >= 0) {
        close(listenFd_);
        listenFd_ = -1;
        unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        close(lockFd_);  // drops the record lock
        lockFd_ = -1;
    }
}

}  // namespace qx
