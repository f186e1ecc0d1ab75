// One tuner per user: flock on a lock file, raise requests over a unix socket.
#include "os/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <thread>

namespace qx {
namespace {

bool FillAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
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

bool SingleInstance::Acquire() {
    if (Held()) return true;
    const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true;  // no lock to be had: run rather than refuse
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        AskToRaise();
        return false;
    }
    lockFd_ = fd;
    Listen();  // without a socket this instance runs, it just cannot be raised
    return true;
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
            const char request = 'R';
            const bool sent = send(fd, &request, 1, MSG_NOSIGNAL) == 1;
            close(fd);
            return sent;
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
        // polite and never waited for.
        char request;
        (void)!recv(fd, &request, 1, MSG_DONTWAIT);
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
        close(lockFd_);  // drops the lock
        lockFd_ = -1;
    }
}

}  // namespace qx
