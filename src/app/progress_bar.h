// A progress bar for long headless runs, drawn on one terminal line.
#pragma once

#include <cstdint>
#include <cstdio>

namespace qx {

// ProgressBar: "analyzing [####....]  42%" on one line of `stream`, redrawn
// in place (carriage return) only when the percentage changes, so a long
// run costs at most a hundred small writes. Clear() blanks the line and
// leaves the cursor at its start, so that whatever is written next starts
// on a clean line; the destructor clears too.
// Leaves to the caller: deciding whether a bar belongs on `stream` at all
// (a terminal that no other output shares); a total of 0 draws nothing.
class ProgressBar {
public:
    ProgressBar(std::FILE* stream, int64_t total) : stream_(stream), total_(total) {}
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Show(int64_t done);
    void Clear();

private:
    std::FILE* stream_;
    int64_t total_;
    int shown_ = -1;  // percentage on the line, -1 when the line is clean
};

}  // namespace qx
