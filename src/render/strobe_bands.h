// The strobe view's bands: one moving stripe pattern per tracked partial.
#pragma once

#include <cstdint>

namespace qx {

struct BlitBuf;

// StrobeBands: kBands horizontal bands, top to bottom the fundamental and
// the next partials. Each shows stripes kPeriod pixels apart whose position
// (in periods, growing to the right) moves at kPeriodsPerCentSecond per
// cent of the partial's offset: right when sharp, left when flat. Within
// +-kStillCents a band stands still and turns green; beyond kMaxPeriodsPerSecond
// the speed is held there, so that at 30 pictures a second the stripes
// never move far enough between two pictures to seem to run backwards. A
// band with no reading is grey and does not move.
//
// Advance moves the patterns by what `seconds` at the given offsets are
// worth; Draw paints the stripes into the background (edges blended over
// one pixel, so slow drifts move smoothly) and, under each partial's
// number, an arrowhead the way it drifts; DrawFrame puts the numbers into
// the overlay and clears it over the bands. Cost of Draw:
// one pass over the bands' pixels (about 32 000). Nothing fails; the
// caller keeps the area inside the buffers.
class StrobeBands {
public:
    static constexpr int kBands = 4;
    static constexpr int kPeriod = 32;                  // pixels per stripe pair
    static constexpr float kPeriodsPerCentSecond = 0.5f;
    static constexpr float kMaxPeriodsPerSecond = 4.0f;
    static constexpr float kStillCents = 0.02f;

    // One band's input: a reading and its offset in cents.
    struct Reading {
        bool valid = false;
        double cents = 0.0;
    };

    StrobeBands(BlitBuf* background, BlitBuf* overlay) : background_(background), overlay_(overlay) {}

    // The bands fill x .. x + width - 1, rows top .. top + height - 1.
    void Init(int x, int top, int width, int height);
    void Advance(const Reading readings[kBands], float seconds);
    void Draw() const;
    void DrawFrame() const;

    // For tests and the view: a band's rows, its pattern position (periods)
    // and the colour of its pixel in column `column` of the background.
    int BandTop(int band) const;
    int BandHeight() const { return bandHeight_; }
    int Left() const { return x_ + kLabelWidth; }
    int Width() const { return width_ - kLabelWidth; }
    double Position(int band) const { return position_[band]; }
    // Speed in periods per second that `cents` gives.
    static float Speed(double cents);

private:
    static constexpr int kLabelWidth = 12;  // column of the partial numbers
    static constexpr int kGap = 10;         // rows between two bands
    static constexpr int kLabelY = 6;       // the number's top row in the band
    static constexpr int kArrowY = 28;      // the drift arrow's middle row in the band
    static constexpr int kArrowSize = 3;

    void DrawArrows() const;

    BlitBuf* background_;
    BlitBuf* overlay_;
    int x_ = 0, top_ = 0, width_ = 0, height_ = 0;
    int bandHeight_ = 0;
    double position_[kBands] = {};
    uint8_t state_[kBands] = {};  // 0 no reading, 1 moving, 2 still
    int8_t direction_[kBands] = {};  // +1 right (sharp), -1 left (flat)
};

}  // namespace qx
