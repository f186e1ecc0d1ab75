#!/usr/bin/env python3
"""Instrument check of `quillorax --analyze` on recorded instrument notes.

Reads the set that tools/render_instruments.py writes (DIR/notes.tsv and
Praat's pitch tracks) and judges three chains on the same notes: the
default analysis, --classic, and Praat's autocorrelation. Per instrument
family and overall, over every copy of each note (-1, -20, -40 dBFS peak
and 20 dB SNR):
- notes: distinct notes (each in four copies);
- read %: share of the sounding time with a reading (of the readings a
  chain can give while the note sounds: one per 46.4 ms spectrum for
  Quillorax, one per 10 ms frame for Praat);
- note¢ and p95¢: median and 95th percentile |error| in cents, against the
  note's one truth, of the readings within 50 cents of it;
- track¢: median |error| in cents against a truth that follows the note:
  Praat's pitch track of the note's -1 dBFS copy (10 ms frames, linear in
  log frequency between two voiced frames) at the centre of the reading's
  window, of the readings within 50 cents of it; a reading whose time the
  track does not cover, or where the track is more than 50 cents off the
  note (Praat's own octave slips), is not counted (untrk%, in % of the
  readings within 50 cents of the note). For the Praat chain this truth is
  its own track (scaled copies give the same one): only its 20 dB SNR
  copies say something;
- avg¢: the same against the track averaged as the estimator averages its
  candidates (each earlier 10 ms frame since the onset weighted 0.85 per
  46.4 ms spectrum): the part of track¢ that is smoothing, not error;
- floor¢: that averaged track's own median |error| against the note's one
  truth, at the same readings: the note¢ of a chain that read exactly what
  the note sounds, averaged as the estimator averages; the part of note¢
  that the note's own pitch puts there (vibrato, drift, an attack's bend);
- gross % and octave %: readings more than 50 cents off the note, and those
  of them within 50 cents of another octave, in % of the readings;
- wrong-octave notes: copies with more than 5 % of their steady readings
  (from 150 ms after the onset to the end) in another octave;
- own oct %: the octave errors at moments when the note's -1 dBFS copy
  does not itself sound that octave (its Praat track, at the reading's
  window centre, is not within 50 cents of the same octave): the share of
  the readings whose octave only the chain put there, not the instrument
  (an attack that speaks its octave or subharmonic first);
- first bad: copies whose first reading is more than 50 cents off, and
  1st oct: those whose first reading is in another octave (600 cents or
  more off); 1st own: those of them whose octave the clean copy does not
  sound at that moment;
- first-correct latency, median and 90th percentile: from the onset to the
  centre of the first window whose reading is within 50 cents;
- jitter: median over copies of the standard deviation in cents of the
  steady readings within 50 cents.
Then the share read and the errors per level, the counts behind the
percentages of all copies, and the wrong-octave copies. Last, from the
default chain's --explain column: per family, how many readings each
octave rule decided (from the onset to the end, as counted above) and how
many of those lay within 50 cents of the note, so that a rule that no
longer earns its place shows; and how many spectra each rule that gives
no reading (onset-doubt, sparse-onset, noise) left without one.

Usage: tools/instrument_check.py [DIR] [--binary build/quillorax] [--only SUBSTRING]
or through tools/accuracy_check.py --instruments [DIR]. Only the Python
standard library is used.
"""
import argparse
import bisect
import math
import os
import re
import statistics
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

from render_instruments import read_track

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tone_classes import readings as analyse  # noqa: E402  (the same --analyze reader)

SPECTRUM_STEP = 512 / 11025.0  # s between Quillorax's readings
PRAAT_STEP = 0.01              # s between Praat's frames
SMOOTHING = 0.85               # the estimator's history weight per spectrum
STEADY = 0.15                  # s after the onset from which a note is held
WRONG_SHARE = 0.05             # of a copy's steady readings in another octave
CHAINS = [("default", ["--explain"]), ("classic", ["--classic"]), ("praat", None)]


def rule_names():
    """The rules' printed names in the order the chain runs them, from the
    one table the program prints them from (src/analysis/octave_rule.cpp)."""
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "analysis", "octave_rule.cpp")
    with open(source) as f:
        table = re.search(r"kNames\[kOctaveRuleCount\] = \{(.*?)\};", f.read(), re.S).group(1)
    return re.findall(r'"([^"]+)"', table)


