// One tuner per user: a lock file, and a local socket on which later starts ask for a raise.
#pragma once

#include <string>

namespace qx {

// The first start takes an exclusive flock on "<name>.lock" in the
// directory and listens on the unix socket "<name>.sock" beside it. A later
// start finds the lock taken, connects to the socket, writes one byte (a
// request to raise the window) and learns that it must end. The directory is
// $XDG_RUNTIME_DIR (private to the user) or, without one, the temp dir, where
// the names carry the user id so that users do not share them.
//
// The lock goes with the process, so a crashed instance never blocks the
// next start; a stale socket file is replaced by the next first instance.
// When the lock file cannot be created at all, Acquire returns true: a
// second window is a lesser evil than no tuner.
//
// Cost: Acquire a few system calls (a later start waits at most about half a
// second for a first instance that is still starting up); PollRaise one
// non-blocking accept per call. Not thread-safe; one object per process is
// meant, but a second object (another thread, another process) sees the
// first one's lock like another process would.
class SingleInstance {
public:
    // `directory` empty: DefaultDirectory().
    explicit SingleInstance(std::string name = "quillorax", std::string directory = "");
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the only instance (it now holds the lock and
    // listens). False when another instance holds the lock; that instance
    // has then been asked to raise its window.
    bool Acquire();
    // True once for each raise request that arrived since the last call
    // (several requests at once count as one). Never blocks.
    bool PollRaise();
    // Gives up the lock and the socket (also done by the destructor).
    void Release();

    bool Held() const { return lockFd_ >= 0; }
    const std::string& LockPath() const { return lockPath_; }
    const std::string& SocketPath() const { return socketPath_; }

    // $XDG_RUNTIME_DIR when it is set and absolute, else $TMPDIR, else /tmp.
    static std::string DefaultDirectory();

private:
    bool Listen();
    bool AskToRaise() const;

    std::string lockPath_;
    std::string socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
};

}  // namespace qx
