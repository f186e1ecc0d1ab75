// The libraries under SDL keep quiet: no sound card and no Wayland session
// give the program's own one line, not the libraries' lines before it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/run_binary.h"
#include "support/scratch_files.h"

namespace qx {
namespace {

TEST(LibraryMessages, OnlyTheProgramSpeaksWhenSoundOrDisplayIsMissing) {
    ScratchDir dir;
    std::ofstream(dir.File("asound.conf")) << "# no cards, no default PCM\n";
    const std::string base = "XDG_CONFIG_HOME=" + Quoted(dir.File("config")) + " TMPDIR=" + Quoted(dir.Path()) +
                             " SDL_RENDER_DRIVER=software ";
    struct Case { const char* name; std::string env; const char* noise; const char* line; int code; };
    const Case cases[] = {
        // ALSA with a configuration that has no PCM at all, whatever the machine has.
        {"no sound card",
         base + "XDG_RUNTIME_DIR=" + Quoted(dir.Path()) + " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa "
                "ALSA_CONFIG_PATH=" + Quoted(dir.File("asound.conf")),
         "ALSA lib", "quillorax: cannot start: no audio input (microphone) is available (code 7; ALSA: ", 1},
        // The Wayland client complains of the runtime directory on its own.
        {"no Wayland session", "env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY " + base + "SDL_VIDEODRIVER=wayland",
         "XDG_RUNTIME_DIR is invalid", "quillorax: cannot open the window: no display (", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = RunBinary(dir, "", c.env);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.err.find(c.noise), std::string::npos) << r.err;
        const size_t last = r.err.rfind('\n', r.err.size() - 2) + 1;
        EXPECT_EQ(r.err.substr(last).rfind(c.line, 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace qx
