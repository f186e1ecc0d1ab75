// The per-user settings store: one file per value under $XDG_CONFIG_HOME/quillorax.
#pragma once

#include <cstddef>
#include <string>

namespace qx {

// Binary values named by a key path and a value name, as a registry keeps
// them: key "SOFTWARE\Tarvel" and value "257" live in the file
// <root>/SOFTWARE/Tarvel/257 (backslashes become directory separators),
// with <root> = $XDG_CONFIG_HOME/quillorax, or ~/.config/quillorax when the
// variable is unset or not absolute.
//
// Load is conservative: only a regular file of exactly the size asked for
// is read, through a scratch buffer, so a missing, truncated, empty,
// oversized or unreadable value leaves the caller's buffer as it was (the
// caller fills it with its defaults first). A value of the right size with
// nonsense in it is the caller's to validate.
//
// Save is atomic: the bytes go to a temporary file in the same directory,
// which is flushed to disk and renamed over the value, and the directory is
// flushed too. A crash, a full disk or a directory that cannot be written
// therefore leaves either the old file or the new one, never a torn or
// empty one, and a failed save leaves the old file intact.
//
// Key paths with empty, "." or ".." parts, and value names with a slash,
// are refused. Cost: a handful of system calls; Save waits for the disk.
// Each call stands alone: no state, safe from any one thread at a time.
class SettingsStore {
public:
    // `root` empty: DefaultRoot().
    explicit SettingsStore(std::string root = "");

    // 0 when the key's directory exists or was created (whether or not the
    // value was read), 1 when it could not be opened or created.
    int Load(const char* keyPath, const char* valueName, void* buffer, size_t size) const;
    // 0 when the value now holds the bytes; otherwise an errno code, and the
    // previous value is untouched.
    int Save(const char* keyPath, const char* valueName, const void* data, size_t size) const;

    // The file that holds a value (empty for a refused name).
    std::string ValuePath(const char* keyPath, const char* valueName) const;
    const std::string& Root() const { return root_; }

    static std::string DefaultRoot();

private:
    std::string KeyDirectory(const char* keyPath) const;
    std::string root_;
};

}  // namespace qx
