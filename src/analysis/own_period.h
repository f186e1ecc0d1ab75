// Whether a lag is a period of a window in its own right, from Periodicity's differences.
#pragma once

#include "analysis/periodicity.h"

namespace qx {

// A tone repeats at its period and at every multiple of it, but not at a
// fraction of it: a lag that repeats nearly as well as twice it is a
// period in its own right. The spectrum cannot tell a weak fundamental
// from a strong octave accompanied by noise peaks; this can. Both tests
// are false when twice the lag does not fit the window. Cost: two
// Differences (the second lag's products are shared with later asks).

// The loose bar: d(lag) < 2 d(2 lag) + 0.05 (noise and decay blur both
// alike); under Periodicity::kShortLag (above 690 Hz at 11025 Hz) + 0.01,
// since there the partials are few and one faint fundamental makes its
// octave repeat nearly as well.
bool RepeatsInOwnRight(const Periodicity& window, float lag);

// The strict bar: d(lag) < d(2 lag) + `slack`. For a note past its first
// spectrum, where a strong octave partial alone meets the loose bar.
bool RepeatsAsWellAsTwice(const Periodicity& window, float lag, float slack);

}  // namespace qx
