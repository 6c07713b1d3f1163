#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a fresh prefix and uses it as an installed system would: the tool
# finds the installed engine through the installed class entry alone (no user or system
# registry) and speaks with the installed voice; the game's data lies in share/hadanka.
set -euo pipefail
build=$1 with_game=$2
prefix=$(mktemp -d /tmp/mluvix-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

for f in bin/mluvix bin/mluvix-voice lib/mluvix/libmluvix.so lib/mluvix/libmluvix-platform.so \
         share/mluvix/Male.idx share/mluvix/Male.vce share/mluvix/Female.idx \
         share/mluvix/Female.vce share/automation/classes/ozvik.app share/mluvix/dict.def; do
  [ -e "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
done
if [ "$with_game" = 1 ]; then
  for f in bin/hadanka share/hadanka/zvířata.txt share/hadanka/sound/open.wav; do
    [ -e "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
  done
fi

# Nothing of the build tree may be needed: the installed programs find their engine and their
# platform layer in lib/mluvix.
for program in mluvix mluvix-voice hadanka; do
  [ -e "$prefix/bin/$program" ] || continue
  if ldd "$prefix/bin/$program" | grep -F "$build"; then
    echo "bin/$program still uses the build tree"; exit 1
  fi
done

# The installed engine reads the system's settings in the prefix's etc/mluvix (installed with
# every key commented out) and writes the user's own only where they differ.
settings=$prefix/etc/mluvix/vetra.ini
grep -q '^;Name=Male' "$settings" || { echo "no system settings installed"; exit 1; }
sed -i 's/^;Name=Male/Name=Female/' "$settings"
chmod a-w "$settings"
before=$(cat "$settings")
XDG_DATA_HOME="$prefix/home" XDG_DATA_DIRS="$prefix/none" XDG_CONFIG_HOME="$prefix/config" \
  "$prefix/bin/mluvix" say "Ahoj, jak se máš?" -w "$prefix/ahoj.wav"
bytes=$(stat -c %s "$prefix/ahoj.wav")
[ "$bytes" -gt 20000 ] || { echo "too little speech: $bytes bytes"; exit 1; }
# The engine that spoke is the installed one, with the voice from share/mluvix that the
# system's settings name; the user chose nothing, so no file of the user's; the system's stayed.
[ ! -e "$prefix/config/mluvix/vetra.ini" ] || { echo "the user's settings were written"; exit 1; }
[ "$(cat "$settings")" = "$before" ] || { echo "the system's settings were written"; exit 1; }
# Registering without naming a library registers the installed engine of this prefix.
XDG_DATA_HOME="$prefix/home" "$prefix/bin/mluvix" register > /dev/null
grep -qx "Library=$prefix/lib/mluvix/libmluvix.so" "$prefix/home/automation/classes/ozvik.app" ||
  { echo "register did not name the installed engine"; exit 1; }
# ... and it reads the installed dictionary in share/mluvix (kde is spoken with g).
units=$(env -u MLUVIX_SHIPPED_DICTIONARY XDG_DATA_HOME="$prefix/home" XDG_DATA_DIRS="$prefix/none" \
  "$prefix/bin/mluvix" units kde)
[[ "$units" == "|g,"* ]] || { echo "the installed dictionary did not apply: $units"; exit 1; }
echo "installed layout works"
