#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzzer of a fuzz build folder at the same time, each for SECONDS, on a working copy
# of its seed corpus (the tree's corpus stays as it is), and prints one line per target:
# executions, coverage (edges) and features. An input that faults is kept under
# <build>/fuzz-artifacts/<target>/; put it into tests/fuzz/regressions/<name>/ once fixed.
# Usage: fuzz.sh BUILD_FOLDER SECONDS
set -uo pipefail
build=$(cd "$1" && pwd)
seconds=$2
src=$(cd "$(dirname "$0")/.." && pwd)/tests/fuzz
work=$build/fuzz-work
rm -rf "$work"
mkdir -p "$work"
pids=()
names=()
for fuzzer in "$build"/fuzz/fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  short=${name#fuzz_}
  mkdir -p "$work/$short/corpus" "$build/fuzz-artifacts/$short"
  cp -r "$src/corpus/$short/." "$work/$short/corpus/" 2>/dev/null || true
  cp -r "$src/regressions/$short/." "$work/$short/corpus/" 2>/dev/null || true
  # Leaks are not looked for: the engine's process-wide tables live until exit by design. An
  # input counts as hanging after 30 s: all targets share the cores, and on a two-core machine
  # the slowest renders take seconds each.
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/fuzz-artifacts/$short/" "$work/$short/corpus" \
      >"$work/$short/log" 2>&1 &
  pids+=($!)
  names+=("$short")
done
[ ${#pids[@]} -gt 0 ] || { echo "no fuzzers in $build/fuzz" >&2; exit 1; }
failed=0
printf '%-20s %12s %8s %8s  %s\n' target executions edges features result
for i in "${!pids[@]}"; do
  short=${names[$i]}
  if wait "${pids[$i]}"; then result=clean; else result=FAULT; failed=1; fi
  log=$work/$short/log
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf '%-20s %12s %8s %8s  %s\n' "$short" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$result"
  if [ "$result" = FAULT ]; then tail -40 "$log" | sed "s/^/  $short: /"; fi
done
exit $failed
