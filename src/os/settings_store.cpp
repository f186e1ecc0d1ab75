// The per-user settings store: exact-size reads and atomic, flushed writes of value files.
#include "os/settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>

namespace qx {
namespace {

// Creates every missing directory of `path` (private to the user). True
// when the whole path is a directory afterwards.
bool MakeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Reads up to `size` bytes; the count, or -1 with errno on an error.
ssize_t ReadUpTo(int fd, unsigned char* data, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Opens a value for reading: the descriptor, or -1 with `result` set to
// kAbsent (no such file) or to the errno of one that is there.
int OpenValue(const std::string& path, int& result) {
    // Non-blocking, so a FIFO put in the value's place cannot hang the start.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result = errno == ENOENT || errno == ENOTDIR ? SettingsStore::kAbsent : errno;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result = EINVAL;
        close(fd);
        return -1;
    }
    return fd;
}

// True for ".<value>.XXXXXX", the name mkostemp gives a temporary file.
bool IsTemporaryOf(const char* entry, const char* value) {
    const size_t n = std::strlen(value);
    if (entry[0] != '.' || std::strncmp(entry + 1, value, n) != 0 || entry[n + 1] != '.') return false;
    const char* suffix = entry + n + 2;
    if (std::strlen(suffix) != 6) return false;
    for (const char* c = suffix; *c != '\0'; ++c) {
        const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alnum) return false;
    }
    return true;
}

// The files of this process that could not be read and are kept as they
// are, by full path.
std::mutex gKeptLock;
std::set<std::string>& KeptFiles() {
    static std::set<std::string> files;
    return files;
}

void MarkKept(const std::string& path) {
    if (path.empty()) return;
    const std::lock_guard<std::mutex> hold(gKeptLock);
    KeptFiles().insert(path);
}

bool Kept(const std::string& path) {
    const std::lock_guard<std::mutex> hold(gKeptLock);
    return KeptFiles().count(path) != 0;
}

}  // namespace

SettingsStore::SettingsStore(std::string root) : root_(std::move(root)) {
    if (root_.empty()) root_ = DefaultRoot();
}

std::string SettingsStore::DefaultRoot() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return std::string(config) + "/quillorax";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/quillorax";
    // Without a usable HOME (a service, a cleared environment) the account's
    // own home directory still is the place.
    const passwd* account = getpwuid(getuid());
    if (account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
        return std::string(account->pw_dir) + "/.config/quillorax";
    }
    return std::string();
}

std::string SettingsStore::KeyDirectory(const char* keyPath) const {
    if (root_.empty() || root_[0] != '/' || keyPath == nullptr) return std::string();
    std::string dir = root_;
    if (keyPath[0] == '\0') return dir;
    std::string part;
    for (const char* p = keyPath;; ++p) {
        if (*p == '\\' || *p == '/' || *p == '\0') {
            if (part.empty() || part == "." || part == "..") return std::string();
            dir += '/';
            dir += part;
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    return dir;
}

std::string SettingsStore::ValuePath(const char* keyPath, const char* valueName) const {
    const std::string dir = KeyDirectory(keyPath);
    if (dir.empty() || valueName == nullptr || valueName[0] == '\0' ||
        std::strchr(valueName, '/') != nullptr || std::strcmp(valueName, ".") == 0 ||
        std::strcmp(valueName, "..") == 0) {
        return std::string();
    }
    return dir + '/' + valueName;
}

int SettingsStore::LoadCode(const char* keyPath, const char* valueName, void* buffer,
                        size_t size) const {
    const std::string path = ValuePath(keyPath, valueName);
    if (path.empty() || buffer == nullptr) return kAbsent;
    int result = 0;
    const int fd = OpenValue(path, result);
    if (fd < 0) {
        if (result > 0) MarkKept(path);
        return result;
    }
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[size + 1]);
    if (!scratch) {
        close(fd);
        return ENOMEM;
    }
    // One byte more than expected must not come: the file is then another size.
    const ssize_t got = ReadUpTo(fd, scratch.get(), size + 1);
    const int error = errno;
    close(fd);
    if (got < 0) {
        MarkKept(path);
        return error;
    }
    if (static_cast<size_t>(got) != size) return kAbsent;
    std::memcpy(buffer, scratch.get(), size);
    return 0;
}

int SettingsStore::LoadTextCode(const char* keyPath, const char* valueName, std::string& text,
                            size_t maxSize) const {
    const std::string path = ValuePath(keyPath, valueName);
    if (path.empty()) return kAbsent;
    int result = 0;
    const int fd = OpenValue(path, result);
    if (fd < 0) {
        if (result > 0) MarkKept(path);
        return result;
    }
    std::string bytes(maxSize + 1, '\0');
    const ssize_t got = ReadUpTo(fd, reinterpret_cast<unsigned char*>(&bytes[0]), maxSize + 1);
    const int error = errno;
    close(fd);
    if (got < 0) {
        MarkKept(path);
        return error;
    }
    if (static_cast<size_t>(got) > maxSize) return kAbsent;
    bytes.resize(static_cast<size_t>(got));
    text.swap(bytes);
    return 0;
}

int SettingsStore::SaveCode(const char* keyPath, const char* valueName, const void* data,
                        size_t size) const {
    const std::string dir = KeyDirectory(keyPath);
    const std::string path = ValuePath(keyPath, valueName);
    if (dir.empty() || path.empty() || (data == nullptr && size > 0)) return EINVAL;
    if (Kept(path)) return kKept;
    errno = 0;
    if (!MakeDirectories(dir)) return errno != 0 ? errno : EACCES;

    std::string temp = dir + "/." + valueName + ".XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) return errno;
    int error = 0;
    if (!WriteAll(fd, static_cast<const unsigned char*>(data), size) || fsync(fd) != 0) {
        error = errno != 0 ? errno : EIO;
    }
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        return error;
    }
    // The rename itself reaches the disk only with the directory.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return 0;
}

