// The tuner picture's size and the point the spiral and the phase scope share.
#pragma once

namespace qx {

// The two picture layers, the display surface and every screenshot are this
// size: the window's client area minus the menu band.
constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 268;

// Row of the spiral's centre, the phase scope's centre and the cent meter's
// zero, whatever the picture height; the column is the picture width / 2.
constexpr int kScopeCentreY = 135;

}  // namespace qx
