// The sound and display libraries' own messages, kept off the terminal.
#pragma once

#include <string>

namespace qx {

// Installs handlers for the messages that the libraries SDL loads would
// print on stderr by themselves: ALSA's ("ALSA lib pcm.c:...: Unknown PCM
// default", about ten lines when there is no sound card) and the Wayland
// client's ("XDG_RUNTIME_DIR is invalid ..."). Each library is loaded here
// if it is installed (and stays loaded, so SDL gets the same one with the
// handler in place); a missing one is no error. The messages are not
// printed: the program says in its own line what failed, and
// LastLibraryMessage() gives the latest one for that line.
// Call once, at start, before SDL starts audio or video.
void RouteLibraryMessages();

// The last message a library gave since start, on one line (e.g. "ALSA:
// Unknown PCM default"); "" when none. Thread-safe: ALSA may speak from
// SDL's audio thread.
std::string LastLibraryMessage();

}  // namespace qx
