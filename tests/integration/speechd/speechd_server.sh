#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the server tests with Debian's Python, which has the speechd client (python3-speechd).
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/speechd_server.py" "$@"
