# SPDX-License-Identifier: GPL-3.0-or-later
"""sd_mluvix beside speech-dispatcher's own espeak-ng module under one server of its own.

For each module, several rounds in turn (the machine is shared, so both see the same load):
  - latency: from the server sending SPEAK to the module to the first piece of sound the
    server receives, read from the server's log (both times on the server's clock);
  - stop: a long text stopped after a second of sound: how long the module takes to report
    the stop, and how many bytes of sound reach the server after it (must be 0);
  - speed: the same sentence at rate -100, -50, 0, 50 and 100: how long its sound lasts
    against rate 0 (goal for mluvix: at least 2.5x at 100, at most 0.5x at -100), and the
    silent stretches of 15 ms or more in what the server played (pauses between words and
    after commas included; the same count at every rate means no gaps were added).

Usage: bench_speechd.py BUILD_DIR [ROUNDS]
"""
import os
import statistics
import sys
import tempfile
import time
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "integration", "speechd"))

import speechd  # noqa: E402
from speechd_harness import ALL, Events, Server, events_of, log_time  # noqa: E402

BUILD = os.path.abspath(sys.argv[1])
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 15
MODULE = os.path.join(BUILD, "bin", "sd_mluvix")
CONFIG = os.path.join(BUILD, "share", "speech-dispatcher", "modules", "mluvix.conf")
PEER = "/usr/lib/speech-dispatcher-modules/sd_espeak-ng"
PEER_CONFIG = "/etc/speech-dispatcher/modules/espeak-ng.conf"

SENTENCE = "Dobrý den, vítejte ve hře Hádanka."
LONG_TEXT = " ".join(["Toto je dlouhá věta, kterou server nestihne dočíst."] * 30)


def first_after(lines, start, needle):
    for i in range(start, len(lines)):
        if needle in lines[i]:
            return i
    return None


def latency_ms(server, client):
    """(ms from SPEAK sent to the first sound, ms from the module's "200 OK SPEAKING" to the
    first sound: the module's own share)."""
    offset = server.log_size()
    events = Events()
    client.speak(SENTENCE, callback=events, event_types=ALL)
    events.done.wait(30)
    lines = server.log_lines(offset)
    sent = first_after(lines, 0, "Command sent to output module: |SPEAK")
    if sent is None:
        return None, None
    accepted = first_after(lines, sent, "200 OK SPEAKING")
    audio = first_after(lines, sent, "Got audio: eventually")
    if audio is None or accepted is None:
        return None, None
    t = log_time(lines[audio])
    return (t - log_time(lines[sent])) * 1000, (t - log_time(lines[accepted])) * 1000


def stop_round(server, client):
    """Returns (ms from STOP sent to the stop event, bytes of sound after the stop event)."""
    offset = server.log_size()
    events = Events()
    client.speak(LONG_TEXT, callback=events, event_types=ALL)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        heard = sum(e[1] for e in server.log_events(offset) if e[0] == "audio")
        if heard >= 44100:
            break
        time.sleep(0.02)
    client.stop()
    events.done.wait(10)
    time.sleep(1.0)
    lines = server.log_lines(offset)
    sent = first_after(lines, 0, "Module stop!")
    stopped = first_after(lines, sent or 0, "703 STOP")
    if sent is None or stopped is None:
        return None, None
    after = sum(e[1] for e in events_of(lines[stopped:]) if e[0] == "audio")
    return (log_time(lines[stopped]) - log_time(lines[sent])) * 1000, after


SPEED_TEXT = ("Dobrý den, vítejte ve hře Hádanka. Napište slovo, které slyšíte, "
              "písmeno po písmenu, a pak stiskněte Enter.")
RATES = (-100, -50, 0, 50, 100)


def silent_stretches(samples, rate=22050, ms=15):
    """Runs of 1 ms frames 40 dB below the loudest frame, at least `ms` long, inside the sound
    (the silence before its start and after its end left out)."""
    step = rate // 1000
    levels = [max(abs(v) for v in samples[i:i + step]) for i in range(0, len(samples) - step, step)]
    if not levels:
        return 0
    quiet = max(levels) / 100.0
    loud = [i for i, v in enumerate(levels) if v > quiet]
    if not loud:
        return 0
    runs, run = 0, 0
    for v in levels[loud[0]:loud[-1] + 1]:
        if v <= quiet:
            run += 1
        else:
            runs += run >= ms
            run = 0
    return runs


