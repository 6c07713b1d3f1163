#!/usr/bin/python3
"""How the default voices sound, measured on real Czech sentences.

The same quotations of fortunes-cs are spoken by Male and Female (through the engine, unit by
unit, with the boundaries of every unit known), by the Festival voices they are recorded from
(czech_machac, czech_dita, with Festival's own segment boundaries) and by espeak-ng's English
voice, which the game speaks English with. Each figure is measured the same way on all of
them; the last column is the goal for Male and Female.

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


def measure(wavs, segments, kinds):
    """The figures over a list of (samples, rate) with their segments."""
    asl = active_speech_level(np.concatenate([x for x, _ in wavs]), wavs[0][1])
    minutes = sum(len(x) / rate for x, rate in wavs) / 60
    gaps = clicks = pairs = apart = 0
    dips, vowels, f_levels, ch_levels = [], [], [], []
    for (x, rate), segs in zip(wavs, segments):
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
    }


def sentences():
    text = open(CITACE, encoding="utf-8").read()
    out = []
    for entry in text.split("\n%\n"):
        lines = [l for l in entry.split("\n") if l.strip() and not re.match(r"^\s+--", l)]
        s = " ".join(l.strip() for l in lines).strip()
        if s:
            out.append(s)
    return out[:SENTENCES]


def render_engine(tool, voice, text_file, work, name):
    wav, lab = os.path.join(work, name + ".wav"), os.path.join(work, name + ".lab")
    subprocess.run([tool, "render", voice, text_file, wav, lab], check=True)
    segs = []
    for line in open(lab, encoding="utf-8"):
        a, b, unit, word = line.split()
        segs.append(Segment(float(a), float(b), unit, int(word)))
    return [read_wav(wav)], [segs]


def render_festival(voice, lines, work):
    """Festival reads each sentence from text; its segments carry the word they belong to."""
    scm = ["(voice_%s)" % voice]
    for k, s in enumerate(lines):
        s = s.replace("\\", " ").replace('"', " ")
        scm.append('(set! utt (utt.synth (Utterance Text "%s")))' % s)
        scm.append('(utt.save.wave utt "%s/%s-%d.wav" \'riff)' % (work, voice, k))
        scm.append(
            '(format t "SENT %d\\n") (mapcar (lambda (x) (format t "%%s %%f %%s\\n" (item.name x) '
            '(item.feat x "end") (item.feat x "R:SylStructure.parent.parent.id"))) '
            "(utt.relation.items utt 'Segment))" % k
        )
    path = os.path.join(work, voice + ".scm")
    with open(path, "w", encoding="iso-8859-2", errors="ignore") as f:
        f.write("\n".join(scm) + "\n")
    out = subprocess.run(["festival", "-b", path], capture_output=True, check=True)
    wavs, segments, segs, start = [], [], None, 0.0
    for line in out.stdout.decode("iso-8859-2").splitlines():
        parts = line.split()
        if len(parts) == 2 and parts[0] == "SENT":
            segs, start = [], 0.0
            segments.append(segs)
            wavs.append(read_wav("%s/%s-%s.wav" % (work, voice, parts[1])))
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


def marks(tool, build, name):
    out = subprocess.run(
        [tool, "marks", os.path.join(build, "share", "mluvix", name), os.path.join(build, "voices", name)],
        capture_output=True, text=True, check=True,
    ).stdout
    return {k: float(v) for k, v in (l.split() for l in out.splitlines())}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--tool", required=True)
    args = ap.parse_args()
    if not os.path.exists(CITACE):
        print("bench voice quality: %s missing (fortunes-cs)" % CITACE)
        return 0
    work = os.path.join(args.build, "bench-voice-quality")
    os.makedirs(work, exist_ok=True)
    lines = sentences()
    text = os.path.join(work, "sentences.txt")
    with open(text, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    columns = [
        ("Male", render_engine(args.tool, os.path.join(args.build, "share", "mluvix", "Male"), text, work, "Male"), Kinds(False)),
        ("Female", render_engine(args.tool, os.path.join(args.build, "share", "mluvix", "Female"), text, work, "Female"), Kinds(False)),
        ("machac", render_festival("czech_machac", lines, work), Kinds(True)),
        ("dita", render_festival("czech_dita", lines, work), Kinds(True)),
        ("espeak-en", render_espeak(work), Kinds(True)),
        # The game's English voice as it plays it (game/speech/EspeakVoice.cpp): the Mike
        # variant at 80 words a minute and volume 88, its samples unchanged to the device.
        ("game-en", render_espeak(work, ("-v", "en+mike", "-s", "80", "-a", "88"), "game-en"), Kinds(True)),
    ]
    res = {name: measure(w, s, k) for name, (w, s), k in columns}
    mk = {v: marks(args.tool, args.build, v) for v in ("Male", "Female")}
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
    ]
    names = [c[0] for c in columns]
    print("voice quality on %d fortunes-cs quotations (%.1f min with Male)" % (len(lines), res["Male"]["minutes"]))
    print("%-50s" % "figure" + "".join("%11s" % n for n in names) + "%13s" % "goal")
    for title, key, f, goal in rows:
        cells = []
        for n in names:
            if key is None:
                which = "stored_jitter" if "jitter" in title else "stored_within_0.5ms"
                cells.append(fmt(mk[n][which]) if n in mk else "–")
            else:
                cells.append(fmt(res[n][key], f))
        print("%-50s" % title + "".join("%11s" % c for c in cells) + "%13s" % goal)
    for v in ("Male", "Female"):
        print(
            "epoch detector on %s's recordings against Festival's marks: %.1f %% within 0.5 ms, "
            "jitter %.2f %% (%d marks)"
            % (v, mk[v]["detector_within_0.5ms"], mk[v]["detector_jitter"], mk[v]["marks_compared"])
        )
    for v, src in (("Male", "machac"), ("Female", "dita")):
        print("%s against %s: ASL %+.1f dB from the English voice; f %+.1f dB, ch %+.1f dB from the source" % (
            v, src, res[v]["asl"] - english,
            (res[v]["f"] or 0) - (res[src]["f"] or 0), (res[v]["ch"] or 0) - (res[src]["ch"] or 0)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
