#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A picture of the teacher's report made from a sample results log, for `make screenshots`:
# the page and its PNG rendering by headless Chromium. Usage: report-screenshot.sh HADANKA LOG OUT
set -euo pipefail
hadanka=$1 log=$2 out=$3
mkdir -p "$out"
"$hadanka" --report --log "$log" -o "$out/report.html"
browser=$(command -v chromium || command -v chromium-browser || true)
if [[ -z $browser ]]; then
  echo "report-screenshot: chromium is not installed; the page is $out/report.html" >&2
  exit 0
fi
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
timeout 120 "$browser" --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions \
  --user-data-dir="$profile" --window-size=1000,1500 --screenshot="$out/report.png" \
  "file://$out/report.html" 2> /dev/null
echo "report-screenshot: $out/report.png"
