// Terminal detection through isatty.
#include "os/terminal.h"

#include <unistd.h>

namespace qx {

bool IsTerminal(std::FILE* stream) {
    const int fd = fileno(stream);
    return fd >= 0 && isatty(fd) == 1;
}

}  // namespace qx