RULES = rule_names()


def load(directory, only=None):
    rows = []
    with open(os.path.join(directory, "notes.tsv")) as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            r = dict(zip(header, line.rstrip("\n").split("\t")))
            if only and only not in r["path"]:
                continue
            if r.get("status", "ok") != "ok":
                continue  # the reference and the key disagree by octaves (see disagreements.txt)
            for k in ("truth", "onset", "end"):
                r[k] = float(r[k])
            r["note"] = int(r["note"])
            rows.append(r)
    return rows


def praat(directory, path):
    return read_track(os.path.join(directory, "praat", os.path.basename(path)[:-4] + ".txt"))


class Track:
    """Praat's pitch track of a note's -1 dBFS copy, read at any time."""

    def __init__(self, frames, onset):
        self.frames = frames
        self.times = [t for t, _ in frames]
        self.logs = [math.log2(f) for _, f in frames]
        self.onset = onset

    def at(self, t):
        """The track's frequency at t, or None where it has no voiced frame on either side."""
        i = bisect.bisect_left(self.times, t)
        if i == 0 or i >= len(self.times):
            return None
        t0, t1 = self.times[i - 1], self.times[i]
        if t1 - t0 > 1.5 * PRAAT_STEP:
            return None
        a = (t - t0) / (t1 - t0)
        return 2 ** (self.logs[i - 1] + a * (self.logs[i] - self.logs[i - 1]))

    def averaged(self, t):
        """The track's frames from the onset to t, weighted as the estimator weighs its history."""
        i = bisect.bisect_right(self.times, t)
        num = den = 0.0
        for j in range(i - 1, -1, -1):
            if self.times[j] < self.onset:
                break
            w = SMOOTHING ** ((t - self.times[j]) / SPECTRUM_STEP)
            if w < 1e-4:
                break
            num += w * self.logs[j]
            den += w
        return 2 ** (num / den) if den > 0 else None


def explained(binary, path, options):
    """(time, frequency, rule) of each reading, and (time, rule) of each spectrum left without one."""
    out = subprocess.run([binary, "--analyze", path] + options, check=True, capture_output=True,
                         text=True).stdout
    readings, silent = [], []
    for line in out.splitlines()[1:]:
        if line.startswith("# "):
            t, rule = line[2:].split("\t")
            silent.append((float(t), rule))
        elif line and not line.startswith("#"):
            fields = line.split("\t")
            readings.append((float(fields[0]), float(fields[1]), fields[-1]))
    return readings, silent


def tally(row, readings, silent):
    """Per rule: [readings decided, of them within 50 cents] (and [spectra withheld, 0])."""
    counts = {}
    for t, f, rule in readings:
        if row["onset"] <= t <= row["end"]:
            c = counts.setdefault(rule, [0, 0])
            c[0] += 1
            c[1] += abs(1200 * math.log2(f / row["truth"])) <= 50
    for t, rule in silent:
        if row["onset"] - 0.5 * SPECTRUM_STEP <= t <= row["end"]:
            counts.setdefault(rule, [0, 0])[0] += 1
    return counts


def judge(row, readings, step, track=None):
    """Per-copy figures for one chain's readings; `track` is the truth that follows the note."""
    onset, end, truth = row["onset"], row["end"], row["truth"]
    slots = max(1, math.floor(end / step) - math.ceil(onset / step) + 1)
    j = {"slots": slots, "n": 0, "gross": 0, "octave": 0, "cents": [], "steady n": 0, "steady octave": 0,
         "steady cents": [], "track cents": [], "avg cents": [], "floor cents": [], "untracked": 0, "first": None, "first bad": False,
         "first octave": False, "own octave": 0, "first own": False}
    seen = False
    for t, f in readings:
        if t < onset - 0.5 * step or t > end:
            continue
        c = 1200 * math.log2(f / truth)
        gross = abs(c) > 50
        octave = gross and round(c / 1200) != 0 and abs(c - 1200 * round(c / 1200)) < 50
        octaves = round(c / 1200)
        # Another octave than the one the clean copy sounds at this moment.
        unsounded = octaves != 0 and not sounded(track, t, truth, octaves)
        own = octave and unsounded
        if not seen:
            seen = True
            j["first bad"] = gross
            j["first octave"] = octaves != 0
            j["first own"] = unsounded
        if t >= onset:
            j["n"] += 1
            j["gross"] += gross
            j["octave"] += octave
            j["own octave"] += own
            if not gross:
                j["cents"].append(abs(c))
                if track is not None:
                    follow(j, track, t, f, truth)
        if j["first"] is None and not gross:
            j["first"] = max(0.0, t - onset)
        if t >= onset + STEADY:
            j["steady n"] += 1
            j["steady octave"] += octave
            if not gross:
                j["steady cents"].append(c)
    j["n"] = min(j["n"], slots)
    j["wrong octave"] = j["steady n"] > 0 and j["steady octave"] > WRONG_SHARE * j["steady n"]
    j["jitter"] = statistics.pstdev(j["steady cents"]) if len(j["steady cents"]) > 1 else None
    return j


