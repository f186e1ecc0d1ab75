// ALSA's and the Wayland client's error messages captured instead of printed.
#include "host/library_messages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace qx {
namespace {

std::mutex gMutex;
char gLast[256];  // guarded by gMutex

// Keeps "<library>: <message>" on one line, without a trailing newline.
void Keep(const char* library, const char* format, va_list args) {
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    for (char* c = text; *c != '\0'; ++c) {
        if (*c == '\n' || *c == '\r' || *c == '\t') *c = ' ';
    }
    size_t n = std::char_traits<char>::length(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    std::lock_guard<std::mutex> lock(gMutex);
    std::snprintf(gLast, sizeof gLast, "%s: %s", library, text);
}

// snd_lib_error_handler_t
void OnAlsaError(const char*, int, const char*, int, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Keep("ALSA", format, args);
    va_end(args);
}

// wl_log_func_t
void OnWaylandMessage(const char* format, va_list args) { Keep("Wayland", format, args); }

using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using AlsaSetHandler = int (*)(AlsaHandler);
using WaylandHandler = void (*)(const char*, va_list);
using WaylandSetHandler = void (*)(WaylandHandler);

// The library's function, with the library kept loaded for good; null when
// the library or the function is not there.
void* Find(const char* library, const char* function) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr ? dlsym(handle, function) : nullptr;
}

}  // namespace

void RouteLibraryMessages() {
    if (auto set = reinterpret_cast<AlsaSetHandler>(Find("libasound.so.2", "snd_lib_error_set_handler"))) {
        set(&OnAlsaError);
    }
    if (auto set = reinterpret_cast<WaylandSetHandler>(
            Find("libwayland-client.so.0", "wl_log_set_handler_client"))) {
        set(&OnWaylandMessage);
    }
}

std::string LastLibraryMessage() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLast;
}

}  // namespace qx
