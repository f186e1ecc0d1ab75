// StrobeBands: pattern positions, their motion and the stripes' pixels.
#include "render/strobe_bands.h"

#include <algorithm>
#include <cmath>

#include "render/blit_buf.h"
#include "resources/rgb565.h"

namespace qx {
namespace {

constexpr int kShades = 16;
constexpr int kMaxWidth = 1024;  // widest band drawn  // steps between a dark and a light stripe

// Dark stripe to light stripe, per band state: no reading, moving, still.
struct Ramp {
    uint8_t dark[3];
    uint8_t light[3];
};
constexpr Ramp kRamps[3] = {
    {{0x10, 0x10, 0x10}, {0x50, 0x50, 0x50}},  // grey: no reading
    {{0x20, 0x14, 0x00}, {0xFF, 0xC8, 0x20}},  // amber: moving
    {{0x00, 0x20, 0x08}, {0x40, 0xFF, 0x60}},  // green: standing still
};

uint16_t Shade(const Ramp& r, int step) {
    auto mix = [step](int a, int b) { return static_cast<unsigned>(a + (b - a) * step / kShades); };
    return PackRgb565(mix(r.dark[0], r.light[0]), mix(r.dark[1], r.light[1]), mix(r.dark[2], r.light[2]));
}

}  // namespace

void StrobeBands::Init(int x, int top, int width, int height) {
    x_ = x;
    top_ = top;
    width_ = width;
    height_ = height;
    bandHeight_ = (height - (kBands - 1) * kGap) / kBands;
}

int StrobeBands::BandTop(int band) const { return top_ + band * (bandHeight_ + kGap); }

float StrobeBands::Speed(double cents) {
    if (std::fabs(cents) < kStillCents) return 0.0f;
    const float v = static_cast<float>(cents) * kPeriodsPerCentSecond;
    return std::clamp(v, -kMaxPeriodsPerSecond, kMaxPeriodsPerSecond);
}

void StrobeBands::Advance(const Reading readings[kBands], float seconds) {
    for (int b = 0; b < kBands; ++b) {
        if (!readings[b].valid) {
            state_[b] = 0;
            continue;
        }
        const float v = Speed(readings[b].cents);
        state_[b] = v == 0.0f ? 2 : 1;
        direction_[b] = v > 0.0f ? 1 : -1;
        position_[b] += static_cast<double>(v * seconds);
        position_[b] -= std::floor(position_[b]);  // only the fraction shows
    }
}

// Stripe pairs: light for the first half of each period, dark for the
// second. A column's shade is how much of its one-pixel width the light
// stripe covers, so a pattern a fraction of a pixel further on looks it.
void StrobeBands::Draw() const {
    const int left = Left();
    const int width = std::min(Width(), kMaxWidth);
    for (int b = 0; b < kBands; ++b) {
        const Ramp& ramp = kRamps[state_[b]];
        uint16_t palette[kShades + 1];
        for (int s = 0; s <= kShades; ++s) palette[s] = Shade(ramp, s);
        const double shift = position_[b] * kPeriod;  // pixels to the right
        const int top = BandTop(b);
        uint16_t row[kMaxWidth];
        for (int c = 0; c < width; ++c) {
            double u = std::fmod(c + 0.5 - shift, static_cast<double>(kPeriod));
            if (u < 0) u += kPeriod;
            // Signed distance to the nearest stripe edge, positive inside light.
            const double half = kPeriod / 2.0;
            const double inside = u < half ? std::min(u, half - u) : -std::min(u - half, kPeriod - u);
            const double cover = std::clamp(inside + 0.5, 0.0, 1.0);
            row[c] = palette[static_cast<int>(cover * kShades + 0.5)];
        }
        for (int r = 0; r < bandHeight_; ++r) {
            std::copy(row, row + width, background_->pixels + static_cast<size_t>(top + r) * background_->width + left);
        }
    }
    DrawArrows();
}

void StrobeBands::DrawFrame() const {
    overlay_->fillRect(x_, top_, width_, height_, colours::kBlack);
    char label[2] = {'1', '\0'};
    for (int b = 0; b < kBands; ++b) {
        label[0] = static_cast<char>('1' + b);
        overlay_->drawText(label, x_ + 2, BandTop(b) + kLabelY, colours::kOrange, 0);
    }
}

// Under each number, an arrowhead the way the band drifts (none while it
// stands still or has no reading), so that a still picture tells it too.
void StrobeBands::DrawArrows() const {
    for (int b = 0; b < kBands; ++b) {
        const int x = x_ + kLabelWidth / 2 - 1;
        const int y = BandTop(b) + kArrowY;
        background_->fillRect(x - kArrowSize, y - 2 * kArrowSize, 2 * kArrowSize + 1, 4 * kArrowSize + 1,
                              colours::kBlack);
        if (state_[b] != 1) continue;
        background_->triangle(x, y, direction_[b] > 0 ? kArrowSize : -kArrowSize, colours::kOrange);
    }
}

}  // namespace qx