int SettingsStore::MoveCode(const char* fromKey, const char* fromValue, const char* toKey,
                        const char* toValue) const {
    const std::string from = ValuePath(fromKey, fromValue);
    const std::string to = ValuePath(toKey, toValue);
    if (from.empty() || to.empty()) return EINVAL;
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return 0;  // nothing to move
    // Only a value that can be read moves: a directory or a FIFO in its
    // place would become a target that no start can read, and a file that
    // cannot be read must stay where the user can still repair it.
    int error = 0;
    const int fd = OpenValue(from, error);
    if (fd < 0) return error == kAbsent ? 0 : error;
    close(fd);
    if (lstat(to.c_str(), &st) == 0) {
        // The value was moved before and the old file came back (an older
        // version of the program ran): the newer place wins.
        if (unlink(from.c_str()) != 0) error = errno;
    } else if (!MakeDirectories(KeyDirectory(toKey)) || rename(from.c_str(), to.c_str()) != 0) {
        error = errno != 0 ? errno : EACCES;
    }
    if (error == 0) RemoveEmptyDirectories(KeyDirectory(fromKey));
    return error;
}

void SettingsStore::Keep(const char* keyPath, const char* valueName) const {
    MarkKept(ValuePath(keyPath, valueName));
}

void SettingsStore::Remove(const char* keyPath, const char* valueName) const {
    const std::string path = ValuePath(keyPath, valueName);
    if (path.empty()) return;
    unlink(path.c_str());
    RemoveEmptyDirectories(KeyDirectory(keyPath));
}

void SettingsStore::RemoveEmptyDirectories(const std::string& dir) const {
    // rmdir fails on a directory that still holds anything, which ends the walk.
    for (std::string d = dir; d.size() > root_.size(); d = d.substr(0, d.rfind('/'))) {
        if (rmdir(d.c_str()) != 0) return;
    }
}

namespace {

// A store result as a Status: kAbsent keeps its code with a short message.
Status ToStatus(int result) {
    if (result == 0) return Status();
    if (result == SettingsStore::kAbsent) return Status(SettingsStore::kAbsent, "no value of that size");
    if (result == SettingsStore::kKept) {
        return Status(SettingsStore::kKept, "it could not be read, so it is kept as it is");
    }
    return Status::FromErrno(result);
}

}  // namespace

Status SettingsStore::Load(const char* keyPath, const char* valueName, void* buffer, size_t size) const {
    return ToStatus(LoadCode(keyPath, valueName, buffer, size));
}

Status SettingsStore::LoadText(const char* keyPath, const char* valueName, std::string& text,
                               size_t maxSize) const {
    return ToStatus(LoadTextCode(keyPath, valueName, text, maxSize));
}

Status SettingsStore::Save(const char* keyPath, const char* valueName, const void* data,
                           size_t size) const {
    return ToStatus(SaveCode(keyPath, valueName, data, size));
}

Status SettingsStore::Move(const char* fromKey, const char* fromValue, const char* toKey,
                           const char* toValue) const {
    return ToStatus(MoveCode(fromKey, fromValue, toKey, toValue));
}

int SettingsStore::RemoveStaleTemporaries(const char* keyPath,
                                          std::initializer_list<const char*> values) const {
    const std::string dir = KeyDirectory(keyPath);
    if (dir.empty()) return 0;
    DIR* stream = opendir(dir.c_str());
    if (stream == nullptr) return 0;
    int removed = 0;
    const uid_t self = getuid();
    while (const dirent* entry = readdir(stream)) {
        for (const char* value : values) {
            if (!IsTemporaryOf(entry->d_name, value)) continue;
            // Only regular files of this user: a name alone proves nothing.
            struct stat st;
            if (fstatat(dirfd(stream), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode) && st.st_uid == self &&
                unlinkat(dirfd(stream), entry->d_name, 0) == 0) {
                ++removed;
            }
            break;
        }
    }
    closedir(stream);
    return removed;
}

}  // namespace qx
