#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Side by side, on the same real Czech text (the quotations of fortunes-cs's "citace", without
# their attributions): mluvix say into a WAV, and espeak-ng -v cs into a WAV. Prints for each
# the seconds of audio, the CPU seconds, the real-time factor (seconds of audio per second of
# CPU) and the peak memory, then the ratio of the two factors.
set -euo pipefail
build=$1
source=/usr/share/games/fortunes/cs/citace.u8
work=$build/bench-voice
mkdir -p "$work"
if [ ! -r "$source" ]; then echo "bench voice: $source missing (fortunes-cs)"; exit 0; fi
# Entries are separated by "%" lines; attribution lines start with blanks and "--".
grep -v -E '^%$|^[[:space:]]+--' "$source" > "$work/citace.txt"

run() {  # name, wav, command...
  local name=$1 wav=$2
  shift 2
  /usr/bin/time -f '%U %S %M' -o "$work/$name.time" "$@" >/dev/null 2>"$work/$name.err"
  read -r user sys rss < "$work/$name.time"
  local audio cpu
  audio=$(soxi -D "$wav")
  cpu=$(echo "$user + $sys" | bc -l)
  echo "$audio $cpu $rss"
}

mluvix=$(run mluvix "$work/mluvix.wav" "$build/bin/mluvix" say -f "$work/citace.txt" -w "$work/mluvix.wav")
espeak=$(run espeak "$work/espeak.wav" espeak-ng -v cs -f "$work/citace.txt" -w "$work/espeak.wav")
echo "text: $(wc -w < "$work/citace.txt") words of $source"
printf '%-10s %10s %10s %10s %12s\n' engine audio_s cpu_s rtf peak_kib
for row in "mluvix $mluvix" "espeak-ng $espeak"; do
  set -- $row
  printf '%-10s %10.1f %10.2f %10.1f %12d\n' "$1" "$2" "$3" "$(echo "$2 / ($3 + 0.001)" | bc -l)" "$4"
done
set -- $mluvix
m=$(echo "$1 / ($2 + 0.001)" | bc -l)
set -- $espeak
e=$(echo "$1 / ($2 + 0.001)" | bc -l)
printf 'real-time factor ratio mluvix / espeak-ng: %.2f\n' "$(echo "$m / $e" | bc -l)"
