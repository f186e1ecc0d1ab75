// The Manual command: our HTML manual opened in the user's browser through xdg-open.
#pragma once

#include <string>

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
// Cost: one process start per Open. Thread-safe in the sense that each call
// stands alone.
class HelpViewer {
public:
    // dataDir: the installed data directory (QX_DATA_DIR); sourceDir: the
    // source tree (QX_SOURCE_DIR). Either may be empty.
    HelpViewer(std::string dataDir, std::string sourceDir);

    // The manual's file path, empty when no copy exists.
    std::string ManualPath() const;
    // The URL handed to the viewer, empty when no copy exists.
    std::string ManualUrl() const;
    // Starts the viewer on the manual. True when it was started (whether
    // the viewer then succeeds is not known); false when there is no manual
    // or no program could be started. Nothing is reported either way.
    bool Open() const;

    // Starts `program` (looked up in PATH) with the single argument
    // `argument`, not waited for, reaped in the background. True when the
    // process started; its id goes to `pid` when given.
    static bool Spawn(const char* program, const std::string& argument, int* pid = nullptr);

private:
    std::string dataDir_;
    std::string sourceDir_;
};

}  // namespace qx
