#!/usr/bin/env python3
"""Renders the pictures of the user manual with the tuner itself.

Each tuner picture is what `quillorax --analyze FILE --screenshot OUT.png
--preset P [--view strobe]` shows after a sound: the bundled plucked E2, or a tone generated
here (a harmonic tone with a soft attack, optionally gliding). The pictures
of the whole window, menu bar included, are taken from the real window under
Xvfb (xvfb-run, xdotool, ImageMagick's import) while it listens to a held
tone played into SDL's disk "microphone": as it is, with the Instrument menu open and its
list of presets, with the
Input menu open, and with the Tuning menu and its list of temperaments open.
Nothing is drawn by hand, so the pictures change when the tuner's drawing
does.

Usage (from the repo root): tools/make_manual_pictures.py [BINARY]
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
RATE = 44100


def cents(f, c):
    return f * 2.0 ** (c / 1200.0)


def tone(path, f0, f1, seconds, harmonics, rate=RATE, raw=False):
    """A tone gliding from f0 to f1 Hz (log-linear) with the given harmonic
    amplitudes, as a WAV file or as headerless 16-bit samples (raw)."""
    n = int(rate * seconds)
    phase = 0.0
    frames = bytearray()
    for i in range(n):
        t = i / n
        f = f0 * (f1 / f0) ** t
        phase += 2 * math.pi * f / rate
        envelope = min(1.0, i / (0.03 * rate)) * min(1.0, (n - i) / (0.05 * rate))
        s = sum(a * math.sin(k * phase) for k, a in enumerate(harmonics, start=1))
        frames += struct.pack("<h", int(12000 * envelope * s / sum(harmonics)))
    if raw:
        with open(path, "wb") as f:
            f.write(bytes(frames))
        return
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


BOWED = [1.0, 0.6, 0.45, 0.3, 0.2, 0.12]
MELLOW = [1.0, 0.35, 0.15, 0.05]

# A held tone for the strobe pictures: a whole number of 1024-sample frames
# at 11025 Hz (20 frames), so the last frame the tuner analyses holds no
# silence of padding and the strobe still has its reading.
HELD = (20 * 4096 + 0.5) / RATE

SCALES = "tests/data/scala/"

# picture, preset, sound: a file of the repo or (f0, f1, seconds, harmonics),
# and further options (the view, the tuning)
PICTURES = [
    ("guitar-e2.png", "guitar", "data/e2-pluck.wav", []),
    ("guitar-e2-flat.png", "guitar", (cents(82.4069, -70), cents(82.4069, -70), 1.5, BOWED), []),
    ("guitar-e2-flat-chromatic.png", "guitar", (cents(82.4069, -70), cents(82.4069, -70), 1.5, BOWED),
     ["--chromatic"]),
    ("general-bass-e1.png", "general", (41.2034, 41.2034, 1.5, BOWED), []),
    ("violin-a4.png", "violin", (cents(440.0, -12), cents(440.0, -12), 1.5, BOWED), []),
    ("general-glide.png", "general", (196.0, 330.0, 1.2, MELLOW), []),
    ("strobe-sharp.png", "general", (cents(440.0, 2), cents(440.0, 2), HELD, BOWED), ["--view", "strobe"]),
    ("strobe-flat.png", "general", (cents(440.0, -2), cents(440.0, -2), HELD, BOWED), ["--view", "strobe"]),
    ("strobe-tune.png", "general", (440.0, 440.0, HELD, BOWED), ["--view", "strobe"]),
    # An equal-tempered E4 measured in Werckmeister III on C: about 2 cents flat.
    ("tuning-werckmeister.png", "general", (329.6276, 329.6276, 1.2, MELLOW),
     ["--temperament", "werckmeister3", "--key", "C"]),
    # A concert Bb3 on a B-flat clarinet reads a written C4, here in German.
    ("tuning-clarinet.png", "general", (233.0819, 233.0819, 1.2, BOWED),
     ["--transpose", "Bb", "--names", "german"]),
    # Baroque pitch: an A at 415 Hz, the slider at its end.
    ("tuning-baroque.png", "violin", (415.0, 415.0, 1.2, BOWED), ["--a4", "415"]),
    # Solfege names.
    ("tuning-solfege.png", "general", (cents(392.0, 4), cents(392.0, 4), 1.2, MELLOW), ["--names", "solfege"]),
    # A ukulele's C string, eight cents flat.
    ("ukulele-c4.png", "ukulele", (cents(261.6256, -8), cents(261.6256, -8), 1.2, MELLOW), []),
    # A five-note Scala scale on A3 = 220 Hz: 330 Hz is its degree 3.
    ("tuning-scala.png", "general", (cents(330.0, -6), cents(330.0, -6), 1.2, MELLOW),
     ["--scala", SCALES + "five.scl", "--kbm", SCALES + "five_a.kbm"]),
]


# The window at scale 2 while a held A4, three cents sharp, plays into the
# "microphone" (SDL's disk driver reads raw 11025 Hz samples); then with the Instrument menu open (a click at logical 20, 281),
# with its list of presets (its item "More presets >", at logical 40, 92),
# then with the menu open again and its "View >" sub-list shown (at logical 40, 221), and again
# with its "Reading >" sub-list (at logical 40, 239),
# with the Input menu open (closing the first, a click at 104, 281), with the
# Tuning menu open (a click at 139, 281) and with its list of temperaments
# (its first item, at logical 150, 185).
WINDOW_SCRIPT = r"""
sleep 2.5
import -window "$w" "$QX_OUT/window.png"
xdotool mousemove --window "$w" 40 562 click 1
sleep 0.5
import -window "$w" "$QX_OUT/instrument-menu.png"
xdotool mousemove --window "$w" 80 184 click 1
sleep 0.5
import -window "$w" "$QX_OUT/presets-list.png"
xdotool mousemove --window "$w" 40 562 click 1
sleep 0.3
xdotool mousemove --window "$w" 40 562 click 1
sleep 0.5
xdotool mousemove --window "$w" 80 442 click 1
sleep 0.5
import -window "$w" "$QX_OUT/view-menu.png"
xdotool mousemove --window "$w" 40 562 click 1
sleep 0.3
xdotool mousemove --window "$w" 40 562 click 1
sleep 0.5
xdotool mousemove --window "$w" 80 478 click 1
sleep 0.5
import -window "$w" "$QX_OUT/reading-menu.png"
xdotool mousemove --window "$w" 40 562 click 1
sleep 0.3
xdotool mousemove --window "$w" 208 562 click 1
sleep 0.5
import -window "$w" "$QX_OUT/input-menu.png"
xdotool mousemove --window "$w" 208 562 click 1
sleep 0.3
xdotool mousemove --window "$w" 278 562 click 1
sleep 0.5
import -window "$w" "$QX_OUT/tuning-menu.png"
xdotool mousemove --window "$w" 300 370 click 1
sleep 0.5
import -window "$w" "$QX_OUT/tuning-temperaments.png"
kill -TERM $pid
wait $pid
"""


def window_pictures(binary, tmp):
    mic = os.path.join(tmp, "held-a4.raw")
    tone(mic, cents(440.0, 3), cents(440.0, 3), 8.0, MELLOW, rate=11025, raw=True)
    tuner_window.run(binary, ["--scale", "2"], WINDOW_SCRIPT, mic, tmp, OUT_DIR, 60)
    for name in ("window.png", "instrument-menu.png", "presets-list.png", "view-menu.png", "reading-menu.png",
                 "input-menu.png", "tuning-menu.png",
                 "tuning-temperaments.png"):
        # Written without the time or the tool's name, so an unchanged window gives the same file.
        path = os.path.join(OUT_DIR, name)
        subprocess.run(["convert", path, "-strip", path], check=True)
        print("make_manual_pictures: wrote", path)


def main(argv):
    binary = argv[1] if len(argv) > 1 else "build/quillorax"
    os.makedirs(OUT_DIR, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        for name, preset, sound, options in PICTURES:
            if isinstance(sound, tuple):
                path = os.path.join(tmp, name + ".wav")
                tone(path, *sound)
            else:
                path = sound
            out = os.path.join(OUT_DIR, name)
            subprocess.run([binary, "--analyze", path, "--preset", preset, "--screenshot", out] + options,
                           stdout=subprocess.DEVNULL, check=True)
            print("make_manual_pictures: wrote", out)
        window_pictures(binary, tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