def speed_round(server, client, rate):
    """Returns (seconds of sound the module sent, silent stretches in what the server played)."""
    client.set_rate(rate)
    offset = server.log_size()
    played = server.played_bytes()
    events = Events()
    client.speak(SPEED_TEXT, callback=events, event_types=ALL)
    events.done.wait(60)
    time.sleep(0.5)
    sent = sum(e[1] for e in server.log_events(offset) if e[0] == "audio")
    client.set_rate(0)
    return sent / 44100.0, silent_stretches(server.played_samples(played))


def summary(values):
    values = sorted(v for v in values if v is not None)
    if not values:
        return "no result"
    p90 = values[min(len(values) - 1, int(round(0.9 * (len(values) - 1))))]
    return "median %.1f ms, p90 %.1f ms, min %.1f ms (%d rounds)" % (
        statistics.median(values), p90, values[0], len(values))


def main():
    modules = ['AddModule "mluvix" "%s" "%s"\n' % (MODULE, CONFIG)]
    names = ["mluvix"]
    if os.path.exists(PEER):
        modules.append('AddModule "espeak-ng" "%s" "%s"\n' % (PEER, PEER_CONFIG))
        names.append("espeak-ng")
    else:
        print("speech-dispatcher-espeak-ng is not installed: no peer to compare with")
    folder = tempfile.mkdtemp(prefix="speechd-bench-")
    server = Server(os.path.join(folder, "server"), "".join(modules))
    try:
        clients = {n: server.client("bench-" + n, module=n) for n in names}
        for c in clients.values():  # warm up: the module's first message loads its voice
            latency_ms(server, c)
        latency = {n: [] for n in names}
        own = {n: [] for n in names}
        stops = {n: [] for n in names}
        after = {n: [] for n in names}
        for _ in range(ROUNDS):
            for n in names:
                whole, part = latency_ms(server, clients[n])
                latency[n].append(whole)
                own[n].append(part)
        for _ in range(max(3, ROUNDS // 5)):
            for n in names:
                ms, bytes_after = stop_round(server, clients[n])
                stops[n].append(ms)
                after[n].append(bytes_after)
        print("SPEAK to the first sound at the server (goal for mluvix: under 100 ms)")
        for n in names:
            print("  %-10s %s" % (n, summary(latency[n])))
        print("  of which from the module's acceptance (200 OK SPEAKING) to the first sound")
        for n in names:
            print("  %-10s %s" % (n, summary(own[n])))
        if len(names) == 2 and all(latency[n] for n in names):
            m = statistics.median([v for v in latency["mluvix"] if v is not None])
            e = statistics.median([v for v in latency["espeak-ng"] if v is not None])
            print("  ratio mluvix / espeak-ng (medians): %.2f" % (m / e if e else float("nan")))
        speeds = {n: {r: [] for r in RATES} for n in names}
        gaps = {n: {r: [] for r in RATES} for n in names}
        for _ in range(3):
            for r in RATES:
                for n in names:
                    seconds, stretches = speed_round(server, clients[n], r)
                    speeds[n][r].append(seconds)
                    gaps[n][r].append(stretches)
        print("Speed against rate 0 (goal for mluvix: >= 2.5x at 100, <= 0.5x at -100), "
              "seconds of sound, silent stretches >= 15 ms (median of 3)")
        for n in names:
            base = statistics.median(speeds[n][0])
            cells = ["rate %+d: %.2fx (%.2f s, %d)" % (r, base / statistics.median(speeds[n][r]),
                                                         statistics.median(speeds[n][r]),
                                                         statistics.median(gaps[n][r]))
                     for r in RATES]
            print("  %-10s %s" % (n, "; ".join(cells)))
        print("STOP in a long text to the module's stop event")
        for n in names:
            print("  %-10s %s; sound after the stop event: %s bytes"
                  % (n, summary(stops[n]), ", ".join(str(a) for a in after[n])))
        for c in clients.values():
            c.close()
    finally:
        server.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
