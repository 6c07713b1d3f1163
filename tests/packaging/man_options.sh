#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every option the man pages of hadanka and mluvix show is typed as shown (plain hyphens, no
# en dash or Unicode hyphen a reader would copy) and works: each is run below, and an option a
# page shows that no run here uses, or a run that fails, fails the test.
#   man_options.sh BUILD_FOLDER SOURCE_FOLDER WITH_GAME
set -euo pipefail
build=$1 source=$2 with_game=$3
work=$(mktemp -d /tmp/mluvix-man-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export LC_ALL=C.UTF-8 MANWIDTH=200 MLUVIX_AUDIO_DEVICE=null QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"

# The options of one page as a reader sees them.
options() {
  local text
  text=$(man -l "$1" 2>&1)
  if grep -nP '[\x{2010}\x{2011}\x{2012}\x{2013}\x{2014}\x{2212}][a-zA-Z]' <<< "$text"; then
    fail "$1 shows an option with a dash that is not a hyphen-minus"
  fi
  grep -oE '(^|[] [(|])--?[a-zA-Z][a-zA-Z0-9-]*' <<< "$text" | sed 's/^[] [(|]//' | sort -u
}

# Runs one documented command; "used" collects the options it exercises.
used=" "
run() {
  local program=$1
  shift
  "$build/bin/$program" "$@" > "$work/out" 2>&1 || { cat "$work/out"; fail "$program $*"; }
  for a in "$@"; do [[ "$a" == -* ]] && used+="$program$a "; done
  return 0
}

echo "Ahoj, jak se máš?" > "$work/text.txt"
printf 'ahoj ahojky\n' > "$work/dict.def"
m=mluvix
run $m --help
run $m -h
run $m --version
run $m say --pitch 2 --tempo 1 --volume 12 --voice Female "Ahoj" -w "$work/a.wav"
run $m say -f "$work/text.txt" --flow 0 -w "$work/b.wav"
run $m say --stdin -w "$work/c.wav" < "$work/text.txt"
run $m render --voice Male --pitch 1 --tempo 1 --volume 10 -w "$work/r.wav" "a,1,0,0 -,70,0"
run $m render --samples "a,1,0,0 -,70,0"
run $m units --class 1 --tempo 2 --voice Male --dict "$work/dict.def" ahoj
run $m units --text "Kde, tady."
run $m cut --later "v Praze je hezky"
XDG_DATA_DIRS=$work/system run $m register --system
XDG_DATA_DIRS=$work/system run $m unregister --system

if [ "$with_game" = 1 ]; then
  h=hadanka
  list=$source/wordlists/zvířata.txt
  run $h --help
  run $h -h
  run $h --version
  run $h --check "$list"
  run $h --check --say -w "$work/list.wav" "$list"
  run $h --report --since 2026-01-01 --log "$source/tests/game/teacher/vysledky.csv" \
    -o "$work/report.html"
  # And anything else is refused with the usage lines.
  status=0
  "$build/bin/hadanka" -check "$list" > "$work/out" 2>&1 || status=$?
  [ "$status" -eq 2 ] && grep -q "unknown option '-check'" "$work/out" &&
    grep -q '^hadanka --check' "$work/out" || { cat "$work/out"; fail "hadanka -check: $status"; }
fi

pages=("$m:$build/share/man/man1/mluvix.1.gz")
[ "$with_game" = 1 ] && pages+=("hadanka:$build/share/man/man6/hadanka.6.gz")
count=0
for entry in "${pages[@]}"; do
  program=${entry%%:*} page=${entry#*:}
  while read -r option; do
    [[ "$used" == *" $program$option "* ]] || fail "$page shows $option, which no run here uses"
    count=$((count + 1))
  done < <(options "$page")
done
echo "every one of the $count options the man pages show works as typed"
