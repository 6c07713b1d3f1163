#!/usr/bin/env bash
# Installs the build into a fresh prefix and uses it as an installed system would: the tool
# finds the installed engine through the installed class entry alone (no user or system
# registry) and speaks with the installed voice; the game's data lies in share/hadanka.
set -euo pipefail
build=$1 with_game=$2
prefix=$(mktemp -d /tmp/mluvix-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

for f in bin/mluvix bin/mluvix-voice lib/libmluvix.so lib/libmluvix-platform.so lib/Male.idx \
         lib/Male.vce lib/Female.idx lib/Female.vce share/automation/classes/ozvik.app \
         share/mluvix/dict.def; do
  [ -e "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
done
if [ "$with_game" = 1 ]; then
  for f in bin/hadanka share/hadanka/zvířata.txt share/hadanka/sound/open.wav; do
    [ -e "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
  done
fi

XDG_DATA_HOME="$prefix/home" XDG_DATA_DIRS="$prefix/none" \
  "$prefix/bin/mluvix" say "Ahoj, jak se máš?" -w "$prefix/ahoj.wav"
bytes=$(stat -c %s "$prefix/ahoj.wav")
[ "$bytes" -gt 20000 ] || { echo "too little speech: $bytes bytes"; exit 1; }
# The engine that spoke is the installed one: it wrote its settings beside itself.
[ -f "$prefix/lib/vetra.ini" ] || { echo "the installed engine did not run"; exit 1; }
# ... and it reads the installed dictionary in share/mluvix (kde is spoken with g).
units=$(env -u MLUVIX_SHIPPED_DICTIONARY XDG_DATA_HOME="$prefix/home" XDG_DATA_DIRS="$prefix/none" \
  "$prefix/bin/mluvix" units kde)
[[ "$units" == "|g,"* ]] || { echo "the installed dictionary did not apply: $units"; exit 1; }
echo "installed layout works"
