"""The generated tones the accuracy checks share: sines, harmonic tones,
plucked strings, white noise, and a 16-bit mono WAV writer.

Each generator takes (f0 Hz, rate Hz, n samples, a random.Random) and
returns n floats within +-1. Only the Python standard library is used.
"""
import math
import struct
import wave


def write_wav(path, rate, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, int(round(s * 32767))))) for s in samples))


def sine(f0, rate, n, rng):
    return [0.5 * math.sin(2 * math.pi * f0 * i / rate) for i in range(n)]


def harmonic(f0, rate, n, rng):
    # Up to 8 harmonics below Nyquist, amplitude 1/h, random phases, a slow
    # decay as an instrument would have.
    parts = [(h, 1.0 / h, rng.uniform(0, 2 * math.pi)) for h in range(1, 9) if h * f0 < rate / 2]
    scale = 0.35 / sum(a for _, a, _ in parts)
    w = 2 * math.pi * f0 / rate
    out = []
    for i in range(n):
        env = math.exp(-i / (1.5 * rate))
        out.append(scale * env * sum(a * math.sin(h * w * i + p) for h, a, p in parts))
    return out


def pluck(f0, rate, n, rng):
    # Karplus-Strong: a burst of noise circulating in a loop of one period,
    # averaged on each pass (half a sample of delay), with a first-order
    # allpass for the fractional part of the period so the pitch is exact.
    period = rate / f0
    whole = int(period - 0.6)
    frac = period - 0.5 - whole  # in [0.1, 1.1)
    c = (1 - frac) / (1 + frac)
    y = [rng.uniform(-0.5, 0.5) for _ in range(whole + 1)]
    avg_prev = ap_prev = 0.0
    for i in range(whole + 1, n):
        avg = 0.5 * (y[i - whole] + y[i - whole - 1])
        ap = c * avg + avg_prev - c * ap_prev
        avg_prev, ap_prev = avg, ap
        y.append(0.996 * ap)
    return y[:n]


def add_noise(samples, snr_db, rng):
    power = sum(s * s for s in samples) / len(samples)
    sigma = math.sqrt(power / (10 ** (snr_db / 10)))
    return [s + rng.gauss(0, sigma) for s in samples]
