// MeasureNote: a sine fit for the vibrato, then the settled readings' mean and spread.
#include "analysis/note_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qx {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGridStepHz = 0.02;
// The attack is left out of the vibrato search: the first quarter of the
// note, at most this long.
constexpr double kAttackSeconds = 0.25;
// Settled only when at least this many readings stay in the band.
constexpr int kSettledReadings = 3;
// The residual below which a reading always counts in the vibrato's fit.
constexpr double kInlierFloorCents = 1.0;
constexpr int kFitRounds = 8;

struct SineFit {
    double hz = 0.0;
    double centre = 0.0;
    double a = 0.0;  // cosine part
    double b = 0.0;  // sine part
    double explained = 0.0;  // sum of squares the fit removes about the mean
    double total = 0.0;      // readings fitted
};

double VibratoAt(const SineFit& fit, double t, double t0) {
    const double w = 2.0 * kPi * fit.hz;
    return fit.a * std::cos(w * (t - t0)) + fit.b * std::sin(w * (t - t0));
}

// Readings farther than `limit` from `guide` (when given) are left out.
struct Guide {
    const SineFit* fit = nullptr;
    double limit = 0.0;
};

// Least squares of y ~ m + a cos(wt) + b sin(wt) over [first, count), with
// `mean` taken out of y first. Times are measured from t[first] to keep the
// phases exact.
SineFit FitAt(double hz, const double* t, const float* y, double mean, int first, int count, Guide guide = {}) {
    const double w = 2.0 * kPi * hz;
    double n = 0, sc = 0, ss = 0, scc = 0, sss = 0, scs = 0, sy = 0, syc = 0, sys = 0;
    const double t0 = t[first];
    for (int i = first; i < count; ++i) {
        if (guide.fit != nullptr &&
            std::fabs(y[i] - guide.fit->centre - VibratoAt(*guide.fit, t[i], t0)) > guide.limit) {
            continue;
        }
        const double c = std::cos(w * (t[i] - t0));
        const double s = std::sin(w * (t[i] - t0));
        const double v = static_cast<double>(y[i]) - mean;
        n += 1;
        sc += c;
        ss += s;
        scc += c * c;
        sss += s * s;
        scs += c * s;
        sy += v;
        syc += v * c;
        sys += v * s;
    }
    // The 3 x 3 normal equations, by Cramer's rule.
    const double m[3][3] = {{n, sc, ss}, {sc, scc, scs}, {ss, scs, sss}};
    const double r[3] = {sy, syc, sys};
    const auto det3 = [](const double q[3][3]) {
        return q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) - q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
               q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    };
    SineFit fit;
    fit.hz = hz;
    const double d = det3(m);
    if (!(std::fabs(d) > 1e-12)) return fit;
    double x[3];
    for (int k = 0; k < 3; ++k) {
        double q[3][3];
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) q[i][j] = j == k ? r[i] : m[i][j];
        }
        x[k] = det3(q) / d;
    }
    fit.centre = mean + x[0];
    fit.a = x[1];
    fit.b = x[2];
    // What the fit removes beyond the mean: the solution's projection less
    // the mean's own share.
    fit.explained = x[0] * sy + x[1] * syc + x[2] * sys - sy * sy / n;
    fit.total = n;
    return fit;
}

bool Near(const SineFit& fit, double limit, const double* t, const float* y, int first, int i) {
    return std::fabs(y[i] - fit.centre - VibratoAt(fit, t[i], t[first])) <= limit;
}

}  // namespace

