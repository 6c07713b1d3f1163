#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game as a host that does not dispatch GLib (QT_NO_GLIB=1): its greeting cannot be heard,
# and the engine says so once on standard error; with GLib dispatched nothing is said.
# Usage: HostWithoutGlib.sh HADANKA
set -u
game=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
run() {
  env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/share" \
    XDG_RUNTIME_DIR="$home" "$@" timeout 4 "$game" 2>&1 >/dev/null
}
stalled=$(run QT_NO_GLIB=1 | grep -c 'Speech cannot run')
dispatched=$(run QT_NO_GLIB= | grep -c 'Speech cannot run')
echo "without GLib: $stalled report(s); with GLib: $dispatched"
[ "$stalled" -eq 1 ] && [ "$dispatched" -eq 0 ]
