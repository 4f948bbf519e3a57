#!/usr/bin/env bash
# Renders the default clip (stereo 1000 Hz tone at -12 dBFS, 5 s at 48000 Hz,
# 1920 x 1080 bars) into the folder given, out/default-clip by default. Installs
# and builds only what rendering needs: the base and host package lists, the
# module and the program without their tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh base host
cmake --preset render >/dev/null
cmake --build --preset render -j "$(nproc)" --target barsandtone >&2
build/render/bin/barsandtone render "${1:-out/default-clip}"
