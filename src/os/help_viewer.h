// The Manual command: our HTML manual opened in the user's browser through xdg-open.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/status.h"

namespace qx {

// Finds docs/Quillorax.htm and opens it at the anchor Main_Contents with
// "xdg-open file://...#Main_Contents", started by posix_spawnp: no shell,
// so no path is ever parsed by one. The viewer is not waited for; a small
// detached thread reaps it when it ends, so it never stays a zombie.
//
// Where the manual is: when the running program lives inside the source
// tree (a build directory), the source tree's docs/Quillorax.htm; otherwise
// the installed copy in the data directory (<dataDir>/Quillorax.htm or
// <dataDir>/docs/Quillorax.htm), falling back to the source tree's.
//
// One viewer at a time: while the viewer started last is still running,
// Open starts no other (a key held down would otherwise start dozens).
//
// Cost: one process start per Open. User-interface thread only.
class HelpViewer {
public:
    // dataDir: the installed data directory (QX_DATA_DIR); sourceDir: the
    // source tree (QX_SOURCE_DIR). Either may be empty.
    HelpViewer(std::string dataDir, std::string sourceDir);

    // The manual's file path, empty when no copy exists.
    std::string ManualPath() const;
    // The URL handed to the viewer, empty when no copy exists.
    std::string ManualUrl() const;
    enum class Result {
        kStarted,        // the viewer was started (whether it then succeeds is not known)
        kAlreadyRunning, // the last one still runs; nothing was started
        kNoManual,       // no copy of the manual was found
        kNoViewer,       // xdg-open could not be started (not installed)
    };
    // Starts the viewer on the manual. Reports nothing: for kNoManual and
    // kNoViewer, Error() then says why in one line (code ENOENT), to follow
    // "cannot open the manual: "; otherwise it is Ok.
    Result Open() const;
    const Status& Error() const { return error_; }

    // Starts `program` (looked up in PATH) with the single argument
    // `argument`, its stdout and stderr on /dev/null (stdin is the
    // program's), not waited for, reaped in the background. True when the
    // process started; its id goes to `pid` when given, and `running`,
    // when given, holds the id until the process has ended and then 0.
    static bool Spawn(const char* program, const std::string& argument, int* pid = nullptr,
                      std::shared_ptr<std::atomic<int>> running = nullptr);

    // The program Open starts.
    static constexpr const char* kViewer = "xdg-open";

private:
    std::string dataDir_;
    std::string sourceDir_;
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
    mutable Status error_;  // the last Open's failure
};

}  // namespace qx
