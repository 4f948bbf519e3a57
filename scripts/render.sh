#!/usr/bin/env bash
# Renders the default clip (stereo 1000 Hz tone at -12 dBFS, 5 s at 48000 Hz,
# 1920 x 1080 bars) into the folder given, out/default-clip by default.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target barsandtone >&2
build/default/bin/barsandtone render "${1:-out/default-clip}"
