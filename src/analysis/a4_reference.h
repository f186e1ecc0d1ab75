// The A4 reference: its default, the range the user may set and the slider step.
#pragma once

namespace qx {

constexpr float kA4Default = 440.0f;  // Hz
constexpr float kA4Range = 10.0f;     // Hz either side of the default
constexpr float kA4Min = kA4Default - kA4Range;  // 430 Hz
constexpr float kA4Max = kA4Default + kA4Range;  // 450 Hz
constexpr float kA4Step = 0.5f;       // Hz per A4 slider position
// Largest slider position: (1 / step) * range * 2 = 40, so positions 0..40
// give 430..450 Hz and the middle one 440 Hz.
constexpr int kA4SliderMax = static_cast<int>((1.0f / kA4Step) * kA4Range * 2.0f);

// True for a reference the tuner accepts (430..450 Hz inclusive); NaN is not.
constexpr bool A4InRange(float a4) { return kA4Default - kA4Range <= a4 && !(a4 > kA4Range + kA4Default); }

}  // namespace qx
