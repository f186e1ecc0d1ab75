// Parsing of the live tuner's options; the analyzer parses its own.
#include "app/command_line.h"

#include "app/view_choice.h"
#include "tuner/presets.h"

#include <cerrno>
#include <cstdlib>

#include "os/osc_sender.h"
#include "os/printable_name.h"

namespace qx {

int ParseTunerArgs(int argc, char** argv, TunerOptions& options, std::string& error) {
    options.words.assign(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const int tuning = ParseTuningOption(argc, argv, i, options.tuning, error);
        if (tuning == 2) return 2;
        if (tuning == 1) continue;
        const int viewLock =
            ParseViewLockOption(argc, argv, i, options.view, options.viewGiven, options.lockedNote, error);
        if (viewLock == 2) return 2;
        if (viewLock == 1) continue;
        if (arg == "--input" || arg == "--scale") {
            if (i + 1 >= argc) {
                error = arg + (arg == "--input" ? " needs a FILE" : " needs a number");
                return 2;
            }
            const char* value = argv[++i];
            if (arg == "--input") {
                if (!options.input.empty()) {
                    error = "--input takes one FILE";
                    return 2;
                }
                options.input = value;
                if (options.input.empty()) {
                    error = "--input needs a FILE";
                    return 2;
                }
            } else {
                errno = 0;
                char* end = nullptr;
                const long n = std::strtol(value, &end, 10);
                if (end == value || *end != '\0' || errno != 0 || n < 1 || n > kMaxScale) {
                    error = std::string("--scale must be a whole number from 1 to ") +
                            std::to_string(kMaxScale) + ", not '" + PrintableName(value) + "'";
                    return 2;
                }
                options.scale = static_cast<int>(n);
            }
        } else if (arg == "--preset") {
            // Checked once the custom presets are read (RunTuner).
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = std::string("--preset needs ") + kPresetNames + " or a custom preset's name";
                return 2;
            }
            options.preset = argv[++i];
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--feed") {
            options.feed = true;
        } else if (arg == "--osc" || arg == "--log") {
            const bool osc = arg == "--osc";
            std::string host, port;
            if (i + 1 >= argc || (osc && !SplitHostPort(argv[i + 1], host, port)) || argv[i + 1][0] == '\0') {
                error = osc ? "--osc needs HOST:PORT with a port from 1 to 65535, such as 127.0.0.1:9000"
                            : "--log needs a FILE";
                if (i + 1 < argc) error += std::string(", not '") + PrintableName(argv[i + 1]) + "'";
                return 2;
            }
            (osc ? options.osc : options.log) = argv[++i];
        } else if (arg == "--classic") {
            options.classic = true;
        } else if (arg == "--chromatic") {
            options.chromatic = true;
        } else if (arg == "--device") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                error = "--device needs a NAME (see quillorax --list-devices)";
                return 2;
            }
            options.device = argv[++i];
            if (options.device == "Default") options.device.clear();
            options.deviceGiven = true;
        } else if (arg == "--gain") {
            if (i + 1 >= argc) {
                error = "--gain needs auto or a gain in dB";
                return 2;
            }
            const char* value = argv[++i];
            if (!ParseGainSetting(value, options.gain) || options.gain.mode == GainSetting::Mode::Off) {
                error = std::string("--gain must be auto or a gain from -24 to 48 dB, not '") + PrintableName(value) + "'";
                return 2;
            }
            options.gainGiven = true;
        } else {
            error = "unknown option '" + PrintableName(arg) + "'";
            return 2;
        }
    }
    if (options.deviceGiven && !options.input.empty()) {
        error = "--device contradicts --input, which listens to a recording";
        return 2;
    }
    if (options.gainGiven && options.classic) {
        error = "--gain contradicts --classic, which has no gain stage";
        return 2;
    }
    return FinishTuningOptions(options.tuning, error);
}

}  // namespace qx
