# SPDX-License-Identifier: GPL-3.0-or-later
"""sd_mluvix under a real speech-dispatcher server (speechd_harness.Server), driven by the
Python speechd client. The tests read what the server played from its file and what it
received from the module from its log.

Usage: speechd_server.py BUILD_DIR
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import speechd

from speechd_harness import ALL, Events, Server, rms, zero_crossings_per_sample

BUILD = os.path.abspath(sys.argv.pop(1))
MODULE = os.path.join(BUILD, "bin", "sd_mluvix")
CONFIG = os.path.join(BUILD, "share", "speech-dispatcher", "modules", "mluvix.conf")

LONG_TEXT = " ".join(["Toto je dlouhá věta, kterou server nestihne dočíst."] * 30)


class ModuleUnderServer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="speechd-server-")
        cls.server = Server(os.path.join(cls.folder, "server"),
                            'AddModule "mluvix" "%s" "%s"\n' % (MODULE, CONFIG))
        cls.client = cls.server.client()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        cls.server.stop()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def setUp(self):
        c = self.client
        c.set_data_mode(speechd.DataMode.TEXT)
        c.set_rate(0)
        c.set_pitch(0)
        c.set_volume(0)
        c.set_voice("male1")

    def settle(self):
        """Waits until the server has written all it plays to the file (ALSA's file plugin
        writes in large pieces)."""
        size = self.server.played_bytes()
        for _ in range(100):
            time.sleep(0.1)
            now = self.server.played_bytes()
            if now == size:
                return now
            size = now
        return size

    def say(self, text, ssml=False):
        """Speaks text to its end; returns the samples the server played for it and the
        events the server received."""
        self.client.set_data_mode(speechd.DataMode.SSML if ssml else speechd.DataMode.TEXT)
        before = self.settle()
        log_start = self.server.log_size()
        events = Events()
        self.client.speak(text, callback=events, event_types=ALL)
        events.wait(self)
        self.assertEqual(events.events[-1], speechd.CallbackType.END, self.server.log())
        self.settle()
        return self.server.played_samples(before), self.server.log_events(log_start)

    def test_lists_the_module_and_its_voices(self):
        self.assertIn("mluvix", self.client.list_output_modules())
        # The variant column carries each voice's type, as spd-say -L shows it.
        voices = set(self.client.list_synthesis_voices())
        types = {"Male": "MALE1", "Male2": "MALE2", "Female": "FEMALE1", "Child": "CHILD_MALE"}
        self.assertEqual(voices, {(name, lang, t) for name, t in types.items()
                                  for lang in ("cs", "sk")})

    def test_speaks_czech_through_the_server(self):
        samples, received = self.say("Dobrý den")
        # "Dobrý den" lasts most of a second; the server plays it at 22,050 samples a second.
        self.assertGreater(len(samples), 22050 // 3)
        self.assertGreater(rms(samples), 300)
        # The server logs the begin and end events from a thread of its own, so only their
        # presence is certain in its log, not their place among the sound.
        self.assertIn(("begin",), received)
        self.assertIn(("end",), received)
        heard = sum(e[1] for e in received if e[0] == "audio")
        self.assertEqual(heard, 2 * len(samples))

    def test_index_marks_come_in_order_after_their_sound(self):
        text = ('<speak>Jedna věta.<mark name="prvni"/> Druhá věta.<mark name="druha"/>'
                ' Třetí věta.<mark name="treti"/></speak>')
        self.client.set_data_mode(speechd.DataMode.SSML)
        log_start = self.server.log_size()
        events = Events()
        self.client.speak(text, callback=events, event_types=ALL)
        events.wait(self)
        # The Python client may miss the begin event when it comes before the client has
        # registered the message (a race of the client's own); the rest comes in order.
        ours = [e for e in events.events if (e[0] != "mark" or not e[1].startswith("__spd_"))
                and e != speechd.CallbackType.BEGIN]
        self.assertEqual(ours, [("mark", "prvni"), ("mark", "druha"), ("mark", "treti"),
                                speechd.CallbackType.END])
        # The server received each mark after the sound before it and before the sound after
        # it: every stretch between two of our marks holds sound.
        received = [e for e in self.server.log_events(log_start)
                    if e[0] != "mark" or not e[1].startswith("__spd_")]
        stretches = [[]]
        for e in received:
            if e[0] == "mark":
                stretches.append([])
            elif e[0] == "audio":
                stretches[-1].append(e[1])
        self.assertEqual([e[1] for e in received if e[0] == "mark"], ["prvni", "druha", "treti"])
        self.assertEqual(len(stretches), 4)
        for stretch in stretches[:3]:
            self.assertGreater(sum(stretch), 22050 // 2, received)
        self.assertEqual(stretches[3], [])

    def test_markup_is_never_spoken(self):
        plain, _ = self.say("Ahoj")
        marked, _ = self.say('<speak><prosody rate="fast">Ahoj</prosody><mark name="x"/></speak>',
                             ssml=True)
        self.assertEqual(len(marked), len(plain))

    def test_stop_in_the_middle_leaves_no_sound_after_it(self):
        self.client.set_data_mode(speechd.DataMode.TEXT)
        log_start = self.server.log_size()
        events = Events()
        self.client.speak(LONG_TEXT, callback=events, event_types=ALL)
        deadline = time.monotonic() + 20
        while (sum(e[1] for e in self.server.log_events(log_start) if e[0] == "audio") < 44100
               and time.monotonic() < deadline):
            time.sleep(0.05)
        self.client.stop()
        events.wait(self, 5)
        self.assertEqual(events.events[-1], speechd.CallbackType.CANCEL)
        time.sleep(1.0)
        received = self.server.log_events(log_start)
        self.assertIn(("stopped",), received, self.server.log())
        after = received[received.index(("stopped",)):]
        self.assertEqual([e for e in after if e[0] == "audio"], [])
        heard = sum(e[1] for e in received if e[0] == "audio")
        self.assertGreaterEqual(heard, 44100)
        # Far less than the whole text, which lasts about a minute: the stop came within a
        # few pieces of sound.
        self.assertLess(heard, 44100 * 4)

    def test_characters_and_keys(self):
        c = self.client
        for send in (lambda: c.char("á"), lambda: c.char("č"), lambda: c.key("shift_a"),
                     lambda: c.key("enter"), lambda: c.char(" ")):
            before = self.server.played_bytes()
            events = Events()
            # The client's char() and key() take no callback; a spoken message after them ends
            # once they have been spoken, as the server speaks a client's messages in order.
            send()
            c.speak(".", callback=events, event_types=ALL)
            events.wait(self)
            time.sleep(0.05)
            self.assertGreater(self.server.played_bytes() - before, 2000, self.server.log())

    def test_rate_pitch_and_voice_change_the_sound(self):
        text = "Jak se máte?"
        self.client.set_rate(-100)
        slow, _ = self.say(text)
        self.client.set_rate(100)
        fast, _ = self.say(text)
        self.assertGreater(len(slow), len(fast) * 1.3)

        self.client.set_rate(0)
        self.client.set_pitch(-100)
        low, _ = self.say(text)
        self.client.set_pitch(100)
        high, _ = self.say(text)
        self.assertGreater(zero_crossings_per_sample(high), zero_crossings_per_sample(low))

        self.client.set_pitch(0)
        male, _ = self.say(text)
        self.client.set_volume(-100)
        quiet, _ = self.say(text)
        # The engine's volume 0 leaves a short residue in some words (its output at volume 0 is
        # not all zeros, with any voice): far quieter, not silent.
        self.assertLess(rms(quiet), rms(male) / 5)
        self.client.set_volume(0)

        self.client.set_voice("female1")
        female, _ = self.say(text)
        self.assertNotEqual(male.tobytes(), female.tobytes())
        self.client.set_synthesis_voice("Male")
        named, _ = self.say(text)
        self.assertEqual(len(named), len(male))

    def test_a_thousand_random_messages_leave_nothing_hung(self):
        rng = random.Random(17)
        started = time.monotonic()
        c = self.client
        for _ in range(1000):
            r = rng.random()
            if r < 0.45:
                c.speak(rng.choice(["Ahoj.", "Dobrý den, jak se máte?", LONG_TEXT[:300], "5 000"]))
            elif r < 0.7:
                c.stop()
            elif r < 0.95:
                c.char(rng.choice("aáčďěřšžů1?"))
            else:
                c.cancel()
            if rng.random() < 0.2:
                time.sleep(rng.random() * 0.01)
        c.cancel()
        # The module still answers and speaks a whole message.
        samples, _ = self.say("Konec.")
        self.assertGreater(len(samples), 2000)
        self.assertLess(time.monotonic() - started, 120)
        self.assertIsNone(self.server.process.poll())
        self.assertNotIn("crashed", self.server.log())


class InstalledModule(unittest.TestCase):
    """cmake --install puts the module where speech-dispatcher finds it with no AddModule line."""

    def test_install_makes_the_module_found(self):
        folder = tempfile.mkdtemp(prefix="speechd-install-")
        try:
            prefix = os.path.join(folder, "prefix")
            subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
            modules = os.path.join(prefix, "lib", "speech-dispatcher-modules")
            config = os.path.join(prefix, "etc", "speech-dispatcher", "modules", "mluvix.conf")
            self.assertTrue(os.path.islink(os.path.join(modules, "sd_mluvix")))
            self.assertTrue(os.path.isfile(config))
            server = Server(os.path.join(folder, "server"), "", module_dir=modules,
                            module_config=config)
            try:
                client = server.client()
                try:
                    self.assertIn("mluvix", client.list_output_modules())
                    events = Events()
                    client.speak("Dobrý den", callback=events, event_types=ALL)
                    events.wait(self)
                    self.assertEqual(events.events[-1], speechd.CallbackType.END, server.log())
                    time.sleep(0.1)
                    self.assertGreater(server.played_bytes(), 22050 // 3)
                finally:
                    client.close()
            finally:
                server.stop()
        finally:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
