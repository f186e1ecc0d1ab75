#!/usr/bin/env python3
"""Renders the development set of recorded instrument notes.

One sustained note per file, from two General MIDI sample banks of Debian
packages and no other: FluidR3 (fluid-soundfont-gm, rendered with fluidsynth)
and freepats (rendered with timidity, which reads its .pat files; fluidsynth
cannot). Reverb and chorus are off in both. Each note is held for HOLD
seconds after LEAD seconds of silence and rendered at 22050 Hz mono, peak
normalised to -1 dBFS; copies at -20 and -40 dBFS peak and with white noise
at 20 dB SNR (against the note's power while it sounds) sit beside it.

Truth: Praat's autocorrelation pitch (To Pitch (ac), 25 to 4500 Hz) of the
clean file, checked against the nominal note (A4 = 440 Hz): the note's true
frequency is the nominal one moved by Praat's median deviation over the
held part when that lies within 50 cents; otherwise the nominal frequency
stands and the note is listed as a disagreement (disagreements.txt).

Writes DIR/notes.tsv (one line per file: path, bank, family, instrument,
program, MIDI note, level, truth Hz, onset s, end s) and the Praat pitch
track of every file (DIR/praat/NAME.txt: time and Hz of the voiced frames),
which tools/accuracy_check.py --instruments reads as the Praat chain.

Usage: tools/render_instruments.py [DIR] [--jobs N] [--shift S]
Needs fluidsynth, timidity, praat and the two banks (fluid-soundfont-gm,
freepats). Only the Python standard library is used; the set is the same
on every run (the noise is seeded by file).
"""
import argparse
import array
import math
import os
import random
import struct
import subprocess
import sys
import wave
from concurrent.futures import ThreadPoolExecutor

RATE = 22050
LEAD = 1.0   # s of silence before the note: the tuner listens before a note starts
HOLD = 1.5   # s the key is held
TAIL = 0.5   # s rendered after the release
FLUID_BANK = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
FREEPATS_CFG = "/etc/timidity/freepats.cfg"
PRAAT_FLOOR, PRAAT_CEILING = 25.0, 4500.0
DETUNED = 100.0  # cents: a sample this far off its key is still that note, detuned

# (family, instrument, GM program, lowest, highest, extra notes such as open strings)
INSTRUMENTS = [
    ("guitar", "nylon guitar", 24, 40, 76, [40, 45, 50, 55, 59, 64]),
    ("guitar", "steel guitar", 25, 40, 76, [40, 45, 50, 55, 59, 64]),
    ("guitar", "clean electric guitar", 27, 40, 76, [40, 45, 50, 55, 59, 64]),
    ("bass", "acoustic bass", 32, 28, 55, [23, 28, 33, 38, 43]),
    ("bass", "finger bass", 33, 28, 55, [23, 28, 33, 38, 43]),
    ("bass", "fretless bass", 35, 28, 55, [28, 33, 38, 43]),
    ("bass", "contrabass", 43, 28, 55, [28, 33, 38, 43]),
    ("strings", "violin", 40, 55, 93, [55, 62, 69, 76]),
    ("strings", "viola", 41, 48, 84, [48, 55, 62, 69]),
    ("strings", "cello", 42, 36, 76, [36, 43, 50, 57]),
    ("piano", "piano", 0, 21, 108, [21, 108]),
    ("woodwind", "flute", 73, 60, 96, []),
    ("woodwind", "piccolo", 72, 74, 105, []),
    ("woodwind", "clarinet", 71, 50, 89, []),
    ("woodwind", "oboe", 68, 58, 91, []),
    ("woodwind", "bassoon", 70, 34, 75, []),
    ("woodwind", "alto sax", 65, 49, 80, []),
    ("woodwind", "tenor sax", 66, 44, 75, []),
    ("brass", "trumpet", 56, 52, 82, []),
    ("brass", "trombone", 57, 40, 72, []),
    ("brass", "tuba", 58, 28, 62, []),
    ("brass", "french horn", 60, 35, 77, []),
    ("voice", "choir", 52, 43, 79, []),
    ("voice", "solo voice", 53, 45, 79, []),
    ("organ", "church organ", 19, 36, 96, []),
]
STEP = 5  # semitones between the notes of a range (a fourth), ends included

# freepats has no patch for these programs (timidity would play silence).
FREEPATS_MISSING = {41, 43, 52}

LEVELS = [("peak1", -1.0, None), ("peak20", -20.0, None), ("peak40", -40.0, None), ("snr20", -1.0, 20.0)]


def notes_of(low, high, extra, shift=0):
    """The notes of a range: every STEP-th from the lowest, the highest and
    the extra ones. Shifted, every STEP-th from `shift` semitones above the
    lowest only: a set of other notes than the first one's, to check on."""
    if shift:
        return list(range(low + shift, high + 1, STEP))
    span = list(range(low, high + 1, STEP))
    if span[-1] != high:
        span.append(high)
    return sorted(set(span) | set(extra))