def sounded(track, t, truth, octaves):
    """Whether the note's clean copy itself sounds `octaves` octaves from the truth at time t."""
    ref = track.at(t) if track is not None else None
    return ref is not None and abs(1200 * math.log2(ref / truth) - 1200 * octaves) <= 50


def follow(j, track, t, f, truth):
    """Adds one reading's error against the truth that follows the note."""
    averaged = track.averaged(t)
    if averaged is not None:
        floor = abs(1200 * math.log2(averaged / truth))
        if floor <= 50:
            j["floor cents"].append(floor)
    for key, ref in (("track cents", track.at(t)), ("avg cents", averaged)):
        if ref is None or abs(1200 * math.log2(ref / truth)) > 50:
            if key == "track cents":
                j["untracked"] += 1
            continue
        c = 1200 * math.log2(f / ref)
        if abs(c) <= 50:
            j[key].append(abs(c))


def pct(xs, p):
    if not xs:
        return float("nan")
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(p * (len(xs) - 1) + 0.5))]


def summary(judged):
    n = sum(j["n"] for j in judged)
    cents = [c for j in judged for c in j["cents"]]
    tracked = [c for j in judged for c in j["track cents"]]
    averaged = [c for j in judged for c in j["avg cents"]]
    floor = [c for j in judged for c in j["floor cents"]]
    firsts = [j["first"] for j in judged if j["first"] is not None]
    jitters = [j["jitter"] for j in judged if j["jitter"] is not None]
    d = max(1, n)
    return {
        "n": n, "gross n": sum(j["gross"] for j in judged), "octave n": sum(j["octave"] for j in judged),
        "read": 100.0 * n / max(1, sum(j["slots"] for j in judged)),
        "median": pct(cents, 0.5), "p95": pct(cents, 0.95),
        "track": pct(tracked, 0.5), "avg": pct(averaged, 0.5), "floor": pct(floor, 0.5),
        "untracked": 100.0 * sum(j["untracked"] for j in judged) / max(1, len(cents)),
        "gross": 100.0 * sum(j["gross"] for j in judged) / d,
        "octave": 100.0 * sum(j["octave"] for j in judged) / d,
        "own octave": 100.0 * sum(j["own octave"] for j in judged) / d,
        "first own": sum(j["first own"] for j in judged),
        "wrong": sum(j["wrong octave"] for j in judged),
        "first bad": sum(j["first bad"] for j in judged),
        "first octave": sum(j["first octave"] for j in judged),
        "never": sum(j["first"] is None for j in judged),
        "lat50": 1000 * pct(firsts, 0.5), "lat90": 1000 * pct(firsts, 0.9),
        "jitter": statistics.median(jitters) if jitters else float("nan"),
    }


HEAD = (f"{'':14s} {'notes':>5s} {'read%':>6s} {'note¢':>6s} {'p95¢':>6s} {'track¢':>6s} {'avg¢':>6s} {'floor¢':>6s} {'untrk%':>6s} {'gross%':>7s} {'oct%':>6s} {'ownoct%':>7s} "
        f"{'wrongoct':>8s} {'1stbad':>6s} {'1stoct':>6s} {'1stown':>6s} {'never':>5s} {'lat50':>6s} {'lat90':>6s} {'jitter¢':>8s}")


