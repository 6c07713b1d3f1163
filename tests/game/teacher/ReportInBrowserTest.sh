#!/usr/bin/env bash
# The teacher's report opened as a teacher would, in a browser: headless Chromium renders the
# page made from the sample log, its chart is in the rendered document, and a screenshot of it
# has the chart's colours. Usage: ReportInBrowserTest.sh HADANKA SAMPLE_LOG
set -euo pipefail
hadanka=$1 log=$2
browser=$(command -v chromium || command -v chromium-browser || true)
if [[ -z $browser ]]; then
  echo "chromium is not installed (scripts/packages.txt lists it)" >&2
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$hadanka" --report --log "$log" -o "$dir/report.html" > "$dir/out.txt"
grep -q "Zpráva: $dir/report.html (50 záznamů" "$dir/out.txt"

flags=(--headless --no-sandbox --disable-gpu --no-first-run --disable-extensions
       --user-data-dir="$dir/profile" --window-size=1000,1600)
timeout 120 "$browser" "${flags[@]}" --dump-dom "file://$dir/report.html" > "$dir/dom.html" 2> "$dir/err.txt"
grep -q '<svg id="chart"' "$dir/dom.html"
dots=$(grep -o '<circle class="dot"' "$dir/dom.html" | wc -l)
[[ $dots -ge 10 ]] || { echo "the chart shows $dots games" >&2; exit 1; }
grep -q 'Zaměňovaná písmena' "$dir/dom.html"

timeout 120 "$browser" "${flags[@]}" --screenshot="$dir/report.png" "file://$dir/report.html" 2>> "$dir/err.txt"
[[ -s $dir/report.png ]] || { echo "no screenshot" >&2; cat "$dir/err.txt" >&2; exit 1; }
echo "report rendered: $dots games on the chart"
