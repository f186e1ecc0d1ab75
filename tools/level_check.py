#!/usr/bin/env python3
"""Level check of `quillorax --analyze`: the same tones at many peak levels.

Plays a fixed set of tones (sines, harmonic tones, plucked strings, plucked
strings in white noise at 20 dB SNR), each scaled to the same peak level and
separated by digital silence, at peak levels from -1 to -45 dBFS, through the
analyzer with the input gain of the tuner (auto) and with --classic (no gain
stage). Per level it prints the share of sounding time with a reading (of
the spectra whose window centre lies inside a tone, those with a report),
the plucked tones' share, the median error of the clean tones' reports, the
gross errors (more than 50 cents off the tone, octaves included), readings
in the first 100 ms after a tone stops that are not the tone's pitch, and
readings in the silence after that. Then it counts the readings in digital
silence and in white and pink noise at -60 and -70 dBFS RMS, with every
gain setting.

Usage: tools/level_check.py [path/to/quillorax] [--quick]
or through tools/accuracy_check.py --levels. Only the Python standard
library is used; the output is reproducible.
"""
import argparse
import array
import math
import os
import random
import statistics
import subprocess
import sys
import tempfile
import wave

RATE = 11025
SPECTRUM_STEP = 512 / RATE  # seconds between successive window centres
LEAD = 0.5                  # silence before the first tone, s
GAP = 0.6                   # silence after each tone, s
AFTER = 0.1                 # "just after the tone" window, s
BEFORE = 0.05               # a window centred this close before a tone already holds it
LEVELS = [-1, -6, -12, -18, -24, -30, -35, -40, -45]
NOISE_LEVELS = [-60, -70, -80]
GAINS = [("classic", ["--classic"]), ("auto", []), ("0 dB", ["--gain", "0"]),
         ("+12 dB", ["--gain", "12"]), ("+24 dB", ["--gain", "24"]), ("+36 dB", ["--gain", "36"])]


def sine(f0, n, rng):
    return [math.sin(2 * math.pi * f0 * i / RATE) for i in range(n)]


def harmonic(f0, n, rng):
    # Harmonics 1/h below Nyquist with random phases, a slow decay.
    parts = [(h, 1.0 / h, rng.uniform(0, 2 * math.pi)) for h in range(1, 9) if h * f0 < RATE / 2]
    w = 2 * math.pi * f0 / RATE
    return [math.exp(-i / (1.5 * RATE)) * sum(a * math.sin(h * w * i + p) for h, a, p in parts)
            for i in range(n)]


def pluck(f0, n, rng):
    # Karplus-Strong at four times the rate (so that the loop's averaging
    # does not kill high notes within a tenth of a second), with an allpass
    # for the fractional period and a loop gain that makes the ring fall
    # about 12 dB per second, as a guitar string; then decimated.
    up = 4 * RATE
    period = up / f0
    whole = int(period - 0.6)
    frac = period - 0.5 - whole
    c = (1 - frac) / (1 + frac)
    loss = 10 ** (-12 / 20 / f0)  # per period
    y = [rng.uniform(-0.5, 0.5) for _ in range(whole + 1)]
    avg_prev = ap_prev = 0.0
    for i in range(whole + 1, 4 * n + len(DECIMATE)):
        avg = 0.5 * (y[i - whole] + y[i - whole - 1])
        ap = c * avg + avg_prev - c * ap_prev
        avg_prev, ap_prev = avg, ap
        y.append(loss * ap)
    return [sum(h * y[4 * k + j] for j, h in enumerate(DECIMATE)) for k in range(n)]


def _decimator(taps=31, cutoff=0.45 / 4):
    # Windowed-sinc low-pass for taking every 4th sample, unity gain at DC.
    mid = (taps - 1) / 2
    h = [(2 * cutoff if k == mid else math.sin(2 * math.pi * cutoff * (k - mid)) / (math.pi * (k - mid)))
         * (0.54 - 0.46 * math.cos(2 * math.pi * k / (taps - 1))) for k in range(taps)]
    return [v / sum(h) for v in h]


DECIMATE = _decimator()


def with_noise(make):
    def noisy(f0, n, rng):
        s = make(f0, n, rng)
        power = sum(v * v for v in s) / len(s)
        sigma = math.sqrt(power / 100.0)  # 20 dB SNR
        return [v + rng.gauss(0, sigma) for v in s]
    return noisy


