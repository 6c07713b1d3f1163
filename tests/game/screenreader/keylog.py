# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca's debug file shows of each key given to the game.

  keylog.py ORCA-DEBUG.txt [KEYS.txt START GAME-KEYS.txt]

For every key press Orca was told of (its KEYBOARD_EVENT, stamped with the time the key left
the toolkit's queue), the game's reaction: the first accessible event from the application
"Hadanka" after it (a focus moving, a name changing), in milliseconds, and what Orca said
next (its SPEECH OUTPUT lines until the next key press). A key that reaches the game late
shows as a long reaction; a cursor key with one short announcement shows one short line.

With the keys sent (KEYS.txt: seconds from START, the key), START (seconds since 1970) and the
game's own record of the keys it received (GAME-KEYS.txt, written by HADANKA_KEY_LOG: seconds
since 1970, key code), also how long each key took from being sent to reaching the game.
"""
import datetime
import re
import sys

STAMP = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) - (.*)$")


def seconds_of_day(h, m, s):
    return int(h) * 3600 + int(m) * 60 + float(s)


def main():
    keys = []  # [name, seconds of day, reaction or None, [speech]]
    pending = None  # a key press whose name and time are still being read
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("KEYBOARD_EVENT:"):
                pending = {"press": "PRESSED" in line}
                continue
            if pending is not None:
                m = re.search(r"event_string=\((.*)\)$", line)
                if m:
                    pending["name"] = m.group(1)
                m = re.search(r"\btime=([\d.]+)$", line)
                if m:
                    if pending["press"]:
                        t = datetime.datetime.fromtimestamp(float(m.group(1)))
                        day = t.hour * 3600 + t.minute * 60 + t.second + t.microsecond / 1e6
                        keys.append([pending.get("name", "?"), day, None, []])
                    pending = None
                continue
            m = STAMP.match(line)
            if not m or not keys:
                continue
            t, text = seconds_of_day(*m.groups()[:3]), m.group(4)
            key = keys[-1]
            if key[2] is None and "EVENT MANAGER:" in text and "in [application | Hadanka]" in text \
                    and not text.startswith("EVENT MANAGER: Queueing") and t >= key[1]:
                key[2] = t - key[1]
            if text.startswith("SPEECH OUTPUT: '"):
                key[3].append(text[len("SPEECH OUTPUT: "):].split("{")[0].strip())
    for name, _, reaction, speech in keys:
        shown = "%6.0f ms" % (reaction * 1000) if reaction is not None else "     none"
        print("  %-10s game reacts after %s; Orca: %s" % (name, shown, " ".join(speech)))
    if len(sys.argv) > 4:
        arrivals(sys.argv[2], float(sys.argv[3]), sys.argv[4])


def arrivals(keys_path, start, game_path):
    with open(keys_path) as f:
        sent = [(start + float(l.split()[0]), " ".join(l.split()[1:])) for l in f if l.strip()]
    try:
        with open(game_path) as f:
            got = [float(l.split()[0]) for l in f if l.strip()]
    except OSError:
        got = []
    print("Each key from being sent to reaching the game:")
    delays = []
    for i, (t, name) in enumerate(sent):
        end = sent[i + 1][0] if i + 1 < len(sent) else float("inf")
        first = next((g for g in got if t <= g < end), None)
        if first is None:
            print("  %-10s not received" % name)
        else:
            delays.append(first - t)
            print("  %-10s %5.0f ms" % (name, (first - t) * 1000))
    if delays:
        delays.sort()
        print("  median %.0f ms, longest %.0f ms, of %d keys"
              % (delays[len(delays) // 2] * 1000, delays[-1] * 1000, len(delays)))


if __name__ == "__main__":
    main()
