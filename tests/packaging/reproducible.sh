#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The packages are reproducible: a second build of the source package the first one (make deb)
# made, unpacked from its .dsc in another folder, in another time zone and with another number
# of jobs, gives the same .deb files byte for byte. dpkg-buildpackage takes SOURCE_DATE_EPOCH from debian/changelog,
# so every file time in the packages is that date. A difference is shown by diffoscope when it
# is installed, otherwise as the list of members whose contents differ.
#   reproducible.sh FIRST_FOLDER SECOND_FOLDER [JOBS]
set -euo pipefail
first=$(realpath "$1") second=$(realpath -m "$2") jobs=${3:-2}
source=$(cd "$(dirname "$0")/../.." && pwd)
shopt -s nullglob
debs=("$first"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "no packages in $first: run make deb first"; exit 1; }

dscs=("$first"/*.dsc)
[ ${#dscs[@]} -eq 1 ] || { echo "expected one .dsc in $first"; exit 1; }
rm -rf "$second"
mkdir -p "$second/src"
dpkg-source -x "${dscs[0]}" "$second/src/tree" > "$second/build.log" 2>&1 ||
  { cat "$second/build.log"; exit 1; }
started=$(date +%s)
(cd "$second/src/tree" &&
  TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="nocheck parallel=$jobs" \
    dpkg-buildpackage -us -uc -b) >> "$second/build.log" 2>&1 ||
  { tail -40 "$second/build.log"; exit 1; }
echo "second build: $(( $(date +%s) - started )) s"
mv "$second"/src/*.deb "$second"/
rm -rf "$second/src"

different=0
for deb in "${debs[@]}"; do
  other=$second/$(basename "$deb")
  [ -e "$other" ] || { echo "the second build made no $(basename "$deb")"; different=1; continue; }
  cmp -s "$deb" "$other" && continue
  different=1
  echo "differs: $(basename "$deb")"
  if command -v diffoscope > /dev/null; then
    diffoscope "$deb" "$other" | head -80 || true
  else
    a=$(mktemp -d) b=$(mktemp -d)
    dpkg-deb -R "$deb" "$a" && dpkg-deb -R "$other" "$b"
    diff -r -q "$a" "$b" | head -20 || true
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$other") | head -20 || true
    rm -rf "$a" "$b"
  fi
done
[ "$different" -eq 0 ] || exit 1
echo "reproducible: ${#debs[@]} packages built twice are identical"
