#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The teacher's report opened as a teacher would, in a browser: the page made from the sample
# log and its picture (scripts/report-screenshot.sh, as `make screenshots` makes them), then
# headless Chromium's rendered document, which must hold the chart with a point per game.
# Usage: ReportInBrowserTest.sh HADANKA SAMPLE_LOG SOURCE_DIR
set -euo pipefail
hadanka=$1 log=$2 source=$3
browser=$(command -v chromium || command -v chromium-browser || true)
[[ -n $browser ]] || { echo "chromium is not installed (scripts/packages.txt lists it)" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
bash "$source/scripts/report-screenshot.sh" "$hadanka" "$log" "$dir" > "$dir/out.txt"
grep -q "Zpráva: $dir/report.html (50 záznamů" "$dir/out.txt"
[[ -s $dir/report.png ]] || { echo "no screenshot" >&2; cat "$dir/out.txt" >&2; exit 1; }

timeout 120 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
  --user-data-dir="$dir/profile" --dump-dom "file://$dir/report.html" > "$dir/dom.html" 2> /dev/null
grep -q '<svg id="chart"' "$dir/dom.html"
dots=$(grep -o '<circle class="dot"' "$dir/dom.html" | wc -l)
[[ $dots -ge 10 ]] || { echo "the chart shows $dots games" >&2; exit 1; }
grep -q 'Zaměňovaná písmena' "$dir/dom.html"
echo "report rendered: $dots games on the chart"
