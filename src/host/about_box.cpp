// The About box: the host's message box with a "Done" button.
#include "host/about_box.h"

#include "host/host_message_box.h"

namespace qx {

void ShowAboutBox(const char* caption, const char* text, const char* button) {
    ShowHostMessageBox(caption, text, button);
}

}  // namespace qx
