#!/usr/bin/env bash
# Puts the licence line "SPDX-License-Identifier: GPL-3.0-or-later" at the head of every source
# file git knows that lacks one (after a #! line), in the file's own comment syntax. Run it
# after adding files; tests/packaging/spdx_headers.sh fails while a file lacks the line.
#   spdx-headers.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
tag="SPDX-License-Identifier: GPL-3.0-or-later"
check=${1:-}
missing=0
while IFS= read -r -d '' f; do
  case "$f" in
    *.cpp | *.h | *.h.in) comment="// $tag" ;;
    *.sh | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | Makefile | debian/rules | .ci/run) comment="# $tag" ;;
    *) continue ;;
  esac
  head -n 3 "$f" | grep -q "SPDX-License-Identifier:" && continue
  missing=$((missing + 1))
  if [ "$check" = --check ]; then echo "no licence line: $f"; continue; fi
  if head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; echo "$comment"; tail -n +2 "$f"; } > "$f.spdx"
  else
    { echo "$comment"; cat "$f"; } > "$f.spdx"
  fi
  chmod --reference="$f" "$f.spdx"
  mv "$f.spdx" "$f"
done < <(git ls-files -z --cached --others --exclude-standard)
[ "$check" = --check ] && [ "$missing" -gt 0 ] && exit 1
[ "$check" = --check ] || echo "licence line added to $missing files"