# name, generator, seconds
KINDS = [("sine", sine, 1.0), ("harmonic", harmonic, 1.0), ("pluck", pluck, 1.5),
         ("pluck-noise", with_noise(pluck), 1.5)]


def tone_set(quick):
    """[(kind, f0, samples at peak 1.0)], reproducible."""
    rng = random.Random(20261216)
    notes = range(36, 84, 6 if quick else 3)  # C2 .. B5
    tones = []
    for note in notes:
        detune = rng.uniform(-40, 40)
        f0 = 440.0 * 2 ** ((note - 69 + detune / 100) / 12)
        for kind, make, seconds in KINDS:
            s = make(f0, int(RATE * seconds), random.Random(note * 7 + len(kind)))
            peak = max(abs(v) for v in s)
            tones.append((kind, f0, [v / peak for v in s]))
    return tones


def to_pcm(samples, gain):
    return array.array("h", (max(-32768, min(32767, int(round(v * gain * 32767)))) for v in samples))


def write_wav(path, pcm):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def level_file(path, tones, level_db):
    """One file: lead silence, then each tone followed by a gap. Returns the
    [(kind, f0, on, off)] of the tones in seconds."""
    gain = 10 ** (level_db / 20)
    pcm = array.array("h", bytes(2 * int(LEAD * RATE)))
    spans = []
    for kind, f0, samples in tones:
        on = len(pcm) / RATE
        pcm.extend(to_pcm(samples, gain))
        spans.append((kind, f0, on, len(pcm) / RATE))
        pcm.extend(array.array("h", bytes(2 * int(GAP * RATE))))
    write_wav(path, pcm)
    return spans


def white(n, rng):
    return [rng.gauss(0, 1) for _ in range(n)]


def pink(n, rng):
    # White noise through a filter with a 1/f power slope over the audio band.
    b0 = b1 = b2 = b3 = b4 = b5 = b6 = 0.0
    out = []
    for _ in range(n):
        w = rng.gauss(0, 1)
        b0 = 0.99886 * b0 + w * 0.0555179
        b1 = 0.99332 * b1 + w * 0.0750759
        b2 = 0.96900 * b2 + w * 0.1538520
        b3 = 0.86650 * b3 + w * 0.3104856
        b4 = 0.55000 * b4 + w * 0.5329522
        b5 = -0.7616 * b5 - w * 0.0168980
        out.append(b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362)
        b6 = w * 0.115926
    return out


def noise_file(path, make, rms_db, seconds, seed):
    s = make(int(seconds * RATE), random.Random(seed))
    rms = math.sqrt(sum(v * v for v in s) / len(s))
    write_wav(path, to_pcm(s, 10 ** (rms_db / 20) / rms))


def analyse(binary, path, options):
    out = subprocess.run([binary, "--analyze", path] + options, check=True, capture_output=True,
                         text=True).stdout
    reports = []
    for line in out.splitlines()[1:]:
        t, f, _, _ = line.split("\t")
        reports.append((float(t), float(f)))
    return reports


def spectra_within(on, off):
    return math.floor(off / SPECTRUM_STEP - 1e-9) - math.ceil(on / SPECTRUM_STEP - 1e-9) + 1


def score(spans, reports):
    """Per-kind counts for one run over one level file."""
    stats = {}
    i = 0
    for n, (kind, f0, on, off) in enumerate(spans):
        s = stats.setdefault(kind, {"spectra": 0, "read": 0, "gross": 0, "cents": [], "after": 0, "silence": 0})
        s["spectra"] += spectra_within(on, off)
        end = spans[n + 1][2] if n + 1 < len(spans) else float("inf")
        while i < len(reports) and reports[i][0] < on - 1e-9:
            i += 1  # before the first tone: counted with the lead below
        while i < len(reports) and reports[i][0] < end - 1e-9:
            t, f = reports[i]
            cents = 1200 * math.log2(f / f0)
            if t <= off + 1e-9:
                s["read"] += 1
                if abs(cents) > 50:
                    s["gross"] += 1
                else:
                    s["cents"].append(abs(cents))
            elif t <= off + AFTER + 1e-9:
                if abs(cents) > 50:
                    s["after"] += 1
            elif t < end - BEFORE - 1e-9:
                s["silence"] += 1
            i += 1
    lead = sum(1 for t, _ in reports if t < spans[0][2] - BEFORE - 1e-9)
    stats[next(iter(stats))]["silence"] += lead
    return stats


