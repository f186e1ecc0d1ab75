// The per-user settings store: small value files under $XDG_CONFIG_HOME/quillorax.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "base/status.h"

namespace qx {

// Values named by a key path and a value name, as a registry keeps them,
// each in a file of its own: key "A\B" and value "v" live in <root>/A/B/v
// (backslashes become directory separators); the empty key is the root
// itself, where the program's own values sit (<root>/settings). <root> is
// $XDG_CONFIG_HOME/quillorax, else ~/.config/quillorax with ~ from $HOME,
// else from the password database when $HOME is unset or not absolute.
//
// Load is conservative: only a regular file of exactly the size asked for
// is read, through a scratch buffer, so a missing, truncated, empty or
// oversized value leaves the caller's buffer as it was (the caller fills it
// with its defaults first). A file that is there but cannot be read (no
// permission, an I/O error, a directory or a FIFO in its place) is told
// apart, so that the caller keeps it instead of saving defaults over it.
// Load creates nothing.
//
// Such a file is kept for the rest of the process: Load and LoadText mark
// it, Keep marks one on purpose (a value that an earlier layout still holds
// because moving it failed), and Save then writes nothing there and returns
// kKept. A choice made in the menus so holds for the session only, and no
// default ever replaces what the user saved before.
//
// Save is atomic: the bytes go to a temporary file ".<value>.XXXXXX" in the
// same directory, which is flushed to disk and renamed over the value, and
// the directory is flushed too. A crash, a full disk or a directory that
// cannot be written therefore leaves either the old file or the new one,
// never a torn or empty one, and a failed save leaves the old file intact.
// The caller should ignore SIGXFSZ, so that a file-size limit fails the
// write (EFBIG) instead of ending the process.
//
// Key paths with empty, "." or ".." parts, and value names with a slash,
// are refused. Cost: a handful of system calls; Save waits for the disk.
// The kept files are the one state, shared by every store of the process
// and guarded by a lock; everything else stands alone per call.
class SettingsStore {
public:
    // Load's code when there is no value of the size asked for.
    static constexpr int kAbsent = -1;
    // Save's code for a file that is kept (see above): nothing was written.
    static constexpr int kKept = -2;

    // `root` empty: DefaultRoot().
    explicit SettingsStore(std::string root = "");

    // Ok when the value was read into `buffer`; code kAbsent when there is
    // none of that size (missing, or damaged: another size), or the name is
    // refused; otherwise the errno of a file that is there but could not be
    // read (EINVAL when it is not a regular file), with strerror's text.
    Status Load(const char* keyPath, const char* valueName, void* buffer, size_t size) const;
    // Up to `maxSize` bytes of a regular file into `text`; the same results
    // as Load (a longer file is kAbsent).
    Status LoadText(const char* keyPath, const char* valueName, std::string& text, size_t maxSize) const;
    // Ok when the value now holds the bytes; kKept for a kept file;
    // otherwise the errno. Either failure leaves the previous value
    // untouched. Creates missing directories (mode 0700).
    Status Save(const char* keyPath, const char* valueName, const void* data, size_t size) const;

    // Keeps the value's file as it is for the rest of the process: Save
    // then refuses it with kKept.
    void Keep(const char* keyPath, const char* valueName) const;

    // Moves a value to another key or name, once. Only a regular file that
    // can be read is moved (a symlink to one moves as the link); anything
    // else stays where it is and is an error (EINVAL when it is not a
    // regular file), so that it cannot take the target's place. When the
    // target already exists, it is the newer value and the source is
    // removed. Then the source's key directories are removed up to the
    // root as far as they are empty. Ok when done or when there was no
    // source; else the errno, with the source untouched.
    Status Move(const char* fromKey, const char* fromValue, const char* toKey, const char* toValue) const;
    // Removes the value's file and then its empty key directories.
    void Remove(const char* keyPath, const char* valueName) const;
    // Removes temporary files that an interrupted Save of one of `values`
    // of the key left behind. Only one process may save at a time (the
    // caller holds the single-instance lock), so every such file is stale.
    // Returns how many were removed.
    int RemoveStaleTemporaries(const char* keyPath, std::initializer_list<const char*> values) const;

    // The file that holds a value (empty for a refused name).
    std::string ValuePath(const char* keyPath, const char* valueName) const;
    const std::string& Root() const { return root_; }

    static std::string DefaultRoot();

private:
    // The results above as plain codes: 0, kAbsent or an errno.
    int LoadCode(const char* keyPath, const char* valueName, void* buffer, size_t size) const;
    int LoadTextCode(const char* keyPath, const char* valueName, std::string& text, size_t maxSize) const;
    int SaveCode(const char* keyPath, const char* valueName, const void* data, size_t size) const;
    int MoveCode(const char* fromKey, const char* fromValue, const char* toKey, const char* toValue) const;
    std::string KeyDirectory(const char* keyPath) const;
    void RemoveEmptyDirectories(const std::string& dir) const;
    std::string root_;
};

}  // namespace qx
