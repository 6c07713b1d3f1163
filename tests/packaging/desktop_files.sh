#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The files a desktop and a package read, as the build made them under build/share: the desktop
# entry and the AppStream metadata pass their validators, every icon size is a PNG of that
# size, and every man page opens and has its sections.
set -euo pipefail
share=$1/share with_game=$2
fail() { echo "$*"; exit 1; }

for page in man1/mluvix.1.gz man1/mluvix-voice.1.gz man1/sd_mluvix.1.gz; do
  pages+=("$share/man/$page")
done
if [ "$with_game" = 1 ]; then
  pages+=("$share/man/man6/hadanka.6.gz")
  desktop-file-validate "$share/applications/hadanka.desktop"
  grep -qx 'Name=Hádanka' "$share/applications/hadanka.desktop" || fail "desktop entry: no Name"
  grep -q '^Categories=.*Education;.*Game;' "$share/applications/hadanka.desktop" ||
    fail "desktop entry: categories"
  metainfo=$share/metainfo/org.mluvix.hadanka.metainfo.xml
  appstreamcli validate --no-net "$metainfo"
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "metainfo: licence"
  [ -s "$share/icons/hicolor/scalable/apps/hadanka.svg" ] || fail "no SVG icon"
  for size in 16 24 32 48 64 128 256; do
    png=$share/icons/hicolor/${size}x${size}/apps/hadanka.png
    # PNG signature, then the IHDR chunk's width and height (big-endian) at bytes 16-23.
    [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png: no PNG"
    read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
      awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$w $h" = "$size $size" ] || fail "$png is ${w}x${h}"
  done
fi

for page in "${pages[@]}"; do
  text=$(MANWIDTH=80 man -l "$page" 2>&1) || fail "$page does not open: $text"
  for section in NAME SYNOPSIS DESCRIPTION "SEE ALSO"; do
    grep -q "^$section" <<< "$text" || fail "$page has no $section section"
  done
  if grep -q -i "warning\|can't break" <<< "$text"; then fail "$page: $text"; fi
done
echo "desktop entry, metainfo, icons and ${#pages[@]} man pages are fine"
