#!/usr/bin/env bash
# The main job of `make run`: the game on a display, otherwise the demo sentence into a WAV.
set -euo pipefail
build=$1 wav=$2 text=$3
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/bin/hadanka" ] && [ "${CI:-}" != true ]; then
  exec "$build/bin/hadanka"
fi
if "$build/bin/mluvix" say "$text" -w "$wav" 2>/dev/null; then
  echo "No display: spoke \"$text\" into $wav"
  exit 0
fi
# Until speech output exists, start the engine by its ProgID and report what it did.
"$build/bin/mluvix" call SayIt "$text" -- IsSpeaking -- GetVolume -- GetTempo -- GetPitch
