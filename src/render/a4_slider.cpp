// The A4 slider: drawing and tap handling.
#include "render/a4_slider.h"

#include "render/blit_buf.h"

namespace qx {

void A4Slider::Init(int left, int topRow, int w, int h, int maximum, int initialValue,
                    uint16_t track, uint16_t arrows, uint16_t mark, uint16_t flash) {
    x = left;
    y = topRow;
    width = w;
    height = h;
    maxValue = maximum;
    value = Clamp(initialValue);
    trackColour = track;
    arrowColour = arrows;
    markColour = mark;
    flashColour = flash;
    trackLength = w - h - 6;
    thumbWidth = 4;
}

void A4Slider::Draw() {
    BlitBuf& ov = *overlay;
    const int h = height;
    const int left = TrackLeft();
    ov.fillRect(x, y, width, h, colours::kBlack);  // transparent

    ov.colour = arrowColour;
    ov.triangleOutline(x + h / 4, y + h / 2, -(h / 4));
    ov.triangleOutline(x + width - h / 4, y + h / 2, h / 4);

    ov.colour = trackColour;
    ov.fillRect(left, y + h / 4, trackLength, h / 2);
    ov.rect(ThumbCentre(value) - thumbWidth / 2, y, thumbWidth, h - 1);

    // The 440 Hz mark at the middle of the track.
    ov.rect(left + trackLength / 2 - thumbWidth / 2, y + h / 4, thumbWidth, h / 2 - 1, markColour);
}

void A4Slider::SetValue(int newValue) {
    newValue = Clamp(newValue);
    if (newValue == value) return;
    value = newValue;
    Draw();
}

bool A4Slider::Tap(int tx, int ty) {
    if (tx < x || tx > x + width || ty < y || ty > y + height) return false;
    BlitBuf& bg = *background;
    bg.colour = flashColour;
    const int h = height;
    if (tx < x + h / 2) {
        if (value > 0) --value;
        bg.triangle(x + h / 4, y + h / 2, 1 - h / 4);
    } else if (tx > x + width - h / 2) {
        if (value < maxValue) ++value;
        bg.triangle(x + width - h / 4, y + h / 2, h / 4 - 1);
    } else {
        // The zero point is the end of the left arrow zone, a little left of
        // the drawn track; a box too narrow for a track keeps the value.
        if (trackLength > 0) value = Clamp((tx - x - h / 2) * maxValue / trackLength);
        bg.fillRect(ThumbCentre(value) - (thumbWidth - 2) / 2, y, thumbWidth - 2, h);
    }
    Draw();
    return true;
}

}  // namespace qx
