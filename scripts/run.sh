#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main job of `make run`: the game on a display; without one, the demo sentence spoken by
# the default voice into a WAV file.
set -euo pipefail
build=$1 wav=$2 text=$3
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$build/bin/hadanka" ] && [ "${CI:-}" != true ]; then
  exec "$build/bin/hadanka"
fi
"$build/bin/mluvix" say "$text" -w "$wav"
echo "No display: the engine spoke \"$text\" into $wav"
