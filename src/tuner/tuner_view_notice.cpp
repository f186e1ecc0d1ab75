// The tuner view's notice in place of the readout: a microphone that is silent.
#include <cstdio>

#include "render/blit_buf.h"
#include "tuner/tuner_view.h"

namespace qx {

namespace {
constexpr char kNoSoundFrom[] = "No sound from";
}  // namespace

void TunerView::ShowNoSound(const char* device) {
    char text[192];
    std::snprintf(text, sizeof text, "%s %s", kNoSoundFrom,
                  device != nullptr && device[0] != '\0' ? device : "the microphone");
    // The last string's words would stand over a microphone that is silent.
    ClearWords();
    readout.ShowNotice(text);
}

void TunerView::ClearNoSound() {
    if (readout.notice) readout.Clear();
}

}  // namespace qx
