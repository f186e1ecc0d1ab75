// One tuner per user: a lock file, and a local socket on which later starts ask for a raise.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/status.h"

namespace qx {

// The first start takes an exclusive POSIX record lock (fcntl F_SETLK) on
// "<name>.lock" in the directory and listens on the unix socket
// "<name>.sock" beside it. A later start finds the lock taken, connects to
// the socket, sends its request and waits for the first one's answer. The
// request is the byte 'R' (raise the window), or 'O', the number of words
// in decimal and a NUL, then that many words, each ended by a NUL: the
// later start's command-line words, which the first applies (through the
// handler its owner sets) before it answers. The answer is 'K' (done), or
// 'E' and a one-line reason (the words could not be applied), and the
// first then closes the connection. The directory is $XDG_RUNTIME_DIR
// (private to the user) or, without one, the temp dir, where the names
// carry the user id so that users do not share them.
//
// A record lock belongs to the process alone: a child that a library
// forks (SDL draws an X11 message box in one) does not hold it, and it goes
// with the process, so a killed instance never blocks the next start; a
// stale socket file is replaced by the next first instance. A lock file
// that is not this user's to use (another user's: anyone can create the
// name first in a shared temp dir; a symbolic link or anything but a
// regular file in its place; a directory this user cannot write) is never
// used: Acquire says kForeignLock, and Error() says which of these it is.
// When the lock file cannot be created for any other reason, Acquire says
// kFirst: a second window is a lesser evil than no tuner. A first instance
// that cannot listen (a socket path too long for an address, or a name
// taken by something it cannot replace) runs all the same; Warning() then
// says that later starts cannot raise it.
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
        kRaised,        // another instance holds the lock, was raised and took the words
        kRefused,       // another instance was raised but could not apply the words
        kNotAnswering,  // another instance holds the lock and did not answer (stopped, hung, busy)
        kForeignLock,   // the lock file is not this user's to use: refused
    };
    // How long a later start waits for the first one's answer.
    static constexpr int kAnswerMs = 3000;

    // `directory` empty: DefaultDirectory().
    explicit SingleInstance(std::string name = "quillorax", std::string directory = "");
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or asks the instance that holds it to raise its window
    // and to apply `words` (none: only the raise). kNotAnswering,
    // kForeignLock and kRefused are refusals: Error() then says why in one
    // line (naming the lock file, or the first instance's reason), with code
    // kExitFile; otherwise it is Ok.
    Result Acquire(const std::vector<std::string>& words = {});
    const Status& Error() const { return error_; }
    // What the first instance does with a later start's words: "" when they
    // were applied, else a one-line reason. Called from PollRaise.
    using WordsHandler = std::function<std::string(const std::vector<std::string>& words)>;
    void SetWordsHandler(WordsHandler handler) { handler_ = std::move(handler); }
    // After kFirst: Ok, or one line saying why this instance cannot be
    // raised by a later start (no socket to listen on), for the caller to
    // say at start.
    const Status& Warning() const { return warning_; }

    // True once for each raise request that arrived since the last call
    // (several requests at once count as one); each is answered, words
    // first handed to the handler (without one they are taken as applied).
    // Waits at most kRequestMs for a request's words to arrive; never
    // blocks otherwise.
    bool PollRaise();
    static constexpr int kRequestMs = 500;
    // Requests longer than this are refused unread.
    static constexpr size_t kMaxRequestBytes = 64 * 1024;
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
    // kRaised or kRefused (the reason in *reason) when the instance on the
    // socket answered the request; kNotAnswering when it did not.
    Result AskToRaise(const std::vector<std::string>& words, std::string* reason) const;
    // Reads one request from an accepted connection and answers it.
    void Serve(int fd);

    std::string lockPath_;
    std::string socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
    Status error_;
    Status warning_;
    WordsHandler handler_;
    std::vector<std::string> words_;  // what Acquire sends
    // Why Acquire refused: what kForeignLock found, or the first
    // instance's reason for kRefused.
    std::string refusal_;
};

}  // namespace qx
