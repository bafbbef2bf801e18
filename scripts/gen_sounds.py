#!/usr/bin/env python3
"""Writes the game's synthesised sound effects as 16-bit mono WAV files into content/sounds/ (the
buttons' click into the framework's pack, framework/content/sounds/, which every game's menus use).

    scripts/gen_sounds.py [OUT_DIR]

The output is committed; run this again only to change a sound. The same script always writes
the same bytes (fixed seeds, no time stamps).
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050


def env(t, attack, decay):
    """A percussive envelope: a short linear attack, then an exponential decay."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def tone(freq, t, kind="sine"):
    p = 2 * math.pi * freq * t
    if kind == "square":
        return 1.0 if math.sin(p) >= 0 else -1.0
    if kind == "tri":
        return 2 / math.pi * math.asin(math.sin(p))
    return math.sin(p)


class LowPass:
    """One-pole low-pass, enough to turn white noise into rumble or hiss."""

    def __init__(self, cutoff):
        self.a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
        self.y = 0.0

    def __call__(self, x, cutoff=None):
        if cutoff is not None:
            self.a = 1 - math.exp(-2 * math.pi * cutoff / RATE)
        self.y += self.a * (x - self.y)
        return self.y


def render(seconds, fn):
    return [fn(i / RATE) for i in range(int(seconds * RATE))]


def normalise(samples, peak=0.8):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def castle_hit():
    # A brick striking stone: a bright click, a short knock and a little grit.
    rnd = random.Random(3)
    lp = LowPass(1800)

    def f(t):
        knock = tone(170 - 60 * t, t) * env(t, 0.002, 0.05)
        click = tone(1250, t, "tri") * env(t, 0.0005, 0.012)
        grit = lp(rnd.uniform(-1, 1)) * env(t, 0.001, 0.07)
        return 0.8 * knock + 0.35 * click + 0.9 * grit

    return normalise(render(0.28, f), 0.85)


def castle_fall():
    # A tower coming down: a deep boom under a long crumbling rumble with falling stones.
    rnd = random.Random(5)
    rumble = LowPass(300)
    stones = [(rnd.uniform(0.05, 1.1), rnd.uniform(250, 700)) for _ in range(18)]

    def f(t):
        boom = tone(55 * (1 - 0.3 * t), t) * env(t, 0.005, 0.35)
        noise = rumble(rnd.uniform(-1, 1), 260 - 120 * min(t, 1.4)) * env(t, 0.02, 0.6) * 3.0
        s = 0.0
        for at, fr in stones:
            if t >= at:
                s += tone(fr, t - at, "tri") * env(t - at, 0.001, 0.03) * 0.25
        return 0.9 * boom + noise + s

    return normalise(render(1.5, f), 0.9)


def knock_down():
    # A comic bonk: a falling pitch blip on a soft thump.
    def f(t):
        bonk = tone(620 * math.exp(-t * 7), t, "tri") * env(t, 0.003, 0.12)
        thump = tone(90, t) * env(t, 0.002, 0.06)
        return 0.7 * bonk + 0.8 * thump

    return normalise(render(0.4, f), 0.8)


def splash():
    # Falling into water: a hiss that opens and closes, with a few bubbles.
    rnd = random.Random(7)
    lp = LowPass(2500)
    bubbles = [(rnd.uniform(0.08, 0.5), rnd.uniform(500, 1100)) for _ in range(7)]

    def f(t):
        cutoff = 600 + 3200 * math.exp(-t * 5)
        hiss = lp(rnd.uniform(-1, 1), cutoff) * env(t, 0.01, 0.18)
        b = 0.0
        for at, fr in bubbles:
            if t >= at:
                u = t - at
                b += tone(fr * (1 + 2.5 * u), u) * env(u, 0.002, 0.025) * 0.3
        return 1.6 * hiss + b

    return normalise(render(0.7, f), 0.75)


def click():
    # A UI button: a short wooden tick.
    def f(t):
        return tone(1800, t, "tri") * env(t, 0.0005, 0.008) + 0.5 * tone(700, t) * env(t, 0.001, 0.02)

    return normalise(render(0.07, f), 0.6)


def notes(seq, length, kind, decay):
    """Plays (start, frequency) notes with a soft bell voice (fundamental plus two partials)."""

    def f(t):
        s = 0.0
        for at, fr in seq:
            if t >= at:
                u = t - at
                e = env(u, 0.006, decay)
                s += e * (tone(fr, u, kind) + 0.35 * tone(fr * 2, u) + 0.12 * tone(fr * 3, u))
        return s

    return render(length, f)


def win():
    # A bright rising arpeggio ending on a held major chord.
    c5, e5, g5, c6 = 523.25, 659.25, 783.99, 1046.5
    seq = [(0.0, c5), (0.11, e5), (0.22, g5), (0.33, c6), (0.5, c5), (0.5, e5), (0.5, g5), (0.5, c6)]
    return normalise(notes(seq, 1.6, "tri", 0.35), 0.8)


def lose():
    # A slow falling minor line: a shrug, not a punishment.
    seq = [(0.0, 392.0), (0.22, 349.23), (0.44, 311.13), (0.7, 261.63)]
    return normalise(notes(seq, 1.5, "sine", 0.3), 0.7)


SOUNDS = {
    "CastleHit": castle_hit,
    "CastleFall": castle_fall,
    "KnockDown": knock_down,
    "Splash": splash,
    "Click": click,
    "Win": win,
    "Lose": lose,
}
# Heard in the framework's menus, so it ships in the framework's content pack.
PACK_SOUNDS = {"Click"}


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32768, min(32767, int(round(s * 32767))))) for s in samples))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    given = sys.argv[1] if len(sys.argv) > 1 else None
    for name, make in SOUNDS.items():
        folder = ("framework", "content") if name in PACK_SOUNDS else ("content",)
        out = given or os.path.join(root, *folder, "sounds")
        os.makedirs(out, exist_ok=True)
        path = os.path.join(out, name + ".wav")
        write(path, make())
        print("wrote", os.path.relpath(path, root))


if __name__ == "__main__":
    main()
