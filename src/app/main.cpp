// Entry point of the quillorax executable: options, then the chosen mode.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/analyze_command.h"

namespace {

const char kUsage[] =
    "usage: quillorax                       the tuner, listening to the microphone\n"
    "       quillorax --input FILE          the tuner, listening to a recording\n"
    "       quillorax --analyze FILE [--a4 HZ] [--singing] [--classic]\n"
    "                                       print the pitches of FILE as TSV\n"
    "       quillorax --help | --version\n";

bool HasOption(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("quillorax %s\n", QX_VERSION);
        return qx::kExitOk;
    }
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return qx::kExitOk;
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
    if (argc > 1) {
        std::fprintf(stderr, "quillorax: unknown option '%s' (see quillorax --help)\n", argv[1]);
        return qx::kExitUsage;
    }
    std::fputs(kUsage, stdout);
    return qx::kExitOk;
}
