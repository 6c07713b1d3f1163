#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file carries its licence line (GPL-3.0-or-later) at its head; the project's
# COPYING holds the licence itself. A new file without the line: run scripts/spdx-headers.sh.
set -euo pipefail
source=$1
[ -f "$source/COPYING" ] && grep -q "GNU GENERAL PUBLIC LICENSE" "$source/COPYING" ||
  { echo "no COPYING with the GPL"; exit 1; }
cd "$source"
[ -d .git ] || [ -f .git ] || { echo "spdx_headers: skipped (not a git checkout)"; exit 0; }
bash scripts/spdx-headers.sh --check
echo "every source file names its licence"
