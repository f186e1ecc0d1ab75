// Entry point of the quillorax executable: options, then the chosen mode.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/analyze_command.h"
#include "app/command_line.h"
#include "app/input_control.h"
#include "app/tuner_command.h"
#include "host/exit_signals.h"
#include "host/library_messages.h"
#include "host/sdl_capture_devices.h"
#include "host/sdl_wave_in.h"

namespace {

const char kUsage[] =
    "usage: quillorax [--scale N] [--stats] [--classic] [--device NAME] [--gain auto|DB]\n"
    "                 [--view spiral|strobe|trace] [--lock NOTE] [--preset NAME] [--chromatic]\n"
    "                 [FEED] [TUNING]\n"
    "                                       the tuner, listening to the microphone\n"
    "       quillorax --input FILE [--scale N] [--stats] [--classic] [--gain auto|DB]\n"
    "                 [--view spiral|strobe|trace] [--lock NOTE] [--preset NAME] [--chromatic]\n"
    "                 [FEED] [TUNING]\n"
    "                                       the tuner, listening to a recording\n"
    "       quillorax --analyze FILE [--a4 HZ] [--singing] [--classic] [--gain auto|DB]\n"
    "                 [--lock NOTE] [--strobe] [--explain] [--notes] [--screenshot OUT.png]\n"
    "                 [--preset NAME] [--view spiral|strobe|trace] [--chromatic] [TUNING]\n"
    "                                       print the pitches of FILE as TSV\n"
    "                                       (and write the picture the tuner showed)\n"
    "       quillorax --list-devices        print the capture devices' names\n"
    "       quillorax -h | --help | --version\n"
    "options: --scale N  window scale (default: the largest that fits)\n"
    "         --stats    statistics on stderr at exit\n"
    "         --classic  the analysis without the gain stage and the harmonic check\n"
    "         --gain     input gain: auto (the default) or fixed, in dB from -24 to 48\n"
    "         --device   the capture device, by a name --list-devices prints\n"
    "         --view     spiral (the spiral and cent meter), strobe (the strobe bands)\n"
    "                    or trace (the readings of the last 10 s and the note's figures);\n"
    "                    default: the view last chosen in the window\n"
    "         --lock     measure from NOTE (e.g. A4, C#3, Bb2; written, with --transpose)\n"
    "                    while within 600 cents of it\n"
    "         --chromatic  measure from the nearest note, not the preset's nearest string\n"
    "         --strobe   with --analyze: a fifth column, the strobe's offset in cents\n"
    "         --explain  with --analyze: a last column, the octave rule that set each reading\n"
    "         --notes    with --analyze: one line per note (start, end, note, mean, spread,\n"
    "                    settling time, vibrato rate and extent) instead of per reading\n"
    "         --preset   the preset to start with: guitar (the default with --analyze),\n"
    "                    drop-d, dadgad, open-g, open-d, ukulele, baritone-ukulele,\n"
    "                    mandolin, banjo, bass, bass5, double-bass, violin, viola,\n"
    "                    cello, general, singing, or a custom preset's name\n"
"FEED:    --feed     a JSON line on stdout per reading, and one per note as it ends\n"
    "         --osc HOST:PORT     the same as OSC messages over UDP (addresses /quillorax/...)\n"
    "         --log FILE the session's notes appended to FILE, one TSV line each, dated\n"
"TUNING:  --a4 HZ    the reference A4, 390 to 490 Hz (default 440)\n"
    "         --temperament NAME  equal (default), pythagorean, meantone4, meantone6,\n"
    "                    werckmeister3, kirnberger3, vallotti, young or just\n"
    "         --key NOTE the temperament's key, e.g. C (default), F#, Bb, Es, H, Sol\n"
    "         --scala FILE.scl    a Scala scale instead of a temperament\n"
    "         --kbm FILE.kbm      with --scala: its tonic, reference note and frequency\n"
    "         --transpose Bb|Eb|F|G|A|D|N  name written notes of a transposing\n"
    "                    instrument (N: its sounding interval, -12 to 12 semitones)\n"
    "         --names english|flats|german|solfege  how notes are named\n";

bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

// What went to stdout must have arrived: a full disk is a write failure,
// said once, not a success with nothing written.
int Flushed(int code) {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
    std::fprintf(stderr, "quillorax: cannot write to standard output: %s\n", std::strerror(errno));
    return qx::kExitFile;
}

}  // namespace

int main(int argc, char** argv) {
    qx::IgnoreFileSizeSignal();
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quillorax %s\n", QX_VERSION);
        return Flushed(qx::kExitOk);
    }
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return Flushed(qx::kExitOk);
    }
    // Before SDL loads the sound and display libraries: their own messages
    // would reach the terminal ahead of the program's one line.
    qx::RouteLibraryMessages();
    if (HasOption(argc, argv, "--list-devices")) {
        if (argc != 2) {
            std::fprintf(stderr, "quillorax: --list-devices takes no other option (see quillorax --help)\n");
            return qx::kExitUsage;
        }
        qx::SdlWaveIn microphone;
        qx::PrintCaptureDevices(qx::SdlCaptureDevices(microphone), stdout);
        return Flushed(qx::kExitOk);
    }
    if (HasOption(argc, argv, "--analyze")) {
        qx::AnalyzeOptions options;
        std::string error;
        if (qx::ParseAnalyzeArgs(argc, argv, options, error) != qx::kExitOk) {
            std::fprintf(stderr, "quillorax: %s (see quillorax --help)\n", error.c_str());
            return qx::kExitUsage;
        }
        return qx::RunAnalyze(options, stdout, stderr);
    }
    qx::TunerOptions options;
    std::string error;
    if (qx::ParseTunerArgs(argc, argv, options, error) != qx::kExitOk) {
        std::fprintf(stderr, "quillorax: %s (see quillorax --help)\n", error.c_str());
        return qx::kExitUsage;
    }
    return qx::RunTuner(options, qx::ManualLocation{QX_DATA_DIR, QX_SOURCE_DIR});
}
