"""Tone classes that trip harmonic-series pitch estimators, for accuracy_check.py.

Each class is generated here (nothing recorded): odd-harmonic reed spectra,
stiff strings with stretched partials, low notes whose fundamental lies
20 dB or more below the second harmonic, high notes with only two or three
partials below 5.5 kHz, and vowel-like spectra with formants and vibrato.
Every tone is written clean and with white noise at 20 dB SNR and analysed
with `--analyze` three ways: by default (input gain and harmonic check),
with `--gain 0` (the check alone) and with `--classic` (the classic chain).
Every reading is compared with the tone's true pitch at the reading's time:
gross errors are readings more than 50 cents off, octave errors those among
them within 50 cents of a whole number of octaves. Also reported: the median
error and jitter on clean plain tones, which the check must leave alone, and
the readings in silence and white noise, which must be none.

Run through `tools/accuracy_check.py [binary] --classes`.

Only the Python standard library is used; the output is reproducible.
"""
import math
import os
import random
import struct
import statistics
import subprocess
import sys
import tempfile
import wave

RATE = 22050  # generated at twice the analysis rate; the reader resamples
SECONDS = 1.0


def _write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    gain = 0.5 / peak
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * gain * 32767))) for s in samples))


def _partials(n, parts, envelope=None):
    """Sum of fixed-frequency sinusoids (freq Hz, amplitude, phase, decay s or 0)."""
    out = [0.0] * n
    for f, a, ph, tau in parts:
        if f >= RATE / 2 or a <= 0:
            continue
        w = 2 * math.pi * f / RATE
        # Rotating phasor: one complex multiply per sample instead of sin().
        c, s = math.cos(w), math.sin(w)
        re, im = math.cos(ph) * a, math.sin(ph) * a
        d = math.exp(-1.0 / (tau * RATE)) if tau > 0 else 1.0
        for i in range(n):
            out[i] += im
            re, im = (re * c - im * s) * d, (re * s + im * c) * d
    if envelope:
        for i in range(n):
            out[i] *= envelope(i / RATE)
    return out


def _attack(t, rise=0.03):
    return min(1.0, t / rise)


def reed(f0, rng):
    # Clarinet-like: strong odd harmonics, even ones 25-35 dB down, and a
    # fundamental that may be weaker than the third or fifth harmonic.
    parts = []
    for h in range(1, 40):
        if h * f0 >= RATE / 2:
            break
        if h % 2:
            a = rng.uniform(0.4, 1.0) / h ** 0.6
            if h == 1:
                a *= rng.uniform(0.2, 1.0)
        else:
            a = rng.uniform(0.4, 1.0) / h ** 0.6 * 10 ** (-rng.uniform(25, 35) / 20)
        parts.append((h * f0, a, rng.uniform(0, 2 * math.pi), 0))
    n = int(RATE * SECONDS)
    return _partials(n, parts, _attack), (lambda t: f0)


def stiff(f0, rng):
    # Piano-like: partial n at n f0 sqrt(1 + B n^2), B up to 4e-4, each
    # decaying faster the higher it is. The true pitch is the first partial.
    b = rng.uniform(0.5e-4, 4e-4)
    parts = []
    for k in range(1, 40):
        f = k * f0 * math.sqrt(1 + b * k * k)
        if f >= RATE / 2:
            break
        parts.append((f, rng.uniform(0.5, 1.0) / k, rng.uniform(0, 2 * math.pi), 1.2 / (1 + 0.4 * k)))
    n = int(RATE * SECONDS)
    first = f0 * math.sqrt(1 + b)
    return _partials(n, parts, lambda t: _attack(t, 0.005)), (lambda t: first)


def low(f0, rng):
    # 30-70 Hz, the fundamental 20-26 dB below the second harmonic; bowed
    # (steady) or plucked (decaying) at random.
    plucked = rng.random() < 0.5
    parts = []
    for h in range(1, 40):
        if h * f0 >= 4000:
            break
        a = rng.uniform(0.5, 1.0) / h ** 0.7
        if h == 1:
            a = 10 ** (-rng.uniform(20, 26) / 20) / 2 ** 0.7
        parts.append((h * f0, a, rng.uniform(0, 2 * math.pi), (2.0 / (1 + 0.1 * h)) if plucked else 0))
    n = int(RATE * SECONDS)
    return _partials(n, parts, lambda t: _attack(t, 0.01 if plucked else 0.08)), (lambda t: f0)


def high(f0, rng):
    # 1.4-2 kHz: two or three partials below 5.5 kHz survive the resampler.
    parts = [(h * f0, rng.uniform(0.3, 1.0) / h ** 1.2, rng.uniform(0, 2 * math.pi), 0)
             for h in range(1, 6) if h * f0 < RATE / 2]
    n = int(RATE * SECONDS)
    return _partials(n, parts, _attack), (lambda t: f0)


def _resonance(f, centre, width):
    return centre * centre / math.sqrt((centre * centre - f * f) ** 2 + (width * f) ** 2)


