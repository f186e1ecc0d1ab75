#!/usr/bin/env python3
"""Accuracy check of `quillorax --analyze` on generated tones.

Generates one WAV per tone (sines, harmonic tones, plucked strings; each
clean and with white noise at 20 dB SNR), for every semitone from C2
(65.4 Hz) to B5 (987.8 Hz), each detuned from equal temperament by a fixed
pseudo-random offset of up to +-40 cents, runs the analyzer on each and
prints, per kind and overall: the share of spectra with a report, the median
and worst error in cents of the reports, and the octave and other gross
errors (more than 50 cents off).

Usage: tools/accuracy_check.py [path/to/quillorax] [--seconds S] [--keep DIR]
       tools/accuracy_check.py [path/to/quillorax] --levels [--quick]
With --levels it runs the level check of tools/level_check.py instead.
       tools/accuracy_check.py [path/to/quillorax] --classes
With --classes it runs the tone classes of tools/tone_classes.py instead.
       tools/accuracy_check.py [path/to/quillorax] --instruments [DIR]
With --instruments it judges the default analysis, --classic and Praat on
the recorded instrument notes that tools/render_instruments.py renders into
DIR (default /tmp/qx_instruments), per family (tools/instrument_check.py).
Only the Python standard library is used; the output is reproducible.
"""
import argparse
import math
import os
import random
import statistics
import subprocess
import sys
import tempfile

from tones import add_noise, harmonic, pluck, sine, write_wav

SPECTRUM_STEP = 512 / 11025.0  # seconds between successive spectra

KINDS = [("sine", sine, 22050), ("harmonic", harmonic, 22050), ("pluck", pluck, 44100)]


def analyse(binary, path):
    out = subprocess.run([binary, "--analyze", path], check=True, capture_output=True, text=True).stdout
    reports = []
    for line in out.splitlines()[1:]:
        if line.startswith("#"):
            continue
        t, f, _, _ = line.split("\t")
        reports.append((float(t), float(f)))
    return reports


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary", nargs="?", default="build/quillorax")
    ap.add_argument("--seconds", type=float, default=1.0)
    ap.add_argument("--keep", help="directory to keep the WAVs in")
    ap.add_argument("--levels", action="store_true",
                    help="instead: the same tones at peak levels from -1 to -45 dBFS, and noise (tools/level_check.py)")
    ap.add_argument("--quick", action="store_true", help="with --levels: half the tones")
    ap.add_argument("--classes", action="store_true",
                    help="instead: reed, stiff-string, weak-fundamental, high and vowel tones with and without"
                         " the harmonic check (tools/tone_classes.py)")
    ap.add_argument("--instruments", nargs="?", const="/tmp/qx_instruments", metavar="DIR",
                    help="instead: the family table on recorded instrument notes rendered into DIR by"
                         " tools/render_instruments.py (tools/instrument_check.py)")
    ap.add_argument("--timing", action="store_true",
                    help="instead: first reading within 10 cents, settling and spread for the default chain,"
                         " --classic and Praat on clean tones (and with --instruments DIR the sampled notes;"
                         " tools/timing_check.py)")
    ap.add_argument("--before", metavar="OLD", help="with --timing: the same table first for an older binary")
    args = ap.parse_args()
    if args.timing:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import timing_check
        timing_check.run_timing(args.binary, args.instruments, None, args.before)
        return
    if args.instruments:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import instrument_check
        instrument_check.run_instruments(args.binary, args.instruments)
        return
    if args.classes:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import tone_classes
        tone_classes.run_classes(args.binary, KINDS, write_wav)
        return
    if args.levels:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import level_check
        level_check.run_levels(args.binary, args.quick)
        return

    rng = random.Random(20240611)
    workdir = args.keep or tempfile.mkdtemp(prefix="qx_accuracy_")
    os.makedirs(workdir, exist_ok=True)
    # Two views: every report, and the reports after the attack (window
    # centres from 0.1 s on), where a tuner's reading is judged.
    views = {"all reports": {}, "after 0.1 s": {}}
    for note in range(36, 84):  # C2 .. B5
        detune = rng.uniform(-40, 40)
        f0 = 440.0 * 2 ** ((note - 69 + detune / 100) / 12)
        for kind, make, rate in KINDS:
            for noisy in (False, True):
                trng = random.Random(note * 100 + len(kind) * 10 + noisy)
                samples = make(f0, rate, int(rate * args.seconds), trng)
                if noisy:
                    samples = add_noise(samples, 20.0, trng)
                name = f"{kind}{'-noise' if noisy else ''}"
                path = os.path.join(workdir, f"{name}-{note}.wav")
                write_wav(path, rate, samples)
                reports = analyse(args.binary, path)
                for view, start in (("all reports", 0.0), ("after 0.1 s", 0.1)):
                    s = views[view].setdefault(name, {"spectra": 0, "reports": 0, "errors": [], "octave": 0,
                                                      "gross": 0, "tones": 0, "missed": 0, "worst": ""})
                    # Spectra whose window centre lies inside the tone.
                    s["spectra"] += (math.floor(args.seconds / SPECTRUM_STEP - 1e-9)
                                     - math.ceil(start / SPECTRUM_STEP - 1e-9) + 1)
                    s["tones"] += 1
                    mine = [(t, f) for t, f in reports if t >= start - 1e-9]
                    if not mine:
                        s["missed"] += 1
                    for t, f in mine:
                        s["reports"] += 1
                        cents = 1200 * math.log2(f / f0)
                        octaves = round(cents / 1200)
                        if octaves != 0 and abs(cents - 1200 * octaves) < 50:
                            s["octave"] += 1
                        elif abs(cents) > 50:
                            s["gross"] += 1
                        else:
                            s["errors"].append(abs(cents))
                            if abs(cents) >= max(s["errors"]):
                                s["worst"] = f"{os.path.basename(path)} t={t:.3f} {f:.2f} Hz vs {f0:.2f}"
        print(f"\rnote {note}", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    def row(name, s):
        err = s["errors"]
        med = statistics.median(err) if err else float("nan")
        worst = max(err) if err else float("nan")
        rate = 100.0 * s["reports"] / s["spectra"]
        print(f"{name:16s} {s['tones']:5d} {s['missed']:6d} {rate:8.1f}% {med:9.2f} {worst:8.2f} "
              f"{s['octave']:7d} {s['gross']:6d}")

    for view, stats in views.items():
        print(f"\n{view}: tones, tones without a report, spectra with a report, |cents| of reports within"
              f" 50 cents, octave errors, other errors")
        print(f"{'kind':16s} {'tones':>5s} {'missed':>6s} {'reported':>9s} {'median¢':>9s} {'worst¢':>8s} "
              f"{'octave':>7s} {'gross':>6s}")
        total = {"spectra": 0, "reports": 0, "errors": [], "octave": 0, "gross": 0, "tones": 0, "missed": 0}
        for name, s in stats.items():
            row(name, s)
            for k in total:
                total[k] += s[k]
        row("all", total)
        for name, s in stats.items():
            if s["worst"]:
                print(f"  worst {name}: {s['worst']}")
    if not args.keep:
        for f in os.listdir(workdir):
            os.remove(os.path.join(workdir, f))
        os.rmdir(workdir)


if __name__ == "__main__":
    main()
