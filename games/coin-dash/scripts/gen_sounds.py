#!/usr/bin/env python3
"""Synthesises Coin Dash's sounds as 16-bit mono WAV files into content/sounds/.

    games/coin-dash/scripts/gen_sounds.py [OUT_DIR]

The files are committed; run this again only to change a sound. Same script, same bytes.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def sine(freq, t):
    return math.sin(2 * math.pi * freq * t)


def pluck(t, decay):
    """Instant attack, exponential fade: a struck or plucked note."""
    return math.exp(-t / decay) * min(1.0, t * 2000)


def note(freq, start, length, t, decay=0.12, bright=0.3):
    if t < start or t > start + length:
        return 0.0
    u = t - start
    return pluck(u, decay) * (sine(freq, u) + bright * sine(2 * freq, u) + 0.5 * bright * sine(3 * freq, u))


def render(seconds, fn, peak=0.8):
    samples = [fn(i / RATE) for i in range(int(seconds * RATE))]
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def coin():
    # Two quick bright notes, a fourth apart.
    return render(0.32, lambda t: note(1318.5, 0, 0.08, t, 0.05) + note(1760.0, 0.06, 0.26, t, 0.09))


def fanfare():
    # A rising major arpeggio that rings on its top note.
    notes = [(523.25, 0.0), (659.25, 0.11), (783.99, 0.22), (1046.5, 0.33)]
    return render(1.2, lambda t: sum(note(f, s, 1.2, t, 0.25 if f > 1000 else 0.12) for f, s in notes))


def fizzle():
    # A falling, buzzing tone that dies out.
    def f(t):
        # The phase of a tone gliding down from 420 Hz as exp(-1.6 t).
        phase = 2 * math.pi * 420 / 1.6 * (1 - math.exp(-1.6 * t))
        buzz = 1.0 if math.sin(phase) >= 0 else -1.0
        return 0.35 * buzz * math.exp(-t / 0.35) + 0.4 * math.sin(phase * 0.5) * math.exp(-t / 0.5)
    return render(0.8, f, 0.7)


def tick():
    # A short wooden tap for the buttons.
    return render(0.06, lambda t: pluck(t, 0.008) * (sine(1900, t) + 0.5 * sine(3100, t)), 0.6)


def loop():
    # Four bars of soft chords with a walking bass; the end meets the start, so it loops cleanly.
    beat = 0.5
    chords = [(261.63, 329.63, 392.0), (220.0, 261.63, 329.63), (174.61, 220.0, 261.63), (196.0, 246.94, 293.66)]
    bass = [130.81, 110.0, 87.31, 98.0]

    def f(t):
        bar = int(t / (4 * beat)) % 4
        in_bar = t % (4 * beat)
        s = 0.0
        for k in range(4):  # each beat restrikes the chord softly
            start = k * beat
            if in_bar >= start:
                for freq in chords[bar]:
                    s += 0.18 * note(freq, start, beat, in_bar, 0.3, 0.1)
        s += 0.5 * note(bass[bar], 0, 4 * beat, in_bar, 0.6, 0.05)
        return s
    return render(16 * beat, f, 0.5)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "sounds")
    os.makedirs(out, exist_ok=True)
    for name, fn in [("Coin", coin), ("Fanfare", fanfare), ("Fizzle", fizzle), ("Tick", tick), ("Loop", loop)]:
        write(os.path.join(out, name + ".wav"), fn())


if __name__ == "__main__":
    main()