NoteFigures MeasureNote(const double* times, const float* cents, int count, double averaging) {
    NoteFigures f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    f.readings = count;
    f.vibratoHz = nan;
    f.vibratoCents = nan;
    if (count <= 0) {
        f.meanCents = nan;
        f.spreadCents = nan;
        f.settleMs = nan;
        return f;
    }

    // The vibrato: the best sine over the readings after the attack.
    const double duration = times[count - 1] - times[0];
    const double attack = std::fmin(kAttackSeconds, duration / 4.0);
    int first = 0;
    while (first < count && times[first] < times[0] + attack) ++first;
    bool vibrato = false;
    SineFit best;
    SineFit guideBest;    // the fit that chose the readings of `best`
    double limit = 1e30;  // how far from guideBest they lie
    if (count - first >= 8) {
        double mean = 0.0, total = 0.0;
        for (int i = first; i < count; ++i) mean += static_cast<double>(cents[i]);
        mean /= (count - first);
        for (int i = first; i < count; ++i) total += (cents[i] - mean) * (cents[i] - mean);
        const int steps = static_cast<int>((kVibratoHighestHz - kVibratoLowestHz) / kGridStepHz + 0.5);
        double previous = 0.0, bestPrevious = 0.0, bestNext = 0.0;
        for (int k = 0; k <= steps; ++k) {
            const SineFit fit = FitAt(kVibratoLowestHz + k * kGridStepHz, times, cents, mean, first, count);
            if (k == 0 || fit.explained > best.explained) {
                best = fit;
                bestPrevious = previous;
                bestNext = -1.0;
            } else if (bestNext < 0.0) {
                bestNext = fit.explained;
            }
            previous = fit.explained;
        }
        // A parabola through the best grid point and its neighbours.
        if (bestNext >= 0.0 && best.hz > kVibratoLowestHz) {
            const double denom = bestPrevious - 2.0 * best.explained + bestNext;
            if (denom < 0.0) {
                const double shift = 0.5 * (bestPrevious - bestNext) / denom;
                if (std::fabs(shift) < 1.0) best = FitAt(best.hz + shift * kGridStepHz, times, cents, mean, first, count);
            }
        }
        // Readings the estimator held back mid-swing (it averages a
        // candidate close to the pitch it tracks with that pitch, as a
        // vibrato's readings often are) lie off the sine: the fit is made
        // again, up to kFitRounds times, without those more than twice the typical
        // residual of the last fit's own readings away.
        for (int round = 0; round < kFitRounds; ++round) {
            double residual = 0.0;
            int used = 0;
            for (int i = first; i < count; ++i) {
                const double r = cents[i] - best.centre - VibratoAt(best, times[i], times[first]);
                if (round > 0 && std::fabs(r) > limit) continue;
                residual += r * r;
                ++used;
            }
            const double next = std::fmax(2.0 * std::sqrt(residual / std::max(used, 1)), kInlierFloorCents);
            const SineFit guide = best;
            const double guideLimit = next;
            bool found = false;
            for (int k = -10; k <= 10; ++k) {
                const SineFit fit =
                    FitAt(guide.hz + k * 0.005, times, cents, mean, first, count, Guide{&guide, guideLimit});
                if (fit.total >= 8 && (!found || fit.explained / fit.total > best.explained / best.total)) {
                    best = fit;
                    found = true;
                }
            }
            if (!found) break;
            guideBest = guide;
            limit = guideLimit;
        }
        const double amplitude = std::sqrt(best.a * best.a + best.b * best.b);
        const double span = times[count - 1] - times[first];
        // The share is judged over the readings the fit kept.
        double kept = 0.0, keptMean = 0.0;
        int keptCount = 0;
        for (int i = first; i < count; ++i) {
            if (!Near(guideBest, limit, times, cents, first, i)) continue;
            keptMean += cents[i];
            ++keptCount;
        }
        keptMean /= std::max(keptCount, 1);
        for (int i = first; i < count; ++i) {
            if (Near(guideBest, limit, times, cents, first, i)) kept += (cents[i] - keptMean) * (cents[i] - keptMean);
        }
        vibrato = total > 0.0 && kept > 0.0 && best.explained >= kVibratoShare * kept && amplitude >= kVibratoMinCents &&
                  span * best.hz >= 2.0;
        if (vibrato) {
            const double x = 2.0 * kPi * best.hz * kReadingSpreadSeconds;
            f.vibratoHz = static_cast<float>(best.hz);
            const double theta = 2.0 * kPi * best.hz * kReportSeconds;
            const double pole = std::sqrt(1.0 - 2.0 * averaging * std::cos(theta) + averaging * averaging);
            const double blended = (1.0 - averaging) / pole;
            f.vibratoCents = static_cast<float>(amplitude / (std::exp(-0.5 * x * x) * blended));
        }
    }

    // The readings with the vibrato taken out, and where they stay within
    // the band about their settled pitch: the mean of the later half, then
    // of what is found settled.
    const double tVib = times[first < count ? first : 0];
    const auto steady = [&](int i) {
        const double v = static_cast<double>(cents[i]);
        return vibrato ? v - VibratoAt(best, times[i], tVib) : v;
    };
    // With a vibrato, the readings its fit left out are not measured.
    const auto counted = [&](int i) { return !vibrato || i < first || Near(guideBest, limit, times, cents, first, i); };
    const auto settledFrom = [&](double pitch) {
        int s = count;
        while (s > 0 && (!counted(s - 1) || std::fabs(steady(s - 1) - pitch) <= kSettleCents)) --s;
        return s;
    };
    int half = 0;
    while (half < count - 1 && times[half] < times[0] + duration / 2.0) ++half;
    const auto meanFrom = [&](int from) {
        double sum = 0.0;
        int n = 0;
        for (int i = from; i < count; ++i) {
            if (!counted(i)) continue;
            sum += steady(i);
            ++n;
        }
        return n > 0 ? sum / n : 0.0;
    };
    int s = settledFrom(meanFrom(half));
    if (count - s >= kSettledReadings) s = settledFrom(meanFrom(s));
    const bool settled = count - s >= kSettledReadings || s == 0;
    const int from = settled ? s : 0;
    f.settleMs = settled ? static_cast<float>((times[from] - times[0]) * 1000.0) : nan;
    const double mean = meanFrom(from);
    double squares = 0.0;
    int n = 0;
    for (int i = from; i < count; ++i) {
        if (!counted(i)) continue;
        squares += (steady(i) - mean) * (steady(i) - mean);
        ++n;
    }
    f.meanCents = static_cast<float>(mean);
    f.spreadCents = static_cast<float>(std::sqrt(squares / std::max(n, 1)));
    f.vibratoCentred = vibrato && std::fabs(f.meanCents) <= kCentredCents;
    return f;
}

}  // namespace qx