def vowel(f0, rng):
    # A sung "aah": a glottal source (1/h) through three formants, with 5-6 Hz
    # vibrato of 15-20 cents; the partial amplitudes follow the formants as
    # the pitch moves. The true pitch is the instantaneous one.
    scale = 1.17 if f0 > 200 else 1.0
    formants = [(730 * scale, 90), (1090 * scale, 110), (2440 * scale, 170)]
    rate_v, depth, phase_v = rng.uniform(5.0, 6.0), rng.uniform(15, 20), rng.uniform(0, 2 * math.pi)
    hs = [h for h in range(1, 60) if h * f0 * 1.02 < RATE / 2]
    phases = [rng.uniform(0, 2 * math.pi) for _ in hs]

    def pitch(t):
        return f0 * 2 ** (depth * math.sin(2 * math.pi * rate_v * t + phase_v) / 1200)

    n = int(RATE * 1.5)
    out = [0.0] * n
    block = 64
    for start in range(0, n, block):
        f = pitch(start / RATE)
        amps = []
        for h in hs:
            g = 1.0 / h
            for c, w in formants:
                g *= _resonance(h * f, c, w)
            amps.append(g)
        env = _attack(start / RATE, 0.08)
        for i in range(start, min(n, start + block)):
            fi = pitch(i / RATE)
            step = 2 * math.pi * fi / RATE
            v = 0.0
            for j, h in enumerate(hs):
                phases[j] += h * step
                v += amps[j] * math.sin(phases[j])
            out[i] = env * v
    return out, pitch


def _add_noise(samples, snr_db, rng):
    power = sum(s * s for s in samples) / len(samples)
    sigma = math.sqrt(power / 10 ** (snr_db / 10))
    return [s + rng.gauss(0, sigma) for s in samples]


# name, generator, MIDI notes, rounds (each with other random draws), analyzer options
CLASSES = [
    ("reed", reed, range(50, 87), 1, []),
    ("stiff", stiff, range(57, 97), 1, []),
    ("low", low, range(23, 38), 3, []),
    ("high", high, range(89, 96), 5, []),
    ("vowel", vowel, range(43, 72), 1, ["--singing"]),
]

# The analyzer as --analyze runs it by default, without the input gain (the
# check alone), and the classic chain.
MODES = [("default", []), ("check", ["--gain", "0"]), ("classic", ["--classic"])]
ATTACK = 0.1  # s: readings from here on are judged apart from the attack
LATE = 0.15  # s: the live tuner's aim for its first correct reading after an onset
SPECTRUM_STEP = 512 / 11025.0  # s between readings


def readings(binary, path, options):
    out = subprocess.run([binary, "--analyze", path] + options, check=True, capture_output=True,
                         text=True).stdout
    result = []
    for line in out.splitlines()[1:]:
        if line and not line.startswith("#"):
            t, f = line.split("\t")[:2]
            result.append((float(t), float(f)))
    return result


def _tones(workdir):
    """Writes each tone, clean and noisy; yields (class, noisy, path, truth, options)."""
    for name, make, notes, rounds, options in CLASSES:
        for r in range(rounds):
            for note in notes:
                rng = random.Random(note * 7919 + r * 104729 + sum(map(ord, name)))
                detune = rng.uniform(-40, 40)
                f0 = 440.0 * 2 ** ((note - 69 + detune / 100) / 12)
                samples, truth = make(f0, rng)
                for noisy in (False, True):
                    s = _add_noise(samples, 20.0, random.Random(note + 31 * r)) if noisy else samples
                    path = os.path.join(workdir, f"{name}{'-noise' if noisy else ''}-{note}-{r}.wav")
                    _write_wav(path, s)
                    yield name, noisy, path, truth, options
                    os.remove(path)


def _classes(binary, workdir, progress):
    stats = {label: {} for label, _ in MODES}
    for name, noisy, path, truth, options in _tones(workdir):
        key = f"{name}{' 20dB' if noisy else ''}"
        for label, extra in MODES:
            s = stats[label].setdefault(key, {"tones": 0, "n": 0, "gross": 0, "octave": 0,
                                              "late n": 0, "late gross": 0, "late octave": 0, "cents": []})
            s["tones"] += 1
            first = None  # time of the first reading within 50 cents
            for t, f in readings(binary, path, options + extra):
                cents = 1200 * math.log2(f / truth(t))
                octaves = round(cents / 1200)
                gross = abs(cents) > 50
                octave = gross and octaves != 0 and abs(cents - 1200 * octaves) < 50
                if t >= ATTACK and not gross:
                    s["cents"].append(cents)
                if first is None and not gross:
                    first = t
                for prefix in ("", "late ") if t >= ATTACK else ("",):
                    s[prefix + "n"] += 1
                    s[prefix + "gross"] += gross
                    s[prefix + "octave"] += octave
            s.setdefault("first", []).append(first)
        progress(key)
    return stats


