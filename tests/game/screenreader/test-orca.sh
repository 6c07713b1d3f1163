#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# make test-orca: a real Orca reads a scripted game on a private desktop, and the two voices are
# recorded apart to measure how long both speak at once.
#
#   tests/game/screenreader/test-orca.sh BUILD_DIR [hand|switch|none]
#
# The desktop is private: Xvfb on a free display, a session bus of its own (dbus-run-session),
# the AT-SPI bus, a PulseAudio with two null sinks ("orca" for speech-dispatcher, "game" for the
# game's engine through ALSA's pulse plugin), each sink's monitor recorded by parec from the same
# moment. Orca is started as from a terminal ("hand", the default: ScreenReaderEnabled stays
# false) or as GNOME's switch does ("switch": the property set first), or not at all ("none":
# the same game without a screen reader, to compare with). The keys of the game go
# in by xdotool at fixed times. Prints each voice's speech time, their overlap and where it lay
# (seconds from the start of the recording, beside the keys), each key with the speech after it,
# how soon the game reacted to each key (Orca's debug file), and leaves the recordings in the
# work folder it names. Needs orca, openbox, xvfb, pulseaudio, pulseaudio-utils, libasound2-plugins,
# xdotool, speech-dispatcher-espeak-ng and python3-numpy; about two minutes.
set -u
BUILD=$(realpath "${1:-build}")
MODE=${2:-hand}

if [ -z "${HADANKA_ORCA_INNER:-}" ]; then
  for tool in Xvfb openbox orca pulseaudio parec xdotool speech-dispatcher dbus-run-session; do
    command -v "$tool" >/dev/null || { echo "test-orca: $tool is missing" >&2; exit 2; }
  done
  HADANKA_ORCA_INNER=1 exec dbus-run-session -- bash "$0" "$@"
fi

WORK=$(mktemp -d /tmp/hadanka-orca-XXXXXX)
PIDS=()
cleanup() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null; done
  wait 2>/dev/null
}
trap cleanup EXIT

export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_RUNTIME_DIR/speech-dispatcher" "$WORK/speechd" "$WORK/log"
chmod 700 "$XDG_RUNTIME_DIR"

for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { DISPLAY_NUMBER=$n; break; }
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
export DISPLAY=":$DISPLAY_NUMBER"
sleep 1
# A window manager, so that windows are activated and Orca follows the focus.
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)

pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
  -L module-native-protocol-unix \
  -L "module-null-sink sink_name=orca rate=22050 channels=1" \
  -L "module-null-sink sink_name=game rate=22050 channels=1" >"$WORK/pulse.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl info >/dev/null 2>&1 || { echo "test-orca: PulseAudio did not start" >&2; exit 1; }

# Each recording is placed on the clock by record.py: a monitor that delivers nothing for a
# while (an idle sink, an overrun on a busy machine) would otherwise shift what follows earlier.
START=$(date +%s.%N)
echo "$START" >"$WORK/start.txt"
record() {
  parec -d "$1.monitor" --format=s16le --rate=22050 --channels=1 --raw --latency-msec=50 |
    /usr/bin/python3 "$(dirname "$0")/record.py" "$START" "$WORK/$1.raw" &
  PIDS+=($!)
}
record orca
record game

# Orca's speech server: espeak-ng in Czech, sound to the "orca" sink.
cat >"$WORK/speechd/speechd.conf" <<CONF
LogLevel 3
AudioOutputMethod "pulse"
DefaultModule espeak-ng
DefaultLanguage "cs"
AddModule "espeak-ng" "/usr/lib/speech-dispatcher-modules/sd_espeak-ng" "/etc/speech-dispatcher/modules/espeak-ng.conf"
CONF
PULSE_SINK=orca speech-dispatcher -s -t 0 -C "$WORK/speechd" \
  -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" -L "$WORK/log" >/dev/null 2>&1 &
PIDS+=($!)

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/at-spi.log" 2>&1 &
PIDS+=($!)
sleep 1
if [ "$MODE" = switch ]; then
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' \
    >/dev/null
fi
touch "$WORK/orca-debug.txt"
if [ "$MODE" != none ]; then
  orca --replace --debug-file="$WORK/orca-debug.txt" >"$WORK/orca.log" 2>&1 &
  PIDS+=($!)
fi
sleep 8

KEYS=$WORK/keys.txt
key() {
  printf '%.2f %s\n' "$(echo "$(date +%s.%N) - $START" | bc)" "$*" >>"$KEYS"
  xdotool key --clearmodifiers "$@"
}
# Qt's messages stamped with the time of day, to place them beside the keys.
PULSE_SINK=game MLUVIX_AUDIO_DEVICE=pulse HADANKA_KEY_LOG=$WORK/game-keys.txt \
  QT_MESSAGE_PATTERN='%{time yyyy-MM-ddTHH:mm:ss.zzz} %{message}' QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$BUILD/bin/hadanka" >"$WORK/game.log" 2>&1 &
GAME=$!
PIDS+=($GAME)
sleep 6
# No window manager: the game's window is given the keyboard focus as one would.
WINDOW=$(xdotool search --onlyvisible --pid "$GAME" | head -1)
[ -n "$WINDOW" ] && xdotool windowactivate "$WINDOW"
xdotool mousemove 300 300
sleep 2
# A list chosen, a question asked again, the cursor moved, letters typed, the reports, help.
for step in "F10 4" "Down 2" "Return 6" "Up 4" "Right 2.5" "Right 2.5" "Left 2.5" "Home 2.5" \
  "End 2.5" "F5 3" "F6 3" "F7 3" "a 4" "Return 5" "e 4" "F1 5" "Escape 3" "Down 5"; do
  set -- $step
  key "$1"
  sleep "$2"
done
key alt+F4
sleep 2
kill "$GAME" 2>/dev/null
sleep 1
cleanup
trap - EXIT

echo "work folder: $WORK (orca.raw and game.raw: 16-bit mono 22,050 Hz from the same moment)"
/usr/bin/python3 "$(dirname "$0")/overlap.py" "$WORK/orca.raw" "$WORK/game.raw" "$KEYS"
echo "Each key as Orca saw it, the game's first accessible event after it, what Orca said:"
/usr/bin/python3 "$(dirname "$0")/keylog.py" "$WORK/orca-debug.txt" "$KEYS" "$START" \
  "$WORK/game-keys.txt"
echo "Key events the game's toolkit held for the accessibility registry and did not get an answer"
echo "for in time (keyEventError): $(grep -c keyEventError "$WORK/game.log"), at (seconds):"
grep keyEventError "$WORK/game.log" | while read -r stamp _; do
  printf '  %.2f\n' "$(echo "$(date -d "$stamp" +%s.%N) - $START" | bc)"
done
echo "What Orca said (its debug file):"
grep -a "SPEECH OUTPUT: '" "$WORK/orca-debug.txt" | sed "s/^.*SPEECH OUTPUT: /  /" | head -80
