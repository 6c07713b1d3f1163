# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes a recording on a clock of its own: the samples parec delivers, placed where they
arrived.

  parec --format=s16le --rate=22050 --channels=1 --raw --latency-msec=50 | record.py START OUT.raw

START is the moment (seconds since 1970) that sample 0 stands for. A monitor that gives no
samples for a while (an idle sink, a record buffer overrun on a busy machine) would otherwise
shorten the recording there and shift everything after it earlier, so that two recordings, or a
recording and the keys, drift apart by seconds. Here a block that arrives later than the
samples written so far reach is preceded by silence up to where it belongs (less the block's
own length and a margin for the delivery's latency), so every moment stays within about a
tenth of a second of its time.
"""
import sys
import time

RATE = 22050
MARGIN = 0.15  # seconds of delivery latency that are not a gap


def main():
    start = float(sys.argv[1])
    written = 0  # samples
    rest = b""  # half a sample left over from the last block
    source = sys.stdin.buffer
    with open(sys.argv[2], "wb") as out:
        while True:
            block = source.read1(4096)
            if not block:
                break
            block = rest + block
            samples = len(block) // 2
            rest = block[samples * 2:]
            due = int((time.time() - start - MARGIN) * RATE) - samples
            if due > written:
                out.write(b"\0\0" * (due - written))
                written = due
            out.write(block[: samples * 2])
            written += samples
            out.flush()


if __name__ == "__main__":
    main()
