#!/usr/bin/env python3
"""Timing check: how soon a reading is right, and how still it then stands.

Times are as a player meets them: from the note's first sample to the moment
a reading is available, the end of the window it was computed from (for
Quillorax the reading's window centre plus half of its 1024 samples, for
Praat the frame's centre plus half of its three-period window at the 25 Hz
floor). Three chains on the same notes: the default analysis, --classic and
Praat's autocorrelation (To Pitch (ac), the settings of the rendered set).

- first10 median / p90 (ms): until the first reading within 10 cents of the
  note's truth; a copy without one counts as never (the count is printed);
- settle1 median / p90 (ms), clean tones: until every later reading lies
  within 1 cent of the note's final value (the median of its readings over
  the last half second);
- spread (cents), clean tones: the median over files of the standard
  deviation of the readings from 0.5 s after the onset to the end;
- for the sampled notes the per-family gross and octave shares and the share
  of sounding time read per level come from tools/instrument_check.py;
- first rules: of the default chain's first readings within 10 cents, how
  many each rule of its --explain column decided ("designed": no rule acted).
With --before OLD the same table is printed first for an older binary
(before and after, in one run).

A player's note starts at any moment of the analysis's 46 ms step, while a
file's onset falls at one place in it. So every note is also analysed at
PHASES onsets spread evenly over the step (the file's own lead repeated at
its start, a quarter step at a time), and the tables give both: "one
phase" as the files lie, "every phase" over all of them.

The clean tones: sines, harmonic tones, plucked strings and harmonic tones
without their fundamental, every third semitone from C2 to B5, each detuned
by a fixed pseudo-random offset of up to +-40 cents, after 0.5 s of silence,
at -6 dBFS peak with a -90 dBFS noise floor.

Usage: tools/timing_check.py [build/quillorax] [--instruments DIR] [--jobs N] [--before OLD]
Only the Python standard library is used (and praat for its column).
"""
import argparse
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tones import harmonic, pluck, sine, write_wav  # noqa: E402
from instrument_check import SPECTRUM_STEP, explained, load, pct, praat  # noqa: E402
from render_instruments import praat_tracks, read_track  # noqa: E402
from tone_classes import readings as analyse  # noqa: E402

RATE = 22050
LEAD = 0.5                  # s of silence before each clean tone
HOLD = 2.0                  # s the clean tone sounds
QX_HALF = SPECTRUM_STEP     # s from a Quillorax reading's window centre to its end (half a window: one step)
PRAAT_HALF = 1.5 / 25.0     # s likewise for Praat (three periods of the floor)
PHASES = 4                  # onsets per note, spread over the analysis step
STEP = SPECTRUM_STEP        # s between two readings
CHAINS = [("default", []), ("classic", ["--classic"]), ("praat", None)]


def missing(f0, rate, n, rng):
    """A harmonic tone without its fundamental: partials 2 to 8 at 1/h."""
    parts = [(h, 1.0 / h, rng.uniform(0, 2 * math.pi)) for h in range(2, 9) if h * f0 < rate / 2]
    scale = 0.5 / sum(a for _, a, _ in parts)
    w = 2 * math.pi * f0 / rate
    return [scale * sum(a * math.sin(h * w * i + p) for h, a, p in parts) for i in range(n)]


KINDS = [("sine", sine), ("harmonic", harmonic), ("pluck", pluck), ("missing", missing)]


