// The presenter's host: opening its fonts, and saying once when one is missing.
#include "host/sdl_display_host.h"

#include <cstdio>

namespace qx {

void SdlDisplayHost::Open() {
    const Status opened = text_.Open();
    if (opened.IsOk() || textFailureSaid_) return;
    textFailureSaid_ = true;
    std::fprintf(stderr, "quillorax: %s\n", opened.Message().c_str());
}

}  // namespace qx
