#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How the default voices sound, measured on real Czech sentences.

The same quotations of fortunes-cs are spoken by every voice the build made (Male, Female,
Child, Male2: through the engine, unit by unit, with the boundaries of every unit known), by
the Festival voices they are recorded from (czech_machac, czech_dita, czech_krb, czech_ph, with
Festival's own segment boundaries) and by espeak-ng's English voice, which the game speaks
English with. Each figure is measured the same way on all of them; the last column is the goal
for every engine voice.

Figures (levels are RMS in dB full scale; a frame is 1 ms unless said otherwise):
- gaps/min: silent stretches (frames 40 dB below the active speech level) of 15 ms or more
  per minute that no pause and no closure of a voiceless stop (p t ť k c č) explains.
- dips: share of joins into a vowel or a sonorant (l m n ň j v) where a 10 ms window within
  5 ms of the join lies 6 dB or more below both sides (10 to 30 ms away); joins inside a word
  (the voice's units meeting) and between two words without a pause (where the engine ends
  one word and starts the next) apart; and the deepest dip where a vowel runs into a vowel
  ("ou", "au", "eu": two units in the engine).
- mark jitter, marks ≤0.5 ms: from voice_quality marks (stored marks of the flat-pitch vowels
  against Festival's own marks; the epoch detector on the same recordings is shown apart).
- clicks/min: a millisecond of the differenced signal 10 dB above all of it within 3 to 20 ms
  on both sides, with sound before it, outside stops and affricates.
- ASL: active speech level, ITU-T P.56 method B.
- syllables >3 dB: share of neighbouring syllables of one word whose vowels (the loudest
  20 ms of each; in the engine's output before a unit's last fifth, where the renderer may
  fade it) differ by more than 3 dB.
- f, ch below vowels: median vowel level minus the level of f and of ch.
- spectral step: at joins inside a word between two vowels or sonorants, how much more the
  shape of the spectrum changes across the join than 15 ms apart on either side of it
  (spectral_steps); the median, and the share of joins stepping over 3 dB.

Word boundaries (the engine's flowing and described modes side by side; boundaries between
two words with no pause and a voiced phone on both sides):
- boundary dip: the lowest pitch-period level (RMS over one period of the voice's median F0,
  every 1 ms) within 15 ms of the boundary, against the lower of the levels 25 to 60 ms before
  and after it; the median over the boundaries, the share dipping 6 dB or more, and the median
  time within 25 ms of the boundary spent more than 6 dB below.
- F0 inside a word / jump to the next: the median F0 (autocorrelation, 5 ms steps, frames
  beyond a factor of 1.6 from the voice's median dropped as octave errors) of a word's last
  vowel minus that of its first, in semitones, averaged over the words of two vowels or more;
  and the next word's first vowel minus the last vowel of the word before, averaged over the
  boundaries without a pause.
- mel-cepstral distortion to the source (MCD): between the engine's rendering of a sentence
  and Festival's rendering of the same sentence with the voice the engine's voice was built
  from, both at 22,050 Hz: mel-cepstra c1..c24 (alpha 0.455; the log amplitude spectrum of
  25 ms Hamming frames every 10 ms, smoothed to quefrencies up to 2.5 ms) of the frames within
  40 dB of the loudest, aligned by DTW; 10/ln 10 * sqrt(2 * sum of squared differences) per
  frame pair, averaged along the path, then over the sentences. The floor is Festival against
  itself slowed by a tenth (Duration_Stretch 1.1): what timing alone leaves after the
  alignment; beside it, Festival at the flat pitch the voice is recorded at against itself:
  what the flat pitch alone costs.
"""

import argparse
import os
import re
import subprocess
import sys
import wave

import numpy as np

CITACE = "/usr/share/games/fortunes/cs/citace.u8"
SENTENCES = 30

# Festival's Czech phones, and the letters that begin the engine's units.
FEST_VOWELS = {"a", "e", "i", "o", "u", "a:", "e:", "i:", "o:", "u:"}
FEST_SONORANTS = {"l", "m", "n", "n~", "j", "v"}
FEST_VOICELESS_STOPS = {"p", "t", "t~", "k", "c", "c~"}
FEST_STOPS = FEST_VOICELESS_STOPS | {"b", "d", "d~", "g", "dz", "dz~"}
FEST_PAUSES = {"#", "_"}
UNIT_VOWELS = set("aeiouyäôöüűëőîâę")
UNIT_SONORANTS = {"l", "m", "n", "ň", "j", "v", "ľ", "ĺ"}
UNIT_VOICELESS_STOPS = {"p", "t", "ť", "k", "c", "č"}
UNIT_STOPS = UNIT_VOICELESS_STOPS | {"b", "d", "ď", "g"}


def read_wav(path):
    with wave.open(path) as w:
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16)
        if w.getnchannels() > 1:
            data = data.reshape(-1, w.getnchannels()).mean(axis=1)
    return data.astype(np.float64) / 32768.0, rate


def db(power):
    return 10 * np.log10(np.maximum(power, 1e-20))


def level(x, rate, a, b):
    """RMS level of x between a and b seconds."""
    seg = x[max(0, int(a * rate)):max(0, int(b * rate))]
    return db(np.mean(seg ** 2)) if len(seg) else -200.0


def loudest(x, rate, a, b, window=0.02):
    """Level of the loudest `window` seconds between a and b (all of it when shorter)."""
    if b - a <= window:
        return level(x, rate, a, b)
    return max(level(x, rate, t, t + window) for t in np.arange(a, b - window + 1e-9, 0.005))


def active_speech_level(x, rate):
    """ITU-T P.56 method B: envelope with 30 ms time constant, 200 ms hangover, 15.9 dB margin."""
    if not len(x) or not np.any(x):
        return -200.0
    g = np.exp(-1.0 / (rate * 0.03))
    # The envelope: two first-order smoothers of |x| in a row.
    q = np.empty_like(x)
    p1 = p2 = 0.0
    for k, a in enumerate(np.abs(x)):
        p1 = g * p1 + (1 - g) * a
        p2 = g * p2 + (1 - g) * p1
        q[k] = p2
    hang = int(0.2 * rate)
    energy = float(np.sum(x ** 2))
    prev = None
    for j in range(16):
        c = 2.0 ** (j - 15)
        above = np.flatnonzero(q >= c)
        if not len(above):
            break
        # Hangover: a sample counts while the envelope was above c within the last 200 ms;
        # +1 where such a stretch starts, -1 where it ends, summed.
        edges = np.zeros(len(x) + 1, dtype=np.int64)
        np.add.at(edges, above, 1)
        np.add.at(edges, np.minimum(above + hang + 1, len(x)), -1)
        active = np.cumsum(edges[:-1]) > 0
        lev = db(energy / active.sum())
        diff = lev - 20 * np.log10(c)
        if diff <= 15.9:
            if prev is None:
                return lev
            t = (prev[0] - 15.9) / (prev[0] - diff)
            return prev[1] + t * (lev - prev[1])
        prev = (diff, lev)
    return prev[1] if prev else db(energy / len(x))


class Segment:
    def __init__(self, start, end, name, word):
        self.start, self.end, self.name, self.word = start, end, name, word


class Kinds:
    """What a segment is: a phone of Festival or a unit of the engine."""

    def __init__(self, festival):
        self.festival = festival

    def onset(self, name):
        if self.festival:
            return name
        return "ch" if name.startswith("ch") else name[:1]

    def is_pause(self, s):
        return s.name in FEST_PAUSES if self.festival else s.name == "-"

    def is_vowel_or_sonorant(self, s):
        o = self.onset(s.name)
        if self.festival:
            return o in FEST_VOWELS or o in FEST_SONORANTS
        return o in UNIT_VOWELS or o in UNIT_SONORANTS

    def vowel_into_vowel(self, prev, nxt):
        """A vowel followed by a vowel in one word (ou, au, eu)."""
        if prev.word is None or prev.word != nxt.word:
            return False
        if self.festival:
            return prev.name in FEST_VOWELS and nxt.name in FEST_VOWELS
        return prev.name[-1:] in UNIT_VOWELS and nxt.name in UNIT_VOWELS

    def is_voiceless_stop(self, s):
        o = self.onset(s.name)
        return o in (FEST_VOICELESS_STOPS if self.festival else UNIT_VOICELESS_STOPS)

    def is_stop(self, s):
        o = self.onset(s.name)
        return o in (FEST_STOPS if self.festival else UNIT_STOPS)

    def syllable_level(self, x, rate, s):
        """Level of the vowel of a syllable (its loudest 20 ms), or None without a vowel."""
        if self.festival:
            if s.name not in FEST_VOWELS:
                return None
            return loudest(x, rate, s.start, s.end)
        if s.name[-1:] not in UNIT_VOWELS:
            return None
        # The renderer fades the last fifth of units in states 1 and 3 (the rules' prosody):
        # the level is taken before that, from the part the voice alone decides.
        return loudest(x, rate, s.start, s.end - 0.2 * (s.end - s.start))

    def consonant_level(self, x, rate, s, letter):
        """Level of the consonant `letter` (f, ch) alone or at the start of a pair."""
        if self.festival:
            return level(x, rate, s.start, s.end) if s.name == letter else None
        if s.name == letter:
            return level(x, rate, s.start, s.end)
        if s.name.startswith(letter) and s.name[len(letter):] in UNIT_VOWELS:
            return level(x, rate, s.start, s.start + 0.06)
        return None


def frames_db(x, rate, ms=1):
    n = int(rate * ms / 1000)
    m = len(x) // n
    return db(np.mean(x[: m * n].reshape(m, n) ** 2, axis=1)), n


def covering(segs, a, b, test):
    """Whether a segment that passes `test` overlaps a..b seconds."""
    return any(test(s) and s.start < b and s.end > a for s in segs)


def count_gaps(x, rate, segs, kinds, asl):
    """Silent stretches of 15 ms or more that neither a pause nor a voiceless stop explains."""
    lev, n = frames_db(x, rate)
    silent = np.concatenate([[False], lev < asl - 40, [False]])
    edges = np.flatnonzero(np.diff(silent.astype(np.int8)))
    gaps = 0
    for first, end in zip(edges[::2], edges[1::2]):  # frames first .. end - 1
        a, b = first * n / rate, end * n / rate
        if b - a < 0.015 or first == 0 or end == len(lev):
            continue  # short, or the silence before and after the speech
        middle = (a + b) / 2
        if covering(segs, a, b, kinds.is_pause):
            continue
        if covering(segs, middle, middle + 1e-4, kinds.is_voiceless_stop):
            continue
        gaps += 1
    return gaps


def join_dips(x, rate, segs, kinds, asl):
    """For every join into a vowel or sonorant with sound on both sides: (depth in dB,
    whether it is inside a word, whether a vowel runs into a vowel). Windows of 10 ms or more
    hold a whole period even at 100 Hz, so that the level does not follow the glottal pulses."""
    out = []
    for prev, nxt in zip(segs, segs[1:]):
        if kinds.is_pause(prev) or kinds.is_pause(nxt) or kinds.is_stop(prev):
            continue
        if not kinds.is_vowel_or_sonorant(nxt):
            continue
        j = nxt.start
        before, after = level(x, rate, j - 0.03, j - 0.01), level(x, rate, j + 0.01, j + 0.03)
        if min(before, after) < asl - 25:
            continue
        at = min(level(x, rate, j + c - 0.005, j + c + 0.005) for c in np.arange(-0.005, 0.0051, 0.001))
        inside = prev.word is not None and prev.word == nxt.word
        out.append((min(before, after) - at, inside, kinds.vowel_into_vowel(prev, nxt)))
    return out


def count_clicks(x, rate, segs, kinds, asl):
    """Milliseconds of the differenced signal standing 10 dB above everything within 3 to
    20 ms on both sides, inside sound (a plosive's release follows a silent closure and so
    does not count; neither do glottal pulses, which repeat), outside stops and affricates."""
    lev, n = frames_db(x, rate)
    e, _ = frames_db(np.diff(x, prepend=x[:1]), rate)
    clicks = 0
    for k in range(20, len(e) - 20):
        around = max(np.max(e[k - 20 : k - 2]), np.max(e[k + 3 : k + 21]))
        if e[k] - around < 10 or np.max(lev[k - 20 : k - 2]) < asl - 30:
            continue
        t = k * n / rate
        if covering(segs, t - 0.003, t + 0.003, kinds.is_stop):
            continue
        clicks += 1
    return clicks


# Bands of the spectral step: 14 bands evenly spaced in log frequency from 250 Hz to 5 kHz,
# where the vowels' and sonorants' formants lie and every source still has its sound.
STEP_BANDS = np.geomspace(250.0, 5000.0, 15)
STEP_FRAME = 0.015


def band_shape(x, rate, a):
    """Band levels (dB) of the 15 ms from a seconds on, Hann-windowed, less their mean: the
    shape of the spectrum, whatever its level (the level is the dips' business)."""
    n = int(STEP_FRAME * rate)
    seg = x[max(0, int(a * rate)) : max(0, int(a * rate)) + n]
    if len(seg) < n:
        return None
    power = np.abs(np.fft.rfft(seg * np.hanning(n), 4 * n)) ** 2
    freqs = np.fft.rfftfreq(4 * n, 1.0 / rate)
    bands = np.array([db(np.mean(power[(freqs >= lo) & (freqs < hi)]))
                      for lo, hi in zip(STEP_BANDS, STEP_BANDS[1:])])
    return bands - np.mean(bands)


def spectral_steps(x, rate, segs, kinds):
    """At every join inside a word between two vowels or sonorants, each 45 ms or longer: how
    much more the spectrum's shape changes across the join (the 15 ms before it against the 15
    ms after it, RMS over the bands) than it changes 15 ms apart inside the sound on either
    side (30 to 15 ms before the join against 15 to 0 ms, and the same after it; their mean),
    in dB. Near 0 where the join is as smooth as the sound around it."""
    f = STEP_FRAME
    out = []
    for prev, nxt in zip(segs, segs[1:]):
        if prev.word is None or prev.word != nxt.word:
            continue
        if not (kinds.is_vowel_or_sonorant(prev) and kinds.is_vowel_or_sonorant(nxt)):
            continue
        if prev.end - prev.start < 3 * f or nxt.end - nxt.start < 3 * f:
            continue
        j = nxt.start
        shapes = [band_shape(x, rate, j + k * f) for k in (-3, -2, -1, 0, 1, 2)]
        if any(s is None for s in shapes):
            continue

        def apart(a, b):
            return float(np.sqrt(np.mean((a - b) ** 2)))

        across = apart(shapes[2], shapes[3])
        inside = (apart(shapes[0], shapes[1]) + apart(shapes[4], shapes[5])) / 2
        out.append(across - inside)
    return out


def measure(wavs, segments, kinds):
    """The figures over a list of (samples, rate) with their segments."""
    asl = active_speech_level(np.concatenate([x for x, _ in wavs]), wavs[0][1])
    minutes = sum(len(x) / rate for x, rate in wavs) / 60
    gaps = clicks = pairs = apart = 0
    dips, vowels, f_levels, ch_levels, steps = [], [], [], [], []
    for (x, rate), segs in zip(wavs, segments):
        steps += spectral_steps(x, rate, segs, kinds)
        gaps += count_gaps(x, rate, segs, kinds, asl)
        dips += join_dips(x, rate, segs, kinds, asl)
        clicks += count_clicks(x, rate, segs, kinds, asl)
        syl = [(s.word, kinds.syllable_level(x, rate, s)) for s in segs]
        syl = [(w, l) for w, l in syl if l is not None and l > -200]
        vowels += [l for _, l in syl]
        for (w1, l1), (w2, l2) in zip(syl, syl[1:]):
            if w1 == w2 and w1 is not None:
                pairs += 1
                apart += abs(l1 - l2) > 3
        for s in segs:
            for letter, levels in (("f", f_levels), ("ch", ch_levels)):
                l = kinds.consonant_level(x, rate, s, letter)
                if l is not None:
                    levels.append(l)

    def share(items):
        return 100.0 * sum(d >= 6 for d in items) / len(items) if items else None

    med = float(np.median(vowels)) if vowels else None

    def below(levels):
        return med - float(np.median(levels)) if levels and med is not None else None

    return {
        "minutes": minutes,
        "gaps": gaps / minutes if segments[0] else None,
        "dips": share([d for d, inside, _ in dips if inside]),
        "word_dips": share([d for d, inside, _ in dips if not inside]),
        "vowel_joins": max([d for d, _, vv in dips if vv], default=None),
        "clicks": clicks / minutes,
        "asl": asl,
        "syllables": 100.0 * apart / pairs if pairs else None,
        "f": below(f_levels),
        "ch": below(ch_levels),
        "spectral_step": float(np.median(steps)) if steps else None,
        "spectral_steps_over_3": 100.0 * sum(s > 3 for s in steps) / len(steps) if steps else None,
    }


# --- Word boundaries, F0 and the distance to the source ------------------------------------

FEST_VOICED = FEST_VOWELS | FEST_SONORANTS | {"r", "r~", "b", "d", "d~", "g", "z", "z~", "h", "dz", "dz~"}
UNIT_VOICED = UNIT_VOWELS | UNIT_SONORANTS | set("rřbdďgzžh")


def voiced_end(kinds, s, first):
    """Whether the segment's first (or last) phone is voiced."""
    if kinds.festival:
        return s.name in FEST_VOICED
    if s.name.startswith("ch"):
        return False
    letter = s.name[:1] if first else s.name[-1:]
    return letter in UNIT_VOICED


def f0_track(x, rate, hop=0.005, window=0.03, lo=60.0, hi=400.0):
    """F0 in Hz every `hop` seconds (0 where unvoiced): the normalised autocorrelation's highest
    peak between 1/hi and 1/lo, voiced when it reaches 0.6 and the frame is not near silence."""
    n, step = int(window * rate), int(hop * rate)
    count = max(0, (len(x) - n) // step + 1)
    out = np.zeros(count)
    if not count:
        return out
    lags = np.arange(int(rate / hi), int(rate / lo) + 1)
    size = 1 << int(np.ceil(np.log2(2 * n)))
    loud = 10 * np.log10(max(np.mean(x ** 2), 1e-20)) - 30
    win = np.hanning(n)
    # The window's own autocorrelation: dividing by it keeps long lags from being penalised.
    wr = np.fft.irfft(np.abs(np.fft.rfft(win, size)) ** 2, size)[: lags[-1] + 1]
    wr = wr / wr[0]
    for first in range(0, count, 2000):
        idx = np.arange(first, min(count, first + 2000))
        frames = x[idx[:, None] * step + np.arange(n)[None, :]]
        power = np.mean(frames ** 2, axis=1)
        spectrum = np.fft.rfft(frames * win, size)
        r = np.fft.irfft(np.abs(spectrum) ** 2, size)[:, : lags[-1] + 1]
        r = r / np.maximum(r[:, :1], 1e-20) / wr[None, :]
        best = np.argmax(r[:, lags], axis=1)
        peak = r[np.arange(len(idx)), lags[best]]
        ok = (peak >= 0.6) & (10 * np.log10(np.maximum(power, 1e-20)) > loud)
        out[idx] = np.where(ok, rate / lags[best], 0.0)
    # Octave errors: only frames within a factor of 1.6 of the voice's median count.
    if np.any(out > 0):
        median = np.median(out[out > 0])
        out[(out < median / 1.6) | (out > median * 1.6)] = 0.0
    return out


def word_spans(segs, kinds):
    """Words in order: (word, start, end), pauses left out."""
    spans = []
    for s in segs:
        if kinds.is_pause(s) or s.word is None:
            continue
        if spans and spans[-1][0] == s.word:
            spans[-1] = (s.word, spans[-1][1], s.end)
        else:
            spans.append((s.word, s.start, s.end))
    return spans


def word_joins(segs, kinds):
    """Consecutive segments of two words with no pause between them."""
    for prev, nxt in zip(segs, segs[1:]):
        if kinds.is_pause(prev) or kinds.is_pause(nxt) or prev.word is None or nxt.word is None:
            continue
        if prev.word != nxt.word:
            yield prev, nxt


def period_levels(x, rate, period):
    """Level in dB of one period around every millisecond."""
    half = max(1, int(period * rate / 2))
    c = np.concatenate([[0.0], np.cumsum(x ** 2)])
    centres = (np.arange(int(len(x) * 1000 / rate)) * rate / 1000).astype(np.int64)
    a, b = np.clip(centres - half, 0, len(x)), np.clip(centres + half, 0, len(x))
    return db((c[b] - c[a]) / np.maximum(b - a, 1))


def boundary_dips(x, rate, segs, kinds, asl, period):
    """(dip in dB, ms more than 6 dB below) at every boundary with a voiced phone on both sides."""
    lev = period_levels(x, rate, period)
    out = []
    for prev, nxt in word_joins(segs, kinds):
        if not (voiced_end(kinds, prev, False) and voiced_end(kinds, nxt, True)):
            continue
        t = nxt.start
        ref = min(level(x, rate, t - 0.06, t - 0.025), level(x, rate, t + 0.025, t + 0.06))
        ms = int(t * 1000)
        if ref < asl - 25 or ms - 25 < 0 or ms + 26 > len(lev):
            continue
        out.append((float(np.min(lev[ms - 15 : ms + 16])) - ref, int(np.sum(lev[ms - 25 : ms + 26] < ref - 6))))
    return out


def word_f0(f0, hop, segs, kinds):
    """F0 changes inside words and jumps to the next word, in semitones: the median F0 of a
    word's first and last vowel (a Festival vowel, a unit ending in a vowel)."""
    def vowel(seg):
        return seg.name in FEST_VOWELS if kinds.festival else seg.name[-1:] in UNIT_VOWELS

    def median_f0(seg):
        v = f0[int(seg.start / hop) : int(seg.end / hop)]
        v = v[v > 0]
        return float(np.median(v)) if len(v) >= 3 else None

    nuclei = {}
    for seg in segs:
        if kinds.is_pause(seg) or seg.word is None or not vowel(seg):
            continue
        f = median_f0(seg)
        if f is not None:
            nuclei.setdefault(seg.word, []).append(f)
    changes = [12 * np.log2(v[-1] / v[0]) for v in nuclei.values() if len(v) >= 2]
    jumps = []
    for prev, nxt in word_joins(segs, kinds):
        if prev.word in nuclei and nxt.word in nuclei:
            jumps.append(12 * np.log2(nuclei[nxt.word][0] / nuclei[prev.word][-1]))
    return changes, jumps


def boundary_figures(wavs, segments, kinds, asl):
    """The word-boundary figures over a list of renderings with their segments."""
    dips, changes, jumps, f0s = [], [], [], []
    tracks = [f0_track(x, rate) for x, rate in wavs]
    for t in tracks:
        f0s += list(t[t > 0])
    period = 1.0 / float(np.median(f0s)) if f0s else 0.008
    for (x, rate), segs, f0 in zip(wavs, segments, tracks):
        dips += boundary_dips(x, rate, segs, kinds, asl, period)
        c, j = word_f0(f0, 0.005, segs, kinds)
        changes += c
        jumps += j
    return {
        "boundaries": len(dips),
        "bdip": float(np.median([d for d, _ in dips])) if dips else None,
        "bdip_share": 100.0 * sum(d <= -6 for d, _ in dips) / len(dips) if dips else None,
        "bdip_ms": float(np.median([m for _, m in dips])) if dips else None,
        "f0_word": float(np.mean(changes)) if changes else None,
        "f0_jump": float(np.mean(jumps)) if jumps else None,
        "f0_word_median": float(np.median(changes)) if changes else None,
        "f0_jump_median": float(np.median(jumps)) if jumps else None,
    }


# The mel-cepstral distortion (MCD): mel-cepstra c1..c24 of both renderings at one rate, the
# frames aligned by DTW. A mel-cepstrum is the cepstrum of the log amplitude spectrum on a
# frequency axis warped by a first-order all-pass (alpha 0.455 approximates the mel scale at
# 22,050 Hz); with c_m the coefficient of cos(m w) in ln|X|, 10/ln 10 * sqrt(2 * sum of the
# squared differences) is the RMS difference of the two log spectra in dB along the warped
# axis, c0 (the level) left out.
MCD_RATE = 22050
MCD_ALPHA = 0.455
MCD_ORDER = 24
# The log spectrum is smoothed to its envelope by keeping quefrencies up to 2.5 ms, below the
# shortest pitch period of the voices (the Child's 280 Hz, 3.6 ms): the harmonics of the
# source's own pitch, which the flat-pitch units do not share, stay out of the distance.
MCD_QUEFRENCY = 0.0025


def resample(x, rate, to):
    """x at `to` Hz: its spectrum cut (or padded) at the new Nyquist frequency."""
    if rate == to or not len(x):
        return x
    m = int(round(len(x) * to / rate))
    spectrum = np.fft.rfft(x)
    out = np.zeros(m // 2 + 1, dtype=complex)
    k = min(len(spectrum), len(out))
    out[:k] = spectrum[:k]
    return np.fft.irfft(out, m) * (m / len(x))


def freqt(c, order, alpha):
    """Cepstra (frames x coefficients, c_m of cos(m w)) to the frequency axis warped by the
    all-pass of `alpha`: the recursion of Oppenheim and Johnson, as SPTK's freqt computes it."""
    g = np.zeros((c.shape[0], order + 1))
    b = 1 - alpha * alpha
    for i in range(c.shape[1] - 1, -1, -1):
        d = g.copy()
        g[:, 0] = c[:, i] + alpha * d[:, 0]
        g[:, 1] = b * d[:, 0] + alpha * d[:, 1]
        for j in range(2, order + 1):
            g[:, j] = d[:, j - 1] + alpha * (d[:, j] - g[:, j - 1])
    return g


def mel_cepstrum(x, rate):
    """c1..c24 every 10 ms (25 ms Hamming frames at 22,050 Hz) of the frames that are speech
    (within 40 dB of the loudest)."""
    x, rate = resample(x, rate, MCD_RATE), MCD_RATE
    n, step = int(0.025 * rate), int(0.01 * rate)
    count = max(0, (len(x) - n) // step + 1)
    if not count:
        return np.zeros((0, MCD_ORDER))
    size = 1 << int(np.ceil(np.log2(n)))
    frames = x[np.arange(count)[:, None] * step + np.arange(n)[None, :]] * np.hamming(n)
    amplitude = np.abs(np.fft.rfft(frames, size))
    # Bins more than 100 dB under the frame's loudest are held there (digital silence).
    log = np.log(np.maximum(amplitude, 1e-5 * np.max(amplitude, axis=1, keepdims=True) + 1e-20))
    cepstrum = np.fft.irfft(log, size)[:, : int(MCD_QUEFRENCY * rate) + 1]
    cepstrum[:, 1:] *= 2  # the real cepstrum's c_m and c_-m: the coefficient of cos(m w)
    total = db(np.mean(frames ** 2, axis=1))
    return freqt(cepstrum, MCD_ORDER, MCD_ALPHA)[total > np.max(total) - 40, 1:]


def dtw_distance(a, b):
    """Mean mel-cepstral distortion (dB) along the DTW path between two mel-cepstrum sequences:
    the path's summed frame distances over its number of steps."""
    if not len(a) or not len(b):
        return None
    cost = (10 / np.log(10)) * np.sqrt(2 * np.sum((a[:, None, :] - b[None, :, :]) ** 2, axis=2))
    acc = np.empty_like(cost)
    acc[0] = np.cumsum(cost[0])
    for i in range(1, len(a)):
        # acc[i, j] = cost[i, j] + min(acc[i-1, j-1], acc[i-1, j], acc[i, j-1]): the last term
        # runs along the row, solved by a running minimum over the row's prefix sums.
        t = cost[i] + np.minimum(acc[i - 1], np.concatenate([[np.inf], acc[i - 1][:-1]]))
        prefix = np.cumsum(cost[i])
        acc[i] = prefix + np.minimum.accumulate(t - prefix)
    i, j, steps = len(a) - 1, len(b) - 1, 1
    while i > 0 or j > 0:
        options = []
        if i > 0 and j > 0:
            options.append((acc[i - 1, j - 1], i - 1, j - 1))
        if i > 0:
            options.append((acc[i - 1, j], i - 1, j))
        if j > 0:
            options.append((acc[i, j - 1], i, j - 1))
        _, i, j = min(options)
        steps += 1
    return float(acc[-1, -1] / steps)


def sentences_of(wavs, segments):
    """An engine rendering cut into its sentences (the span of each line's units)."""
    (x, rate), segs = wavs[0], segments[0]
    spans = {}
    for s in segs:
        k = getattr(s, "sentence", 0)
        a, b = spans.get(k, (s.start, s.end))
        spans[k] = (min(a, s.start), max(b, s.end))
    return [x[int(a * rate) : int(b * rate)] for _, (a, b) in sorted(spans.items())], rate


def mean_distance(pairs):
    d = [dtw_distance(mel_cepstrum(x, r), mel_cepstrum(y, q)) for (x, r), (y, q) in pairs]
    d = [v for v in d if v is not None]
    return float(np.mean(d)) if d else None


def source_distance(engine_wavs, engine_segments, festival_wavs):
    """Mean over the sentences of the DTW mel-cepstral distortion to Festival's rendering."""
    ours, rate = sentences_of(engine_wavs, engine_segments)
    return mean_distance(zip([(o, rate) for o in ours], festival_wavs))


def self_test():
    """The distortion's scale, checked where it is known: noise against the same noise through
    1 - 0.5 z^-1 is the RMS difference of their log spectra in dB along the warped axis, the
    filter's response less its mean; level and sample rate do not count. Returns 0 when all
    hold."""
    rng = np.random.default_rng(7)
    x = 0.1 * rng.standard_normal(2 * MCD_RATE)
    filtered = np.convolve(x, [1.0, -0.5])[: len(x)]
    warped = (np.arange(4096) + 0.5) * np.pi / 4096
    # The frequency each point of the warped axis stands for: the all-pass of -alpha.
    w = warped + 2 * np.arctan(-MCD_ALPHA * np.sin(warped) / (1 + MCD_ALPHA * np.cos(warped)))
    response = 20 * np.log10(np.abs(1 - 0.5 * np.exp(-1j * w)))
    expected = float(np.sqrt(np.mean((response - np.mean(response)) ** 2)))
    mc = mel_cepstrum(x, MCD_RATE)
    checks = [
        ("filter", dtw_distance(mc, mel_cepstrum(filtered, MCD_RATE)), expected, 0.05 * expected),
        ("level", dtw_distance(mc, mel_cepstrum(4 * x, MCD_RATE)), 0.0, 1e-6),
        ("44.1 kHz", dtw_distance(mc, mel_cepstrum(resample(x, MCD_RATE, 44100), 44100)), 0.0, 0.05),
        ("frames repeated", dtw_distance(mc, np.repeat(mc, 2, axis=0)), 0.0, 1e-9),
    ]
    failed = 0
    for what, got, want, tolerance in checks:
        ok = abs(got - want) <= tolerance
        failed += not ok
        print("%-16s %8.3f dB, expected %.3f: %s" % (what, got, want, "ok" if ok else "WRONG"))
    return 1 if failed else 0


def sentences():
    text = open(CITACE, encoding="utf-8").read()
    out = []
    for entry in text.split("\n%\n"):
        lines = [l for l in entry.split("\n") if l.strip() and not re.match(r"^\s+--", l)]
        s = " ".join(l.strip() for l in lines).strip()
        if s:
            out.append(s)
    return out[:SENTENCES]


def render_engine(tool, voice, text_file, work, name, flow=False):
    wav, lab = os.path.join(work, name + ".wav"), os.path.join(work, name + ".lab")
    subprocess.run([tool, "render", voice, text_file, wav, lab] + (["--flow"] if flow else []), check=True)
    segs = []
    for line in open(lab, encoding="utf-8"):
        a, b, unit, word, sentence = line.split()[:5]
        seg = Segment(float(a), float(b), unit, int(word))
        seg.sentence = int(sentence)
        segs.append(seg)
    return [read_wav(wav)], [segs]


def render_festival(voice, lines, work, stretch=None, flat=None):
    """Festival reads each sentence from text; its segments carry the word they belong to.
    `stretch` slows it down (Duration_Stretch); `flat` holds its pitch at that many Hz (the
    Czech intonation's contours scaled by an F0 deviation of 0)."""
    scm = ["(voice_%s)" % voice]
    if stretch:
        scm.append("(Parameter.set 'Duration_Stretch %s)" % stretch)
    if flat:
        scm.append("(set! int_general_params (list (list 'targ_func czech-int-targets) "
                   "'(f0_mean %d) '(f0_std 0)))" % flat)
    tag = voice + ("-slow" if stretch else "") + ("-flat" if flat else "")
    for k, s in enumerate(lines):
        s = s.replace("\\", " ").replace('"', " ")
        scm.append('(set! utt (utt.synth (Utterance Text "%s")))' % s)
        scm.append('(utt.save.wave utt "%s/%s-%d.wav" \'riff)' % (work, tag, k))
        scm.append(
            '(format t "SENT %d\\n") (mapcar (lambda (x) (format t "%%s %%f %%s\\n" (item.name x) '
            '(item.feat x "end") (item.feat x "R:SylStructure.parent.parent.id"))) '
            "(utt.relation.items utt 'Segment))" % k
        )
    path = os.path.join(work, tag + ".scm")
    with open(path, "w", encoding="iso-8859-2", errors="ignore") as f:
        f.write("\n".join(scm) + "\n")
    out = subprocess.run(["festival", "-b", path], capture_output=True, check=True)
    wavs, segments, segs, start = [], [], None, 0.0
    for line in out.stdout.decode("iso-8859-2").splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == "SENT":
            segs, start = [], 0.0
            segments.append(segs)
            wavs.append(read_wav("%s/%s-%s.wav" % (work, tag, parts[1])))
        elif len(parts) == 3 and segs is not None:
            end = float(parts[1])
            word = None if parts[0] in FEST_PAUSES or parts[2] == "0" else parts[2]
            segs.append(Segment(start, end, parts[0], word))
            start = end
    return wavs, segments


def render_espeak(work, voice=("-v", "en"), name="espeak-en"):
    text = os.path.join(work, "english.txt")
    with open(text, "w") as f:
        f.write(
            "The quick brown fox jumps over the lazy dog. Good morning, welcome to the game. "
            "Listen to the word and type it, letter by letter. Well done, that is right.\n" * 3
        )
    wav = os.path.join(work, name + ".wav")
    subprocess.run(["espeak-ng", *voice, "-f", text, "-w", wav], check=True)
    return [read_wav(wav)], [[]]


# The engine's voices and the Festival voices they are recorded from
# (tools/voicebuild/CMakeLists.txt); those the build made are measured.
VOICES = [("Male", "machac"), ("Female", "dita"), ("Child", "krb"), ("Male2", "ph")]
# The flat pitch each voice is recorded at, Hz.
FLAT_PITCH = {"machac": 100, "dita": 200, "krb": 280, "ph": 140}


def built_voices(build):
    return [(v, src) for v, src in VOICES
            if os.path.exists(os.path.join(build, "share", "mluvix", v + ".idx"))]


def marks(tool, build, name):
    out = subprocess.run(
        [tool, "marks", os.path.join(build, "share", "mluvix", name), os.path.join(build, "voices", name)],
        capture_output=True, text=True, check=True,
    ).stdout
    return {k: float(v) for k, v in (l.split() for l in out.splitlines())}


# The engine's voices, the Festival voice each was built from, and the flowing mode beside the
# described one.
FLOW = " flow"


def flowing_columns(args, text, work, voices):
    return [
        (v + FLOW, render_engine(args.tool, os.path.join(args.build, "share", "mluvix", v), text, work, v + "-flow", True), Kinds(False))
        for v, _ in voices
    ]


def print_boundary_table(columns, res, lines, work, sources):
    """Word boundaries, F0 across words and the distance to the source, every column."""
    byname = {name: (w, s, k) for name, (w, s), k in columns}
    names = [n for n in byname if n != "espeak-en"]
    fig = {n: boundary_figures(byname[n][0], byname[n][1], byname[n][2], res[n]["asl"]) for n in names}
    for n in names:
        src = sources.get(n.replace(FLOW, ""))
        fig[n]["mcd"] = source_distance(byname[n][0], byname[n][1], byname[src][0]) if src else None
    floors, flats = {}, {}
    for v, src in sources.items():
        slowed, _ = render_festival("czech_" + src, lines, work, stretch="1.1")
        floors[src] = mean_distance(zip(byname[src][0], slowed))
        # What the flat pitch the units are recorded at costs by itself.
        flat, _ = render_festival("czech_" + src, lines, work, flat=FLAT_PITCH[src])
        flats[src] = mean_distance(zip(byname[src][0], flat))
    rows = [
        ("boundaries measured (no pause, voiced both sides)", "boundaries", "%d", "–"),
        ("median level dip at those boundaries, dB", "bdip", "%.1f", ">= -6"),
        ("  boundaries dipping >=6 dB, %", "bdip_share", "%.0f", "<= 20"),
        ("  median time >6 dB below the neighbours, ms", "bdip_ms", "%.0f", "–"),
        ("F0 change inside a word (mean), st", "f0_word", "%+.2f", "–"),
        ("F0 jump to the next word (mean), st", "f0_jump", "%+.2f", "±0.3"),
        ("  F0 change inside a word / jump, medians, st", None, None, "–"),
        ("mel-cepstral distortion to the source (c1-c24), dB", "mcd", "%.1f", "<= 15"),
    ]
    print()
    print("word boundaries: every voice described and flowing (flow), beside its Festival source")
    print("%-50s" % "figure" + "".join("%12s" % n for n in names) + "%13s" % "goal (flow)")
    for title, key, f, goal in rows:
        if key is None:
            cells = ["%+.2f/%+.2f" % (fig[n]["f0_word_median"] or 0, fig[n]["f0_jump_median"] or 0) for n in names]
        else:
            cells = ["–" if fig[n][key] is None else f % fig[n][key] for n in names]
        print("%-50s" % title + "".join("%12s" % c for c in cells) + "%13s" % goal)
    print("mel-cepstral distortion floor (Festival against itself slowed by a tenth): " +
          ", ".join("%s %.1f dB" % (src, d) for src, d in floors.items() if d is not None))
    print("Festival at the voice's flat pitch against itself: " +
          ", ".join("%s %.1f dB" % (src, d) for src, d in flats.items() if d is not None))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--self-test", action="store_true", help="check the distortion's scale")
    ap.add_argument("--build")
    ap.add_argument("--tool")
    args = ap.parse_args()
    if args.self_test:
        return self_test()
    if not args.build or not args.tool:
        ap.error("--build and --tool are required")
    if not os.path.exists(CITACE):
        print("bench voice quality: %s missing (fortunes-cs)" % CITACE)
        return 0
    work = os.path.join(args.build, "bench-voice-quality")
    os.makedirs(work, exist_ok=True)
    lines = sentences()
    text = os.path.join(work, "sentences.txt")
    with open(text, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    voices = built_voices(args.build)
    columns = [(v, render_engine(args.tool, os.path.join(args.build, "share", "mluvix", v), text, work, v), Kinds(False))
               for v, _ in voices]
    columns += flowing_columns(args, text, work, voices)
    columns += [(src, render_festival("czech_" + src, lines, work), Kinds(True)) for _, src in voices]
    columns += [("espeak-en", render_espeak(work), Kinds(True))]
    # The game's English voice as it plays it (game/speech/EspeakVoice.cpp): the Mike variant at
    # 80 words a minute and volume 88, its samples unchanged to the device.
    columns += [("game-en", render_espeak(work, ("-v", "en+mike", "-s", "80", "-a", "88"), "game-en"), Kinds(True))]
    res = {name: measure(w, s, k) for name, (w, s), k in columns}
    names = [c[0] for c in columns]
    mk = {v: marks(args.tool, args.build, v) for v, _ in voices}
    english = res["espeak-en"]["asl"]

    def fmt(v, f="%.1f"):
        return "–" if v is None else f % v

    rows = [
        ("silent gaps >=15 ms per minute, unexplained", "gaps", "%.1f", "<= 1"),
        ("joins into a vowel or sonorant dipping >=6 dB, %", "dips", "%.1f", "<= 5"),
        ("  the same between two words, %", "word_dips", "%.1f", "–"),
        ("  deepest dip from a vowel into a vowel (ou), dB", "vowel_joins", "%.1f", "< 6"),
        ("local jitter of stored marks (flat vowels), %", None, None, "<= 1"),
        ("stored marks within 0.5 ms of Festival's, %", None, None, ">= 99"),
        ("clicks (non-plosive transients) per minute", "clicks", "%.1f", "<= 5"),
        ("active speech level, dBFS", "asl", "%.1f", "%.1f ±1" % english),
        ("adjacent syllables of a word >3 dB apart, %", "syllables", "%.1f", "<= 8"),
        ("f below the vowels, dB", "f", "%.1f", "source ±3"),
        ("ch below the vowels, dB", "ch", "%.1f", "source ±3"),
        ("spectral step at sonorant joins in words, dB", "spectral_step", "%+.1f", "Male ±1.5"),
        ("  the same, share of joins over 3 dB, %", "spectral_steps_over_3", "%.0f", "–"),
    ]
    print("voice quality on %d fortunes-cs quotations (%.1f min with Male)" % (len(lines), res["Male"]["minutes"]))
    print("%-50s" % "figure" + "".join("%12s" % n for n in names) + "%13s" % "goal")
    for title, key, f, goal in rows:
        cells = []
        for n in names:
            if key is None:
                which = "stored_jitter" if "jitter" in title else "stored_within_0.5ms"
                cells.append(fmt(mk[n][which]) if n in mk else "–")
            else:
                cells.append(fmt(res[n][key], f))
        print("%-50s" % title + "".join("%12s" % c for c in cells) + "%13s" % goal)
    for v, _ in voices:
        print(
            "epoch detector on %s's recordings against Festival's marks: %.1f %% within 0.5 ms, "
            "jitter %.2f %% (%d marks)"
            % (v, mk[v]["detector_within_0.5ms"], mk[v]["detector_jitter"], mk[v]["marks_compared"])
        )
    print_boundary_table(columns, res, lines, work, dict(voices))
    for v, src in voices:
        print("%s against %s: ASL %+.1f dB from the English voice; f %+.1f dB, ch %+.1f dB from the source" % (
            v, src, res[v]["asl"] - english,
            (res[v]["f"] or 0) - (res[src]["f"] or 0), (res[v]["ch"] or 0) - (res[src]["ch"] or 0)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
