// PNG output through libpng, written to a temporary file and renamed into place.
#include "media/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "os/printable_name.h"

namespace qx {
namespace {

void Widen(const uint16_t* in, int width, uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        const unsigned p = in[x];
        const unsigned r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
        out[3 * x] = static_cast<uint8_t>(r << 3 | r >> 2);
        out[3 * x + 1] = static_cast<uint8_t>(g << 2 | g >> 4);
        out[3 * x + 2] = static_cast<uint8_t>(b << 3 | b >> 2);
    }
}

struct PngFailure {
    char message[160];
    int error;  // errno when the library's own write failed, else 0
};

void OnPngError(png_structp png, png_const_charp message) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    const int error = errno;
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    // libpng says only "Write Error" when fwrite fails: the system's reason
    // (a full disk, a file-size limit) is the one the user needs.
    if (std::strcmp(message, "Write Error") == 0) failure->error = error;
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Encodes the picture into `file`. Only trivially destructible objects live
// in this frame, so libpng's longjmp out of an error skips nothing.
bool Encode(std::FILE* file, const uint16_t* pixels, int width, int height, uint8_t* row,
            PngFailure* failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
    if (png == nullptr) {
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure->message, sizeof failure->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        Widen(pixels + static_cast<size_t>(y) * static_cast<size_t>(width), width, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A failure to put the picture at a path: one line, the exit code of a write failure.
Status Failure(const std::string& text) { return Status(kExitFile, text); }

// Makes the rename itself durable; a directory that cannot be synced (some
// file systems refuse) still holds the complete file.
void SyncDirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The picture replaces only a regular file, never what a name points
// through or to: a symbolic link, a device, a FIFO, a socket or a
// directory is refused (a rename over /dev/full, say, would remove the
// device). The reason when `path` names such a thing.
Status CheckReplaceable(const char* path) {
    struct stat st {};
    if (::lstat(path, &st) != 0 || S_ISREG(st.st_mode)) return Status();
    const char* what = S_ISDIR(st.st_mode)   ? "Is a directory"
                       : S_ISLNK(st.st_mode) ? "is a symbolic link, not a regular file"
                       : S_ISFIFO(st.st_mode) ? "is a FIFO, not a regular file"
                       : S_ISSOCK(st.st_mode) ? "is a socket, not a regular file"
                                              : "is a device, not a regular file";
    return Failure("cannot write " + PrintableName(path) + ": " + what);
}

// The target may be replaced (CheckReplaceable), and a temporary file in
// its folder is open for writing: `temp` names it and `fd` holds it.
Status OpenTemporaryBeside(const char* path, std::string& temp, int& fd) {
    Status replaceable = CheckReplaceable(path);
    if (!replaceable.IsOk()) return replaceable;
    temp = std::string(path) + ".XXXXXX";
    fd = ::mkstemp(&temp[0]);
    if (fd < 0) return Failure("cannot write " + PrintableName(path) + ": " + std::strerror(errno));
    return Status();
}

}  // namespace

Status CheckPngTarget(const char* path) {
    if (path == nullptr || *path == '\0') {
        return Failure("no file name for the picture");
    }
    std::string temp;
    int fd = -1;
    Status opened = OpenTemporaryBeside(path, temp, fd);
    if (!opened.IsOk()) return opened;
    ::close(fd);
    ::unlink(temp.c_str());
    return Status();
}

Status WritePngFile(const char* path, const uint16_t* pixels, int width, int height) {
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0 ||
        width > (1 << 20) || height > (1 << 20)) {
        return Failure("no picture to write");
    }
    std::string temp;
    int fd = -1;
    Status opened = OpenTemporaryBeside(path, temp, fd);
    if (!opened.IsOk()) return opened;
    // mkstemp makes the file private; a picture is an ordinary document.
    ::fchmod(fd, 0644);
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        const int e = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Failure("cannot write " + PrintableName(path) + ": " + std::strerror(e));
    }
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    PngFailure failure{};
    bool ok = Encode(file, pixels, width, height, row.data(), &failure);
    int e = 0;
    if (ok && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) {
        e = errno;
        ok = false;
    }
    if (std::fclose(file) != 0 && ok) {
        e = errno;
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), path) != 0) {
        e = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        const std::string reason = failure.error != 0          ? std::strerror(failure.error)
                                   : failure.message[0] != '\0' ? failure.message
                                   : e != 0                   ? std::strerror(e)
                                                              : "write failed";
        return Failure("cannot write " + PrintableName(path) + ": " + reason);
    }
    SyncDirectoryOf(path);
    return Status();
}

}  // namespace qx
