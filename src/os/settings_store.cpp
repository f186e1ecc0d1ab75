// The per-user settings store: exact-size reads and atomic, flushed writes of value files.
#include "os/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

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

bool ReadAll(int fd, unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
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
    return std::string();
}

std::string SettingsStore::KeyDirectory(const char* keyPath) const {
    if (root_.empty() || root_[0] != '/' || keyPath == nullptr) return std::string();
    std::string dir = root_;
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

int SettingsStore::Load(const char* keyPath, const char* valueName, void* buffer,
                        size_t size) const {
    const std::string dir = KeyDirectory(keyPath);
    if (dir.empty() || !MakeDirectories(dir)) return 1;
    const std::string path = ValuePath(keyPath, valueName);
    if (path.empty() || buffer == nullptr) return 0;
    // Non-blocking, so a FIFO put in the value's place cannot hang the start.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) == size) {
        std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[size + 1]);
        // One byte more than expected must not come: the file may have grown.
        if (scratch && ReadAll(fd, scratch.get(), size) &&
            read(fd, scratch.get() + size, 1) == 0) {
            std::memcpy(buffer, scratch.get(), size);
        }
    }
    close(fd);
    return 0;
}

int SettingsStore::Save(const char* keyPath, const char* valueName, const void* data,
                        size_t size) const {
    const std::string dir = KeyDirectory(keyPath);
    const std::string path = ValuePath(keyPath, valueName);
    if (dir.empty() || path.empty() || (data == nullptr && size > 0)) return EINVAL;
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

}  // namespace qx