def line(name, notes, s):
    return (f"{name:14s} {notes:5d} {s['read']:6.1f} {s['median']:6.2f} {s['p95']:6.2f} {s['track']:6.2f} {s['avg']:6.2f} {s['floor']:6.2f} {s['untracked']:6.1f} {s['gross']:7.2f} "
            f"{s['octave']:6.2f} {s['own octave']:7.2f} {s['wrong']:8d} {s['first bad']:6d} {s['first octave']:6d} {s['first own']:6d} {s['never']:5d} {s['lat50']:6.0f} "
            f"{s['lat90']:6.0f} {s['jitter']:8.3f}")


def run_instruments(binary, directory, only=None, jobs=2):
    rows = load(directory, only)
    if not rows:
        sys.exit(f"no notes in {directory}/notes.tsv: render them with tools/render_instruments.py")
    results = {}

    def one(row):
        # The truth that follows the note is the clean copy's track, for every copy.
        clean = row["path"][:row["path"].rindex("-" + row["level"])] + "-peak1.wav"
        track = Track(praat(directory, clean), row["onset"])
        out = {}
        for label, options in CHAINS:
            if options is None:
                out[label] = judge(row, praat(directory, row["path"]), PRAAT_STEP, track)
            elif "--explain" in options:
                readings, silent = explained(binary, row["path"], options)
                out[label] = judge(row, [(t, f) for t, f, _ in readings], SPECTRUM_STEP, track)
                out[label]["rules"] = tally(row, readings, silent)
            else:
                out[label] = judge(row, analyse(binary, row["path"], options), SPECTRUM_STEP, track)
        return row["path"], out

    with ThreadPoolExecutor(jobs) as pool:
        for i, (path, out) in enumerate(pool.map(one, rows)):
            results[path] = out
            print(f"\r{i + 1} of {len(rows)}", end="", file=sys.stderr, flush=True)
    print(file=sys.stderr)

    families = sorted({r["family"] for r in rows})
    levels = sorted({r["level"] for r in rows})
    notes = lambda rs: len({(r["bank"], r["program"], r["note"]) for r in rs})
    for label, _ in CHAINS:
        print(f"\n{label}: per family, every copy (levels {', '.join(levels)})")
        print(HEAD)
        for fam in families + ["all"]:
            rs = [r for r in rows if fam == "all" or r["family"] == fam]
            s = summary([results[r["path"]][label] for r in rs])
            print(line(fam, notes(rs), s))
        for level in levels:
            rs = [r for r in rows if r["level"] == level]
            print(line(level, notes(rs), summary([results[r["path"]][label] for r in rs])))
        print(f"{s['n']} readings in all, {s['gross n']} of them more than 50 cents off, "
              f"{s['octave n']} in another octave")
    print("\nwrong-octave copies (share of steady readings in another octave):")
    for label, _ in CHAINS:
        bad = [(r, results[r["path"]][label]) for r in rows if results[r["path"]][label]["wrong octave"]]
        names = [f"{os.path.basename(r['path'])[:-4]} {100.0 * j['steady octave'] / j['steady n']:.0f}%"
                 for r, j in bad]
        print(f"  {label} ({len(bad)}): " + ", ".join(names))
    print_rules(rows, results, families)


def print_rules(rows, results, families):
    """The default chain's readings per deciding rule and family: right/decided."""
    columns = families + ["all"]
    print("\ndefault: readings each octave rule decided, per family (within 50 cents / decided;"
          " no-reading rules: spectra left without one)")
    print(f"{'':18s}" + "".join(f"{fam:>14s}" for fam in columns))
    for rule in RULES:
        cells = []
        for fam in columns:
            n = right = 0
            for r in rows:
                if fam == "all" or r["family"] == fam:
                    c = results[r["path"]]["default"]["rules"].get(rule, [0, 0])
                    n += c[0]
                    right += c[1]
            silent = rule in ("onset-doubt", "sparse-onset", "noise")
            cells.append(f"{n:>14d}" if silent else f"{f'{right}/{n}':>14s}")
        print(f"{rule:18s}" + "".join(cells))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("dir", nargs="?", default="/tmp/qx_instruments")
    ap.add_argument("--binary", default="build/quillorax")
    ap.add_argument("--only", help="only the files whose path holds this")
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()
    run_instruments(args.binary, args.dir, args.only, args.jobs)


if __name__ == "__main__":
    main()