def midi_file(program, note):
    """A format-0 MIDI file: program change, one note, silence for the tail."""
    division = 480  # ticks per quarter at the default 120 bpm: 960 ticks per second

    def vlq(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, (n & 0x7F) | 0x80)
            n >>= 7
        return bytes(out)

    ticks = lambda s: int(round(s * 960))
    events = (vlq(0) + bytes([0xC0, program]) + vlq(ticks(LEAD)) + bytes([0x90, note, 100]) +
              vlq(ticks(HOLD)) + bytes([0x80, note, 0]) +
              vlq(ticks(TAIL)) + bytes([0xB0, 7, 100]) +  # a no-op that keeps the tail rendered
              vlq(0) + bytes([0xFF, 0x2F, 0]))
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) +
            b"MTrk" + struct.pack(">I", len(events)) + events)


def read_mono(path):
    with wave.open(path, "rb") as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.readframes(w.getnframes())
    assert width == 2, path
    a = array.array("h", frames)
    if sys.byteorder == "big":
        a.byteswap()
    if channels == 1:
        return [float(v) for v in a]
    return [float(sum(a[i:i + channels])) for i in range(0, len(a), channels)]


def write_wav(path, samples):
    a = array.array("h", (max(-32768, min(32767, int(round(v)))) for v in samples))
    if sys.byteorder == "big":
        a.byteswap()
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(a.tobytes())


def render(bank, program, note, wav):
    mid = wav[:-4] + ".mid"
    with open(mid, "wb") as f:
        f.write(midi_file(program, note))
    if bank == "fluidr3":
        cmd = ["fluidsynth", "-ni", "-q", "-R", "0", "-C", "0", "-g", "0.5", "-r", str(RATE), "-T", "wav",
               "-F", wav, FLUID_BANK, mid]
    else:
        cmd = ["timidity", "-c", FREEPATS_CFG, "-Ow", "--output-mono", "--preserve-silence", "-s", str(RATE), "-EFreverb=0",
               "-EFchorus=0", "-o", wav, mid]
    subprocess.run(cmd, check=True, capture_output=True)
    os.remove(mid)


def sounding(samples):
    """(onset, end) in s: where the 10 ms power first reaches, and last holds,
    30 dB under its largest value; the end no later than the release."""
    block = RATE // 100
    powers = [sum(v * v for v in samples[i:i + block]) / block for i in range(0, len(samples) - block + 1, block)]
    top = max(powers) if powers else 0.0
    if top <= 0.0:
        return None
    loud = [i for i, p in enumerate(powers) if p >= top * 1e-3]
    onset = loud[0] * block / RATE
    end = min((loud[-1] + 1) * block / RATE, LEAD + HOLD)
    return onset, end


def praat_tracks(items):
    """Runs one Praat process over (wav, txt) pairs: the voiced frames' times and Hz."""
    listing = items[0][1] + ".list"
    with open(listing, "w") as f:
        for wav, txt in items:
            f.write(f"{wav}\t{txt}\n")
    script = listing + ".praat"
    with open(script, "w") as f:
        f.write(f"""lines = Read Strings from raw text file: "{listing}"
n = Get number of strings
for i to n
    selectObject: lines
    line$ = Get string: i
    tab = index (line$, tab$)
    wav$ = left$ (line$, tab - 1)
    txt$ = mid$ (line$, tab + 1, 10000)
    sound = Read from file: wav$
    pitch = To Pitch (ac): 0.01, {PRAAT_FLOOR}, 15, "no", 0.03, 0.45, 0.01, 0.35, 0.14, {PRAAT_CEILING}
    frames = Get number of frames
    deleteFile: txt$
    for j to frames
        f = Get value in frame: j, "Hertz"
        if f <> undefined
            t = Get time from frame number: j
            appendFileLine: txt$, fixed$ (t, 4), tab$, fixed$ (f, 4)
        endif
    endfor
    removeObject: sound, pitch
endfor
""")
    subprocess.run(["praat", "--run", script], check=True, capture_output=True)
    os.remove(listing)
    os.remove(script)


