// Runs the quillorax binary under test through the shell and collects its
// exit code, stdout and stderr through files in a scratch directory.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/scratch_files.h"

namespace qx {

struct Outcome {
    int code;
    std::string out, err;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs QX_BINARY with `args` (already quoted as needed); out, err and rc
// land in `dir`. `env`: assignments (or an `env -u NAME ...` prefix) put
// before the command. Sanitizer builds suppress the fonts' start-up leak;
// the report of that suppression is kept off the stderr under test.
inline Outcome RunBinary(const ScratchDir& dir, const std::string& args, const std::string& env = "") {
    const std::string cmd = env + " LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\" " + Quoted(QX_BINARY) + " " +
                            args + " >" + Quoted(dir.File("out")) + " 2>" + Quoted(dir.File("err")) +
                            "; echo $? >" + Quoted(dir.File("rc"));
    std::system(cmd.c_str());
    return {std::atoi(Slurp(dir.File("rc")).c_str()), Slurp(dir.File("out")), Slurp(dir.File("err"))};
}

}  // namespace qx
