#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The voice benchmark's mel-cepstral distortion on signals whose distortion is known: a fixed
# filter gives the RMS difference of the log spectra in dB, level and sample rate give none.
# Skipped (77) without numpy, which the benchmark needs too.
set -euo pipefail
source_dir=$1
if ! /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
  echo "python3-numpy missing"
  exit 77
fi
exec /usr/bin/python3 "$source_dir/bench/voice/quality.py" --self-test
