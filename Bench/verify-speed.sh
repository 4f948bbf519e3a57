#!/usr/bin/env bash
# How fast barsandtone verify reads a long recording, on one core, beside the
# time sox takes to decode the same file, and how much memory it holds for a
# short and a long file. Usage: Bench/verify-speed.sh [BUILD_DIR] [MINUTES]
set -euo pipefail
build="${1:-build/default}"
minutes="${2:-10}"
program="$build/bin/barsandtone"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

seconds=$((minutes * 60))
"$program" render --channels 5.1 --identify "BLITS (5.1)" --duration "$seconds" \
    --frame-size 64x36 --waveform-size 64x16 "$work/render" >/dev/null
sox -V1 "$work/render/audio.wav" -b 24 "$work/long.wav"
"$program" render --channels 5.1 --identify "BLITS (5.1)" --duration 60 \
    --frame-size 64x36 --waveform-size 64x16 "$work/short" >/dev/null
sox -V1 "$work/short/audio.wav" -b 24 "$work/short.wav"
rm -r "$work/render" "$work/short"

# The best of three runs, pinned to one core: seconds of CPU and wall time.
best() {
  local best_wall=1e9 best_rss=0
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" taskset -c 0 "$@" >/dev/null 2>&1 || true
    read -r wall rss <"$work/time"
    best_wall=$(python3 -c "print(min($best_wall, $wall))")
    best_rss=$rss
  done
  echo "$best_wall $best_rss"
}

read -r verify_s verify_kb < <(best "$program" verify "$work/long.wav")
read -r sox_s _ < <(best sox -V1 "$work/long.wav" -t f32 /dev/null)
read -r _ short_kb < <(best "$program" verify "$work/short.wav")
python3 - "$seconds" "$verify_s" "$sox_s" "$verify_kb" "$short_kb" <<'PY'
import sys
seconds, verify, sox, long_kb, short_kb = map(float, sys.argv[1:])
print(f"file: {seconds:.0f} s of 5.1 at 48000 Hz, 24-bit WAV (BLITS)")
print(f"verify: {verify:.2f} s, {seconds / verify:.0f}x real time")
print(f"sox decoding the same file: {sox:.2f} s; verify / sox = {verify / sox:.1f}")
print(f"peak memory: {long_kb / 1024:.1f} MiB for {seconds:.0f} s, {short_kb / 1024:.1f} MiB for 60 s")
PY
