#!/usr/bin/env python3
"""Renders the pictures of the manual's practice section with the tuner itself.

trace-vibrato.png: `quillorax --analyze --screenshot --view trace --preset
singing` after a sung "ah" on A4 (a harmonic tone shaped by three vowel
formants) that arrives 15 cents flat and settles into a 5.5 Hz vibrato of
35 cents either way. trace-glide.png: the same
with the Guitar preset after a low E string plucked 70 cents flat and tuned
up while it rings, then plucked again. note-table.png: the Note table box
of the real window under Xvfb (xvfb-run, xdotool, ImageMagick's import)
after a short phrase played into SDL's disk "microphone", the box drawn
over the window's dimmed picture. Nothing is drawn
by hand.

Usage (from the repo root): tools/make_practice_pictures.py [BINARY]
  BINARY defaults to build/quillorax; the pictures go to docs/manual/.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave

import tuner_window

OUT_DIR = "docs/manual"
RATE = 11025


def write(path, samples, raw=False):
    data = b"".join(struct.pack("<h", int(max(-32767, min(32767, s * 32767)))) for s in samples)
    if raw:
        with open(path, "wb") as f:
            f.write(data)
        return
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def formant(f):
    """An "ah": formants at 800, 1150 and 2900 Hz."""
    return sum(a * math.exp(-((f - c) / b) ** 2) for c, b, a in ((800, 120, 1.0), (1150, 150, 0.6), (2900, 300, 0.25)))


def sung(out, hz, seconds, cents_of_t):
    """A sung vowel at `hz` moved by cents_of_t(t), with a soft start and end."""
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        f = hz * 2 ** (cents_of_t(t) / 1200)
        phase += 2 * math.pi * f / RATE
        env = min(1, t / 0.08) * min(1, (seconds - t) / 0.1)
        out.append(0.25 * env * sum(formant(k * f) * math.sin(k * phase) / k ** 0.3
                                    for k in range(1, 12) if k * f < 5000))


def silence(out, seconds):
    out.extend([0.0] * int(seconds * RATE))


def vibrato(t):
    depth = 35 * min(1, max(0, (t - 0.4) / 0.5))
    return -15 * math.exp(-t / 0.15) + depth * math.sin(2 * math.pi * 5.5 * t) + 3


def plucked(out, hz, seconds, cents_of_t):
    phase = 0.0
    for i in range(int(seconds * RATE)):
        t = i / RATE
        phase += 2 * math.pi * hz * 2 ** (cents_of_t(t) / 1200) / RATE
        out.append(0.4 * math.exp(-t / 1.5) * sum(math.exp(-t * k * 0.4) * math.sin(k * phase) / k
                                                  for k in range(1, 16)))


def shot(binary, wav, name, preset):
    path = os.path.join(OUT_DIR, name)
    subprocess.run([binary, "--analyze", wav, "--screenshot", path, "--view", "trace", "--preset", preset],
                   check=True, stdout=subprocess.DEVNULL)
    print("make_practice_pictures: wrote", path)


# The window at scale 2 while the phrase plays into the "microphone"; once
# it has been heard, N opens the Note table, which is photographed (the
# window with the table drawn over the dimmed picture).
TABLE_SCRIPT = r"""
# SDL may make the window again once it knows its renderer: the one that stays.
sleep 0.5
w=$(xdotool search --name '^Quillorax$' 2>/dev/null | tail -n 1)
sleep "$QX_SECONDS"
xdotool windowfocus "$w"
sleep 0.3
xdotool key n
sleep 1
# A table that fits is drawn in the tuner's own window; a longer one gets a
# box of its own, which has no class for xdotool's search: xwininfo finds it.
b=$(xwininfo -root -tree | awk '/"Notes":/ {print $1; exit}')
status=1
import -window "${b:-$w}" "$QX_OUT/note-table.png" && status=0
kill -KILL $pid
wait $pid 2>/dev/null
exit $status
"""


def table_picture(binary, tmp):
    phrase = []
    sung(phrase, 440.0, 2.0, lambda t: 7.0)                        # steady, 7 cents sharp
    silence(phrase, 0.4)
    sung(phrase, 329.63, 2.5, lambda t: 20 * math.exp(-t / 0.2))   # arriving sharp
    silence(phrase, 0.4)
    sung(phrase, 349.23, 3.0, vibrato)                             # with a vibrato
    silence(phrase, 0.4)
    sung(phrase, 293.66, 2.0, lambda t: -12.0 + 24.0 * math.sin(2 * math.pi * 5.0 * t))  # flat of centre
    silence(phrase, 3.0)
    mic = os.path.join(tmp, "phrase.raw")
    write(mic, phrase, raw=True)
    tuner_window.run(binary, ["--scale", "2", "--view", "trace", "--preset", "singing"], TABLE_SCRIPT, mic, tmp,
                     OUT_DIR, 90, QX_SECONDS=str(len(phrase) / RATE - 1.5))
    path = os.path.join(OUT_DIR, "note-table.png")
    subprocess.run(["convert", path, "-strip", path], check=True)
    print("make_practice_pictures: wrote", path)


def main(argv):
    binary = argv[1] if len(argv) > 1 else "build/quillorax"
    os.makedirs(OUT_DIR, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        voice = []
        sung(voice, 440.0, 4.0, vibrato)
        silence(voice, 0.5)
        write(os.path.join(tmp, "voice.wav"), voice)
        shot(binary, os.path.join(tmp, "voice.wav"), "trace-vibrato.png", "singing")
        guitar = []
        plucked(guitar, 82.41, 3.0, lambda t: -70 + 70 * min(1, max(0, (t - 0.6) / 1.6)))
        plucked(guitar, 82.41, 3.0, lambda t: 0.5)
        write(os.path.join(tmp, "guitar.wav"), guitar)
        shot(binary, os.path.join(tmp, "guitar.wav"), "trace-glide.png", "guitar")
        table_picture(binary, tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
