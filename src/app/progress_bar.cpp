// The analyzer's progress bar.
#include "app/progress_bar.h"

namespace qx {
namespace {

constexpr int kWidth = 40;                     // cells of the bar
constexpr int kLineLength = 11 + kWidth + 6;   // "analyzing [", the bar, "] 100%"

}  // namespace

void ProgressBar::Show(int64_t done) {
    if (total_ <= 0) return;
    int percent = static_cast<int>((done < 0 ? 0 : done) * 100 / total_);
    if (percent > 100) percent = 100;
    if (percent == shown_) return;
    shown_ = percent;
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stream_, "\ranalyzing [%s] %3d%%", bar, percent);
    std::fflush(stream_);
}

void ProgressBar::Clear() {
    if (shown_ < 0) return;
    std::fprintf(stream_, "\r%*s\r", kLineLength, "");
    std::fflush(stream_);
    shown_ = -1;
}

}  // namespace qx
