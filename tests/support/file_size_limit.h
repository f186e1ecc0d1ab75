// Test helper: a disk that takes no more bytes, as a file-size limit on
// this process (which binds the superuser too).
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace qx {

// Caps the size of the files this process writes at `bytes` until Lift
// or the object goes; a write beyond it fails with EFBIG (SIGXFSZ, which
// would end the process, is ignored meanwhile). Both come back as they
// were.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &small) == 0;
        if (!set_) std::signal(SIGXFSZ, previous_);
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set (then nothing was changed).
    bool IsSet() const { return set_; }
    void Lift() {
        if (!set_) return;
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
        set_ = false;
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool set_ = false;
};

}  // namespace qx
