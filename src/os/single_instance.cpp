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
constexpr char kAnswer = 'K';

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

SingleInstance::Result SingleInstance::Acquire() {
    const Result result = Take();
    const std::string lock = PrintableName(lockPath_);
    if (result == Result::kForeignLock) {
        error_ = Status(kExitFile, "the lock file " + lock +
                                       " belongs to another user; remove it or set XDG_RUNTIME_DIR");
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
    const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // A name that is there but cannot be opened (another user's file,
        // a symbolic link planted in its place) is not ours to use.
        if (errno == EACCES || errno == ELOOP || errno == EPERM) return Result::kForeignLock;
        return Result::kFirst;  // no lock to be had: run rather than refuse
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != getuid() || !S_ISREG(st.st_mode)) {
        close(fd);
        return Result::kForeignLock;
    }
    if (!LockWholeFile(fd)) {
        close(fd);
        return AskToRaise() ? Result::kRaised : Result::kNotAnswering;
    }
    lockFd_ = fd;
    Listen();  // without a socket this instance runs, it just cannot be raised
    return Result::kFirst;
}

bool SingleInstance::Listen() {
    sockaddr_un address;
    if (!FillAddress(socketPath_, &address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Holding the lock makes any socket file left there a dead one.
    unlink(socketPath_.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return false;
    }
    listenFd_ = fd;
    return true;
}

bool SingleInstance::AskToRaise() const {
    sockaddr_un address;
    if (!FillAddress(socketPath_, &address)) return false;
    // The first instance may hold the lock and not listen yet: try for a
    // little while.
    for (int attempt = 0; attempt < 25; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            // The answer proves that the holder of the lock is alive and
            // ours: a stopped or hung instance accepts nothing, and a socket
            // another user put there is not listened to.
            bool answered = false;
            if (PeerIsThisUser(fd)) {
                // The connection itself is the request; the byte is only
                // courtesy. A quick first instance may have answered and
                // closed before it is sent, so its send may fail while the
                // answer waits to be read.
                (void)!send(fd, &kRequest, 1, MSG_NOSIGNAL);
                pollfd wait = {fd, POLLIN, 0};
                char answer = 0;
                answered = poll(&wait, 1, kAnswerMs) == 1 && recv(fd, &answer, 1, MSG_DONTWAIT) == 1 &&
                           answer == kAnswer;
            }
            close(fd);
            return answered;
        }
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool SingleInstance::PollRaise() {
    if (listenFd_ < 0) return false;
    bool raise = false;
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        // Any connection asks for a raise; the byte is read only to be
        // polite and never waited for. The answer tells the asker that the
        // request arrived.
        char request;
        (void)!recv(fd, &request, 1, MSG_DONTWAIT);
        (void)!send(fd, &kAnswer, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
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