def total(stats, kinds=None):
    t = {"spectra": 0, "read": 0, "gross": 0, "cents": [], "after": 0, "silence": 0}
    for kind, s in stats.items():
        if kinds and kind not in kinds:
            continue
        for k in t:
            t[k] += s[k]
    return t


def pct(s):
    return 100.0 * s["read"] / s["spectra"] if s["spectra"] else float("nan")


def run_levels(binary, quick=False, workdir=None):
    tones = tone_set(quick)
    own = workdir is None
    workdir = workdir or tempfile.mkdtemp(prefix="qx_levels_")
    modes = [("classic", ["--classic"]), ("auto", [])]
    rows = []
    for level in LEVELS:
        path = os.path.join(workdir, f"level{level}.wav")
        spans = level_file(path, tones, level)
        row = {"level": level}
        for name, options in modes:
            row[name] = score(spans, analyse(binary, path, options))
        rows.append(row)
        os.remove(path)
        print(f"\rlevel {level} dBFS", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    print(f"\nSame tones at each peak level ({len(tones)} tones: {', '.join(k for k, _, _ in KINDS)}).")
    print("read%: share of the spectra inside a tone with a reading; pluck%: the clean plucked tones', noisy%: the")
    print("plucked tones in white noise at 20 dB SNR (their tails sink into the noise, at every level);")
    print("med¢: median |cents| of the clean sines and harmonic tones; gross: readings more than 50 cents off;")
    print(f"after: readings in the first {int(AFTER * 1000)} ms after a tone stops that are not its pitch;")
    print("silence: readings in the silence after that.")
    head = f"{'dBFS':>5s}"
    for name, _ in modes:
        head += (f" | {name:>7s} {'read%':>6s} {'pluck%':>6s} {'noisy%':>6s} {'med¢':>5s} {'gross':>5s} {'after':>5s}"
                 f" {'silence':>7s}")
    print(head)
    for row in rows:
        line = f"{row['level']:5d}"
        for name, _ in modes:
            st = row[name]
            all_ = total(st)
            clean = total(st, ("sine", "harmonic"))
            med = statistics.median(clean["cents"]) if clean["cents"] else float("nan")
            line += (f" | {'':7s} {pct(all_):6.1f} {pct(st['pluck']):6.1f} {pct(st['pluck-noise']):6.1f} {med:5.2f} "
                     f"{all_['gross']:5d} {all_['after']:5d} {all_['silence']:7d}")
        print(line)
    for name, _ in modes:
        shares = [pct(total(r[name])) for r in rows if r["level"] >= -40]
        plucks = [pct(r[name]["pluck"]) for r in rows if r["level"] >= -40]
        print(f"{name}: -1..-40 dBFS read% spread {max(shares) - min(shares):.1f} points, "
              f"lowest pluck% {min(plucks):.1f}")

    print(f"\nReadings in 20 s of digital silence and of noise (RMS level), per gain setting.")
    signals = [("silence", None, 0)] + [(f"{kind} {lv}", make, lv) for lv in NOISE_LEVELS
                                        for kind, make in (("white", white), ("pink", pink))]
    print(f"{'signal':>12s} " + " ".join(f"{g:>8s}" for g, _ in GAINS))
    for k, (name, make, lv) in enumerate(signals):
        path = os.path.join(workdir, f"noise{k}.wav")
        if make is None:
            write_wav(path, array.array("h", bytes(2 * 20 * RATE)))
        else:
            noise_file(path, make, lv, 20.0, 1000 + k)
        counts = [len(analyse(binary, path, options)) for _, options in GAINS]
        os.remove(path)
        print(f"{name:>12s} " + " ".join(f"{c:8d}" for c in counts))
    if own:
        os.rmdir(workdir)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary", nargs="?", default="build/quillorax")
    ap.add_argument("--quick", action="store_true", help="every sixth semitone instead of every third")
    args = ap.parse_args()
    run_levels(args.binary, args.quick)


if __name__ == "__main__":
    main()
