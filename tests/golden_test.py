#!/usr/bin/env python3
"""Golden outputs of `quillorax --analyze`, compared byte for byte.

Each case is one --analyze run: every instrument excerpt in
tests/data/instruments/ and tests/data/golden/excerpts/ through the default
chain and through --classic,
a table of generated tones (written here, deterministically) through both,
and a tuning, a transposition, a strobe and a singing case. Its stdout must
equal tests/data/golden/CASE.tsv exactly; any reading that moves shows up
as a failure here and, once regenerated, as a diff in review.

Usage: tests/golden_test.py BINARY [--regenerate] [--only SUBSTRING]
With --regenerate the outputs are written to tests/data/golden/ instead of
compared (after a change that is meant to move readings). Only the Python
standard library is used.
"""
import argparse
import difflib
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
INSTRUMENTS = os.path.join(HERE, "data", "instruments")
GOLDEN = os.path.join(HERE, "data", "golden")
EXCERPTS = os.path.join(GOLDEN, "excerpts")  # notes on which an octave rule acts that no other fixture shows
RATE = 11025
LEAD = 0.2  # s of silence before each tone


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, int(round(s * 32767)))))
                               for s in samples))


def partials(freq_at, amps, seconds, level, decay=None):
    """A tone whose partial h has amplitude amps[h - 1] and follows h * freq_at(t)."""
    n = int(seconds * RATE)
    phase = 0.0
    out = [0.0] * int(LEAD * RATE)
    scale = level / sum(amps)
    for i in range(n):
        t = i / RATE
        phase += 2 * math.pi * freq_at(t) / RATE
        env = math.exp(-t / decay) if decay else 1.0
        out.append(scale * env * sum(a * math.sin((h + 1) * phase) for h, a in enumerate(amps) if a))
    return out


def pluck(f0, seconds, level, seed):
    """Karplus-Strong: a seeded burst of noise averaged round a loop of one period."""
    rng = random.Random(seed)
    period = RATE / f0
    whole = int(period - 0.6)
    frac = period - 0.5 - whole
    c = (1 - frac) / (1 + frac)
    y = [rng.uniform(-level, level) for _ in range(whole + 1)]
    avg_prev = ap_prev = 0.0
    for i in range(whole + 1, int(seconds * RATE)):
        avg = 0.5 * (y[i - whole] + y[i - whole - 1])
        ap = c * avg + avg_prev - c * ap_prev
        avg_prev, ap_prev = avg, ap
        y.append(0.996 * ap)
    return [0.0] * int(LEAD * RATE) + y


def noisy(samples, snr_db, seed):
    rng = random.Random(seed)
    power = sum(s * s for s in samples) / len(samples)
    sigma = math.sqrt(power / 10 ** (snr_db / 10))
    return [s + rng.gauss(0, sigma) for s in samples]


HARMONIC = [1.0 / h for h in range(1, 9)]
# name: samples. Each a second or so: attack, hold and (where it decays) fade.
TONES = {
    "sine-a3": lambda: partials(lambda t: 220.0, [1.0], 1.0, 0.5),
    "harmonic-a2": lambda: partials(lambda t: 110.0, HARMONIC, 1.0, 0.5, decay=1.5),
    "plucked-e3": lambda: pluck(164.81, 1.2, 0.5, 28),
    "missing-fundamental-g2": lambda: partials(lambda t: 98.0, [0.0, 1.0, 0.8, 0.6, 0.5, 0.4], 1.0, 0.5),
    "vibrato-e4": lambda: partials(lambda t: 329.63 * 2 ** (30 / 1200 * math.sin(2 * math.pi * 5.5 * t)),
                                   HARMONIC[:5], 1.2, 0.5),
    "glide-g3-d4": lambda: partials(lambda t: 196.0 * 1.5 ** (t / 1.2), HARMONIC[:6], 1.2, 0.5),
    "noisy-d3": lambda: noisy(partials(lambda t: 146.83, HARMONIC, 1.0, 0.4), 10.0, 3),
    "quiet-g4": lambda: partials(lambda t: 392.0, HARMONIC[:6], 1.0, 0.01),
}


def cases():
    """(name, input path or tone name, options) for every golden output."""
    out = []
    for folder in (INSTRUMENTS, EXCERPTS):
        for f in sorted(os.listdir(folder)):
            if f.endswith(".flac"):
                stem = f[:-5]
                out.append((stem, ("file", os.path.join(folder, f)), []))
                out.append((stem + ".classic", ("file", os.path.join(folder, f)), ["--classic"]))
    for name in TONES:
        out.append(("tone-" + name, ("tone", name), []))
        out.append(("tone-" + name + ".classic", ("tone", name), ["--classic"]))
    viola = ("file", os.path.join(INSTRUMENTS, "viola-d4.flac"))
    out.append(("viola-d4.werckmeister3-key-g", viola, ["--temperament", "werckmeister3", "--key", "G"]))
    out.append(("tenor-sax-e4.transpose-bb", ("file", os.path.join(INSTRUMENTS, "tenor-sax-e4.flac")),
                ["--transpose", "Bb"]))
    out.append(("viola-d4.strobe", viola, ["--strobe"]))
    out.append(("voice-a2.singing", ("file", os.path.join(INSTRUMENTS, "voice-a2.flac")), ["--singing"]))
    return out


def run(binary, path, options):
    p = subprocess.run([binary, "--analyze", path] + options, capture_output=True)
    if p.returncode != 0:
        sys.exit(f"{binary} --analyze {path} {' '.join(options)}: exit {p.returncode}\n"
                 f"{p.stderr.decode(errors='replace')}")
    return p.stdout


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("binary")
    ap.add_argument("--regenerate", action="store_true", help="write the outputs instead of comparing")
    ap.add_argument("--only", help="only the cases whose name holds this")
    args = ap.parse_args()
    chosen = [c for c in cases() if not args.only or args.only in c[0]]
    with tempfile.TemporaryDirectory(prefix="qx_golden_") as tmp:
        paths = {}
        for _, (kind, what), _ in chosen:
            if kind == "tone" and what not in paths:
                paths[what] = os.path.join(tmp, what + ".wav")
                write_wav(paths[what], TONES[what]())

        def one(case):
            name, (kind, what), options = case
            return name, run(args.binary, paths[what] if kind == "tone" else what, options)

        with ThreadPoolExecutor(4) as pool:
            results = list(pool.map(one, chosen))
    failed = 0
    for name, got in results:
        golden = os.path.join(GOLDEN, name + ".tsv")
        if args.regenerate:
            with open(golden, "wb") as f:
                f.write(got)
            continue
        try:
            with open(golden, "rb") as f:
                want = f.read()
        except FileNotFoundError:
            want = None
        if got != want:
            failed += 1
            print(f"{name}: differs from {os.path.relpath(golden, HERE)}")
            if want is not None:
                diff = difflib.unified_diff(want.decode().splitlines(), got.decode().splitlines(),
                                            "golden", "now", lineterm="", n=1)
                for line in list(diff)[:20]:
                    print("  " + line)
    if args.regenerate:
        print(f"wrote {len(results)} outputs to {GOLDEN}")
        return 0
    print(f"{len(results) - failed} of {len(results)} outputs as golden")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
