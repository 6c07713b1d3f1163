# SPDX-License-Identifier: GPL-3.0-or-later
"""How long two recordings of the same moments both carry speech.

  overlap.py ORCA.raw GAME.raw [KEYS.txt]

Both are 16-bit mono 22,050 Hz from the same start. A 10 ms frame is speech when its RMS is
above 1/300 of full scale (-50 dBFS); a voice speaks from its first such frame to its last one
with no pause of 250 ms or more (the pauses within a sentence count as speaking). Prints each
voice's speaking time, the time both speak at once, each overlap with the keys before it, and
each key with the speech of both voices until the next key (a cursor move should be one short
announcement: under 1 s of Orca).
"""
import sys

import numpy as np

RATE = 22050
FRAME = RATE // 100
HANG = 25  # frames: a pause shorter than 250 ms belongs to the speech around it


def speaking(path):
    x = np.fromfile(path, dtype="<i2").astype(np.float64) / 32768.0
    n = len(x) // FRAME
    rms = np.sqrt(np.mean(x[: n * FRAME].reshape(n, FRAME) ** 2, axis=1)) if n else np.zeros(0)
    active = rms > 1.0 / 300
    out = active.copy()
    last = -HANG - 1
    for i, a in enumerate(active):
        if a:
            if 0 < i - last <= HANG:
                out[last:i] = True
            last = i
    return out


def spans(mask):
    result, start = [], None
    for i, v in enumerate(np.append(mask, False)):
        if v and start is None:
            start = i
        elif not v and start is not None:
            result.append((start / 100.0, i / 100.0))
            start = None
    return result


def main():
    orca, game = speaking(sys.argv[1]), speaking(sys.argv[2])
    keys = []
    if len(sys.argv) > 3:
        with open(sys.argv[3]) as f:
            keys = [(float(line.split()[0]), " ".join(line.split()[1:])) for line in f if line.strip()]
    n = max(len(orca), len(game))
    orca = np.pad(orca, (0, n - len(orca)))
    game = np.pad(game, (0, n - len(game)))
    both = orca & game
    print("Orca speaks %.1f s, the game %.1f s, both at once %.1f s (goal 0 s), of %.1f s"
          % (orca.sum() / 100.0, game.sum() / 100.0, both.sum() / 100.0, n / 100.0))
    for a, b in spans(both):
        before = [k for t, k in keys if t <= a]
        print("  %.2f–%.2f s (%.2f s) after %s" % (a, b, b - a, before[-1] if before else "the start"))
    if keys:
        print("Speech after each key until the next one (Orca, the game):")
    for i, (t, k) in enumerate(keys):
        a = int(t * 100)
        b = int(keys[i + 1][0] * 100) if i + 1 < len(keys) else n
        print("  %7.2f s %-8s Orca %.2f s, the game %.2f s"
              % (t, k, orca[a:b].sum() / 100.0, game[a:b].sum() / 100.0))


if __name__ == "__main__":
    main()