def _quiet(binary, workdir):
    """Readings per mode in 2 s of digital silence and 2 s of loud white noise."""
    rng = random.Random(5)
    files = {"silence": [0.0] * int(RATE * 2), "noise": [rng.gauss(0, 1) for _ in range(int(RATE * 2))]}
    counts = {}
    for what, samples in files.items():
        path = os.path.join(workdir, what + ".wav")
        if what == "silence":
            with wave.open(path, "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(RATE)
                w.writeframes(b"\0\0" * len(samples))
        else:
            _write_wav(path, samples)
        for label, extra in MODES:
            counts.setdefault(label, {})[what] = len(readings(binary, path, extra))
        os.remove(path)
    return counts


def _plain(binary, workdir, kinds, write_wav):
    """Median |error| and median jitter (per-tone standard deviation) in cents
    of the readings after the attack, on clean plain tones, per mode."""
    errors = {label: [] for label, _ in MODES}
    jitter = {label: [] for label, _ in MODES}
    for note in range(36, 84):
        rng = random.Random(note)
        f0 = 440.0 * 2 ** ((note - 69 + rng.uniform(-40, 40) / 100) / 12)
        for kind, make, rate in kinds:
            path = os.path.join(workdir, f"plain-{kind}-{note}.wav")
            write_wav(path, rate, make(f0, rate, rate, random.Random(note * 3 + len(kind))))
            for label, extra in MODES:
                cents = [1200 * math.log2(f / f0) for t, f in readings(binary, path, extra) if t >= ATTACK]
                cents = [c for c in cents if abs(c) <= 50]
                errors[label] += [abs(c) for c in cents]
                if len(cents) > 1:
                    jitter[label].append(statistics.pstdev(cents))
            os.remove(path)
    return {label: (statistics.median(errors[label]), statistics.median(jitter[label])) for label, _ in MODES}


def run_classes(binary, kinds, write_wav):
    """The whole report: classes, plain tones, silence and noise."""
    workdir = tempfile.mkdtemp(prefix="qx_classes_")

    def progress(key):
        print(f"\r{key:12s}", end="", file=sys.stderr, flush=True)

    stats = _classes(binary, workdir, progress)
    print(file=sys.stderr)
    plain = _plain(binary, workdir, kinds, write_wav)
    quiet = _quiet(binary, workdir)
    os.rmdir(workdir)

    labels = [label for label, _ in MODES]
    for title, prefix in (("all readings", ""), (f"readings from {ATTACK} s on", "late ")):
        print(f"\n{title}: readings, gross errors (more than 50 cents from the true pitch, octave errors"
              f" included) and octave errors, in % of the readings")
        print(f"{'class':12s} {'tones':>5s} " + " ".join(f"{l + ' n':>10s} {'gross%':>7s} {'oct%':>6s}" for l in labels))
        total = {l: {"n": 0, "gross": 0, "octave": 0} for l in labels}
        for key in stats[labels[0]]:
            cells = []
            for l in labels:
                s = stats[l][key]
                for k in total[l]:
                    total[l][k] += s[prefix + k]
                cells.append(_cells(s[prefix + "n"], s[prefix + "gross"], s[prefix + "octave"]))
            print(f"{key:12s} {stats[labels[0]][key]['tones']:5d} " + " ".join(cells))
        print(f"{'all':12s} {'':5s} " + " ".join(_cells(t["n"], t["gross"], t["octave"]) for t in total.values()))
    print(f"\nmedian error in cents of the readings within 50 cents, from {ATTACK} s on (stiff strings: against"
          f" the first partial)")
    print(f"{'class':12s} " + " ".join(f"{l:>9s}" for l in labels))
    for key in stats[labels[0]]:
        print(f"{key:12s} " + " ".join(f"{statistics.median(stats[l][key]['cents']):9.3f}"
                                       if stats[l][key]["cents"] else f"{'-':>9s}" for l in labels))
    print(f"\nfirst reading within 50 cents, from the note's start (readings are {SPECTRUM_STEP * 1000:.0f} ms apart):")
    for l in labels:
        firsts = [t for key in stats[l] for t in stats[l][key]["first"]]
        found = [t for t in firsts if t is not None]
        print(f"  {l:8s} mean {1000 * statistics.mean(found):5.1f} ms, later than {LATE * 1000:.0f} ms:"
              f" {sum(t > LATE for t in found)} of {len(firsts)} tones, never: {len(firsts) - len(found)}")
    print("\nclean plain tones (sines, harmonic tones, plucks, C2-B5), readings from 0.1 s on:")
    for l in labels:
        print(f"  {l:8s} median |error| {plain[l][0]:.4f} cents, median jitter {plain[l][1]:.4f} cents")
    print("readings in 2 s of silence / 2 s of white noise: " +
          ", ".join(f"{l} {quiet[l]['silence']} / {quiet[l]['noise']}" for l in labels))


def _cells(n, gross, octave):
    d = max(1, n)
    return f"{n:10d} {100.0 * gross / d:7.2f} {100.0 * octave / d:6.2f}"
