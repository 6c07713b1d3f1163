# SPDX-License-Identifier: GPL-3.0-or-later
"""A speech-dispatcher server of a test's or a benchmark's own, with sd_mluvix as its module.

The server runs with a configuration folder, socket, log and home of its own; its sound goes
to ALSA's default device, which the home's .asoundrc makes a file plugin over the null
device, so every byte the server plays lands in a file. Its log (level 5) records every piece
of sound and every event the module hands over, with the time it arrived. No sound card and no
user setting is touched.
"""
import array
import datetime
import os
import re
import shutil
import subprocess
import threading
import time

import speechd

AUDIO_LINE = re.compile(r"Got audio: eventually (\d+) bytes")
MARK_LINE = re.compile(r"Detected INDEX MARK: (.*)$")
STATE_LINE = re.compile(r"INDEX MARK: __spd_(begin|end|stopped|paused)$")
# "[Fri Dec 18 14:11:43 2026 : 344048] speechd: ..."
STAMP = re.compile(r"^\[(\w+ \w+ +\d+ \d+:\d+:\d+ \d+) : (\d+)\]")



def log_time(line):
    """The time of a server log line in seconds since the epoch, or None."""
    m = STAMP.match(line)
    if not m:
        return None
    t = datetime.datetime.strptime(m.group(1), "%a %b %d %H:%M:%S %Y")
    return t.timestamp() + int(m.group(2)) / 1e6


def events_of(lines):
    """What the server received from the module, in order, as lines of its log (level 5)
    record it: ("audio", bytes), ("mark", name), ("begin",), ("end",), ("stopped",)."""
    events = []
    for line in lines:
        m = AUDIO_LINE.search(line)
        if m:
            events.append(("audio", int(m.group(1))))
            continue
        m = MARK_LINE.search(line)
        if m:
            events.append(("mark", m.group(1)))
            continue
        m = STATE_LINE.search(line)
        if m:
            events.append((m.group(1),))
    return events


class Server:
    """A speech-dispatcher of the test's own."""

    def __init__(self, folder, module_lines, module_dir=None, module_config=None, default="mluvix"):
        self.folder = folder
        self.conf = os.path.join(folder, "conf")
        self.home = os.path.join(folder, "home")
        self.played = os.path.join(folder, "played.raw")
        self.socket = os.path.join(folder, "sock")
        os.makedirs(os.path.join(self.conf, "modules"))
        if module_config:
            shutil.copy(module_config, os.path.join(self.conf, "modules"))
        os.makedirs(self.home)
        os.makedirs(os.path.join(folder, "log"))
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write('pcm.!default {\n type file\n slave.pcm "null"\n file "%s"\n format "raw"\n}\n'
                    % self.played)
        with open(os.path.join(self.conf, "speechd.conf"), "w") as f:
            f.write('LogLevel 5\nAudioOutputMethod "alsa"\nAudioALSADevice "default"\n'
                    'DefaultModule %s\nLanguageDefaultModule "cs" "%s"\n'
                    'DefaultLanguage "cs"\n' % (default, default) + module_lines)
        env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=folder,
                   XDG_CONFIG_HOME=os.path.join(folder, "config"),
                   XDG_CACHE_HOME=os.path.join(folder, "cache"))
        args = ["speech-dispatcher", "-s", "-t", "0", "-C", self.conf, "-S", self.socket,
                "-L", os.path.join(folder, "log"), "-l", "5"]
        if module_dir:
            args += ["-m", module_dir]
        self.process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.socket):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("speech-dispatcher did not start: " + self.log())
            time.sleep(0.05)

    def client(self, name="test", module="mluvix"):
        c = speechd.SSIPClient(name, address="unix_socket:" + self.socket, autospawn=False)
        # The language first: setting it switches the client to the server's
        # LanguageDefaultModule for that language, over a module chosen before.
        c.set_language("cs")
        c.set_output_module(module)
        return c

    def played_bytes(self):
        try:
            return os.path.getsize(self.played)
        except OSError:
            return 0

    def played_samples(self, start=0):
        with open(self.played, "rb") as f:
            f.seek(start)
            data = f.read()
        a = array.array("h")
        a.frombytes(data[: len(data) // 2 * 2])
        return a

    def log_size(self):
        try:
            return os.path.getsize(os.path.join(self.folder, "log", "speech-dispatcher.log"))
        except OSError:
            return 0

    def log_lines(self, start=0):
        with open(os.path.join(self.folder, "log", "speech-dispatcher.log"), "rb") as f:
            f.seek(start)
            return f.read().decode("utf-8", "replace").splitlines()

    def log_events(self, start=0):
        """What the server received from the module since log offset start, in order (see
        events_of)."""
        return events_of(self.log_lines(start))

    def log(self):
        text = ""
        for name in ("speech-dispatcher.log", "mluvix.log"):
            try:
                with open(os.path.join(self.folder, "log", name), errors="replace") as f:
                    text += f.read()[-3000:]
            except OSError:
                pass
        return text

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Events:
    """Collects a message's callbacks."""

    def __init__(self):
        self.events = []
        self.done = threading.Event()

    def __call__(self, kind, index_mark=None):
        self.events.append(("mark", index_mark) if kind == speechd.CallbackType.INDEX_MARK
                           else kind)
        if kind in (speechd.CallbackType.END, speechd.CallbackType.CANCEL):
            self.done.set()

    def wait(self, testcase, seconds=30):
        testcase.assertTrue(self.done.wait(seconds), "no end of message: %r" % self.events)


ALL = (speechd.CallbackType.BEGIN, speechd.CallbackType.END, speechd.CallbackType.CANCEL,
       speechd.CallbackType.INDEX_MARK)


def zero_crossings_per_sample(samples):
    n = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
    return n / max(1, len(samples))


def rms(samples):
    return (sum(s * s for s in samples) / max(1, len(samples))) ** 0.5