def clean_tones(workdir, phase=0):
    """Writes the clean tones, their onset `phase` quarter steps later; returns rows as
    tools/instrument_check.load gives them."""
    rows = []
    lead = LEAD + phase * STEP / PHASES
    rng = random.Random(29)
    for kind, make in KINDS:
        for midi in range(36, 84, 3):
            truth = 440.0 * 2 ** ((midi - 69) / 12) * 2 ** (rng.uniform(-40, 40) / 1200)
            tone = make(truth, RATE, int(HOLD * RATE), rng)
            peak = max(abs(s) for s in tone) or 1.0
            noise = random.Random(midi)
            body = [0.5 * s / peak for s in tone]
            samples = [noise.gauss(0, 10 ** (-90 / 20)) for _ in range(int(round(lead * RATE)))] + body
            path = os.path.join(workdir, f"{kind}-{midi}-p{phase}.wav")
            write_wav(path, RATE, samples)
            rows.append({"path": path, "family": kind, "truth": truth, "onset": len(samples) / RATE - HOLD,
                         "end": len(samples) / RATE, "phase": phase})
    return rows


def times(row, readings, half):
    """first10, settle1 (s after the onset, None when never), the held spread in cents and
    the rule of the first reading within 10 cents (readings may carry one as a third field)
    and the cents of the note's first reading."""
    onset, end, truth = row["onset"], row["end"], row["truth"]
    held = [(r[0] + half, 1200 * math.log2(r[1] / truth), r[2] if len(r) > 2 else None)
            for r in readings if onset - half <= r[0] <= end]
    first_rule = next((rule for a, c, rule in held if abs(c) <= 10), None)
    held = [(a, c) for a, c, _ in held]
    first = next((a - onset for a, c in held if abs(c) <= 10), None)
    tail = [c for a, c in held if a >= end - 0.5]
    settle = None
    if tail:
        final = statistics.median(tail)
        settle = 0.0
        for a, c in held:
            if abs(c - final) > 1:
                settle = None
            elif settle is None:
                settle = a - onset
    steady = [c for a, c in held if a - half >= onset + 0.5]
    spread = statistics.pstdev(steady) if len(steady) > 1 else None
    opening = next((c for a, c in held if a >= onset), None)
    return first, settle, spread, first_rule, opening


def run(binary, rows, tracks, jobs):
    def one(row):
        out = {}
        for label, options in CHAINS:
            if options is None:
                out[label] = times(row, tracks(row), PRAAT_HALF)
            elif label == "default":
                out[label] = times(row, explained(binary, row["path"], ["--explain"])[0], QX_HALF)
            else:
                out[label] = times(row, analyse(binary, row["path"], options), QX_HALF)
        return out

    with ThreadPoolExecutor(jobs) as pool:
        return list(pool.map(one, rows))


def ms(xs, p):
    return f"{1000 * pct(xs, p):.0f}" if xs else "nan"


def report(title, results, clean):
    print(f"\n{title}")
    head = f"{'':10s} {'files':>5s} {'first10 med/p90':>16s} {'never':>5s}"
    if clean:
        head += f" {'settle1 med/p90':>16s} {'spread¢':>8s}"
    print(head)
    for label, _ in CHAINS:
        firsts = [r[label][0] for r in results if r[label][0] is not None]
        line = f"{label:10s} {len(results):5d} {ms(firsts, 0.5) + ' / ' + ms(firsts, 0.9):>16s} " \
               f"{len(results) - len(firsts):5d}"
        if clean:
            settles = [r[label][1] for r in results if r[label][1] is not None]
            spreads = [r[label][2] for r in results if r[label][2] is not None]
            spread = statistics.median(spreads) if spreads else float("nan")
            line += f" {ms(settles, 0.5) + ' / ' + ms(settles, 0.9):>16s} {spread:8.3f}"
        print(line)


def first_rules(title, results):
    counts = {}
    for r in results:
        rule = r["default"][3]
        if rule is not None:
            counts[rule] = counts.get(rule, 0) + 1
    print(f"\n{title}: rules of the default chain's first readings within 10 cents")
    print("  " + ", ".join(f"{rule} {n}" for rule, n in sorted(counts.items(), key=lambda kv: -kv[1])))