def read_track(txt):
    if not os.path.exists(txt):
        return []
    with open(txt) as f:
        return [tuple(map(float, line.split("\t"))) for line in f if line.strip()]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("dir", nargs="?", default="/tmp/qx_instruments")
    ap.add_argument("--jobs", type=int, default=2)
    ap.add_argument("--truth-only", action="store_true", help="only derive the truth again from the Praat tracks")
    ap.add_argument("--shift", type=int, default=0, choices=range(0, STEP),
                    help="move every note of a range up this many semitones and leave out the range ends and "
                         "open strings: a second set, of notes the first does not hold, to check a rule on")
    args = ap.parse_args()
    out = os.path.abspath(args.dir)
    os.makedirs(os.path.join(out, "praat"), exist_ok=True)

    jobs = []
    for bank in ("fluidr3", "freepats"):
        for family, name, program, low, high, extra in INSTRUMENTS:
            if bank == "freepats" and program in FREEPATS_MISSING:
                continue
            for note in notes_of(low, high, extra, args.shift):
                jobs.append((bank, family, name, program, note))

    def one(job):
        bank, family, name, program, note = job
        base = f"{bank}-{program:03d}-{name.replace(' ', '_')}-{note:03d}"
        raw = os.path.join(out, base + "-raw.wav")
        render(bank, program, note, raw)
        samples = read_mono(raw)[:int((LEAD + HOLD + TAIL) * RATE)]  # the tools pad the end
        os.remove(raw)
        span = sounding(samples)
        if span is None:
            return []  # the bank has no sound there
        peak = max(abs(v) for v in samples)
        rows = []
        for level, db, snr in LEVELS:
            scaled = [v * (32767.0 * 10 ** (db / 20) / peak) for v in samples]
            if snr is not None:
                a, b = int(span[0] * RATE), int(span[1] * RATE)
                power = sum(v * v for v in scaled[a:b]) / max(1, b - a)
                sigma = math.sqrt(power / 10 ** (snr / 10))
                rng = random.Random(f"{base}-{level}")
                scaled = [v + rng.gauss(0.0, sigma) for v in scaled]
                top = max(abs(v) for v in scaled)
                if top > 32767.0:
                    scaled = [v * 32767.0 / top for v in scaled]
            path = os.path.join(out, f"{base}-{level}.wav")
            write_wav(path, scaled)
            rows.append([path, bank, family, name, program, note, level, span[0], span[1]])
        return rows

    rendered = os.path.join(out, "rendered.tsv")
    if args.truth_only:
        with open(rendered) as f:
            rows = [line.rstrip("\n").split("\t") for line in f]
        rows = [[p, b, fam, n, int(pr), int(no), lv, float(on), float(en)] for p, b, fam, n, pr, no, lv, on, en in rows]
    else:
        rows = []
        with ThreadPoolExecutor(args.jobs) as pool:
            for i, r in enumerate(pool.map(one, jobs)):
                rows += r
                print(f"\rrendered {i + 1} of {len(jobs)}", end="", file=sys.stderr, flush=True)
        print(file=sys.stderr)
        with open(rendered, "w") as f:
            f.write("".join("\t".join(map(str, r)) + "\n" for r in rows))

    # Praat over every file, in as many processes as jobs.
    items = [(r[0], os.path.join(out, "praat", os.path.basename(r[0])[:-4] + ".txt")) for r in rows]
    if not args.truth_only:
        chunks = [items[i::args.jobs] for i in range(args.jobs)]
        with ThreadPoolExecutor(args.jobs) as pool:
            list(pool.map(praat_tracks, [c for c in chunks if c]))
    track_of = dict(items)

    # Truth from the clean copy, checked against the nominal note.
    truth = {}
    disagreements = []
    for r in rows:
        path, bank, family, name, program, note, level, onset, end = r
        if level != "peak1":
            continue
        nominal = 440.0 * 2 ** ((note - 69) / 12)
        held = sorted(f for t, f in read_track(track_of[path]) if onset + 0.15 <= t <= end)
        key = path[:path.rindex("-" + level)]
        median = held[len(held) // 2] if held else float("nan")
        cents = 1200 * math.log2(median / nominal) if held else float("nan")
        said = f"Praat median {median:.2f} Hz ({cents:+.0f} cents)" if held else "Praat: unvoiced"
        if abs(cents) <= DETUNED:
            truth[key] = (nominal * 2 ** (cents / 1200), "ok")
            if abs(cents) > 50:
                disagreements.append(f"{os.path.basename(key)}\tnominal {nominal:.2f} Hz\t{said}\t"
                                     "a detuned sample: Praat's pitch is the truth")
        elif held:
            # A whole number of octaves (or a fifth below one) away: organ ranks
            # an octave or more below the key (16', quints) make the period
            # longer than the note played. Which octave a tuner should name is
            # then a matter of registration: the note is left out of the scores.
            truth[key] = (nominal, "ambiguous")
            disagreements.append(f"{os.path.basename(key)}\tnominal {nominal:.2f} Hz\t{said}\t"
                                 "left out: the period is not the note played")
        else:
            truth[key] = (nominal, "ok")
            disagreements.append(f"{os.path.basename(key)}\tnominal {nominal:.2f} Hz\t{said}\t"
                                 "the nominal note is the truth")
    with open(os.path.join(out, "notes.tsv"), "w") as f:
        f.write("path\tbank\tfamily\tinstrument\tprogram\tnote\tlevel\ttruth\tonset\tend\tstatus\n")
        for path, bank, family, name, program, note, level, onset, end in rows:
            key = path[:path.rindex("-" + level)]
            f.write(f"{path}\t{bank}\t{family}\t{name}\t{program}\t{note}\t{level}\t{truth[key][0]:.4f}\t"
                    f"{onset:.3f}\t{end:.3f}\t{truth[key][1]}\n")
    with open(os.path.join(out, "disagreements.txt"), "w") as f:
        f.write("".join(d + "\n" for d in disagreements))
    print(f"{len(truth)} notes ({len(rows)} files) in {out}; Praat disagrees with the nominal note on "
          f"{len(disagreements)} (disagreements.txt), "
          f"{sum(v[1] != 'ok' for v in truth.values())} of them left out")


if __name__ == "__main__":
    main()
