// One tuner per user: a lock file, and a local socket on which later starts ask for a raise.
#pragma once

#include <string>

#include "base/status.h"

namespace qx {

// The first start takes an exclusive POSIX record lock (fcntl F_SETLK) on
// "<name>.lock" in the directory and listens on the unix socket
// "<name>.sock" beside it. A later start finds the lock taken, connects to
// the socket, writes one byte (a request to raise the window) and waits for
// the first one's answer, one byte back. The directory is $XDG_RUNTIME_DIR
// (private to the user) or, without one, the temp dir, where the names
// carry the user id so that users do not share them.
//
// A record lock belongs to the process alone: a child that a library
// forks (SDL draws an X11 message box in one) does not hold it, and it goes
// with the process, so a killed instance never blocks the next start; a
// stale socket file is replaced by the next first instance. A lock file
// that belongs to another user (anyone can create the name first in a
// shared temp dir) is never used: Acquire says kForeignLock. When the lock
// file cannot be created at all, Acquire says kFirst: a second window is a
// lesser evil than no tuner.
//
// Cost: Acquire a few system calls; a later start waits at most about half
// a second for a first instance that does not listen yet, and kAnswerMs for
// its answer. PollRaise one non-blocking accept per call. Not thread-safe;
// one object per process is meant (two in one process share its record
// lock).
class SingleInstance {
public:
    enum class Result {
        kFirst,         // this is the only instance: it holds the lock and listens
        kRaised,        // another instance holds the lock and was raised
        kNotAnswering,  // another instance holds the lock and did not answer (stopped, hung, busy)
        kForeignLock,   // the lock file belongs to another user: refused
    };
    // How long a later start waits for the first one's answer.
    static constexpr int kAnswerMs = 3000;

    // `directory` empty: DefaultDirectory().
    explicit SingleInstance(std::string name = "quillorax", std::string directory = "");
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or asks the instance that holds it to raise its window.
    // kNotAnswering and kForeignLock are refusals: Error() then says why in
    // one line naming the lock file, with code kExitFile; otherwise it is Ok.
    Result Acquire();
    const Status& Error() const { return error_; }
    // True once for each raise request that arrived since the last call
    // (several requests at once count as one); each is answered. Never blocks.
    bool PollRaise();
    // Gives up the lock and the socket (also done by the destructor).
    void Release();

    bool Held() const { return lockFd_ >= 0; }
    const std::string& LockPath() const { return lockPath_; }
    const std::string& SocketPath() const { return socketPath_; }

    // $XDG_RUNTIME_DIR when it is set and absolute, else $TMPDIR, else /tmp.
    static std::string DefaultDirectory();

private:
    Result Take();
    bool Listen();
    // True when the instance on the socket answered the request.
    bool AskToRaise() const;

    std::string lockPath_;
    std::string socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    Status error_;
};

}  // namespace qx