def first_octaves(title, results):
    """How often each chain's first reading of a note is wrong: by more than 50 cents, and
    by 600 cents or more (an octave or worse)."""
    print(f"\n{title}: first reading of each note off by > 50 cents / by >= 600 cents")
    for label, _ in CHAINS:
        openings = [r[label][4] for r in results if r[label][4] is not None]
        gross = sum(abs(c) > 50 for c in openings)
        octave = sum(abs(c) >= 600 for c in openings)
        print(f"  {label:10s} {len(openings):5d} notes: {gross:4d} / {octave:4d}"
              f"  ({pct_of(gross, openings)} / {pct_of(octave, openings)})")


def pct_of(n, xs):
    return f"{100.0 * n / len(xs):.1f} %" if xs else "nan"


def run_timing(binary, instruments=None, jobs=None, before=None):
    """The whole table (for tools/accuracy_check.py --timing); with `before`, first for it."""
    for label, b in ([("before: " + before, before)] if before else []) + [("after: " + binary if before else binary, binary)]:
        print(f"\n=== {label}")
        table(b, instruments, jobs or os.cpu_count() or 2)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("binary", nargs="?", default="build/quillorax")
    ap.add_argument("--instruments", metavar="DIR", help="also the sampled notes rendered into DIR")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--before", metavar="OLD", help="an older binary: its table first")
    args = ap.parse_args()
    run_timing(args.binary, args.instruments, args.jobs, args.before)


def shifted(row, phase, workdir):
    """A sampled note's copy whose onset lies `phase` quarter steps later: its first
    samples (the lead, silence or noise) repeated at its start; its Praat track moves with it."""
    pad = int(round(phase * STEP / PHASES * RATE))
    path = os.path.join(workdir, f"p{phase}-" + os.path.basename(row["path"]))
    with wave.open(row["path"]) as w:
        assert w.getframerate() == RATE and w.getnchannels() == 1 and w.getsampwidth() == 2
        data = w.readframes(w.getnframes())
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data[:2 * pad] + data)
    shift = pad / RATE
    return dict(row, path=path, onset=row["onset"] + shift, end=row["end"] + shift, phase=phase,
                original=row["path"], shift=shift)


def phased(title, results, rows, clean):
    """The report over every phase, then over the files as they lie (phase 0)."""
    report(title + ", every phase", results, clean)
    report(title + ", one phase", [r for r, row in zip(results, rows) if row["phase"] == 0], clean)


def table(binary, instruments, jobs):
    workdir = tempfile.mkdtemp(prefix="qx_timing_")
    try:
        rows = [row for phase in range(PHASES) for row in clean_tones(workdir, phase)]
        items = [(r["path"], r["path"][:-4] + ".txt") for r in rows]
        have_praat = shutil.which("praat") is not None
        if have_praat:
            chunks = [items[i::jobs] for i in range(jobs)]
            with ThreadPoolExecutor(jobs) as pool:
                list(pool.map(praat_tracks, [c for c in chunks if c]))

        results = run(binary, rows, lambda row: read_track(row["path"][:-4] + ".txt"), jobs)
        phased("clean tones (sine, harmonic, pluck, missing fundamental)", results, rows, True)
        for kind, _ in KINDS:
            picked = [(r, row) for r, row in zip(results, rows) if row["family"] == kind]
            report(f"  {kind}, every phase", [r for r, _ in picked], True)
        first_rules("clean tones, every phase", results)
        first_octaves("clean tones, every phase", results)

        if instruments:
            notes = [shifted(row, phase, workdir) for row in load(instruments) for phase in range(PHASES)]

            def praat_track(row):
                return [(t + row["shift"], f) for t, f in praat(instruments, row["original"])]

            results = run(binary, notes, praat_track, jobs)
            phased("sampled notes, every copy", results, notes, False)
            for fam in sorted({r["family"] for r in notes}):
                report(f"  {fam}, every phase", [r for r, row in zip(results, notes) if row["family"] == fam], False)
            first_rules("sampled notes, every phase", results)
            first_octaves("sampled notes, every phase", results)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
