#!/usr/bin/env bash
# How fast barsandtone verify reads a long recording on 1, 2 and 4 cores (and
# on 4 with its threads turned off), beside the time sox takes to decode the
# same file, and how much memory it holds for a short and a long file. Each
# figure is the median of five runs. FIRST_CORE moves the core sets (4: cores
# 4, 4-5 and 4-7) off cores that something else keeps busy.
# Usage: Bench/verify-speed.sh [BUILD_DIR] [MINUTES] [FIRST_CORE]
set -euo pipefail
build="${1:-build/default}"
minutes="${2:-10}"
first="${3:-0}"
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

# The median of five runs on the cores given (taskset's list): seconds of
# wall time and the peak resident set in KiB. The machines are shared: the
# load average beside each figure tells how much else ran.
median() {
  local cores="$1" walls=() rss=0
  shift
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%e %M" -o "$work/time" taskset -c "$cores" "$@" >/dev/null 2>&1 || true
    read -r wall rss <"$work/time"
    walls+=("$wall")
  done
  echo "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n 3p) $rss"
}

echo "file: $seconds s of 5.1 at 48000 Hz, 24-bit WAV (BLITS)"
read -r sox_s _ < <(median "$first" sox -V1 "$work/long.wav" -t f32 /dev/null)
echo "sox decoding the same file on one core: $sox_s s"
for cores in "$first" "$first-$((first + 1))" "$first-$((first + 3))" one-thread; do
  if [ "$cores" = one-thread ]; then
    run=(env BARSANDTONE_VERIFY_ONE_THREAD=1 "$program" verify)
    set_="$first-$((first + 3))"
    label="4 cores, BARSANDTONE_VERIFY_ONE_THREAD=1"
  else
    run=("$program" verify)
    set_=$cores
    label="cores $cores"
  fi
  read -r verify_s verify_kb < <(median "$set_" "${run[@]}" "$work/long.wav")
  read -r _ short_kb < <(median "$set_" "${run[@]}" "$work/short.wav")
  load=$(cut -d' ' -f1 /proc/loadavg)
  python3 - "$label" "$seconds" "$verify_s" "$sox_s" "$verify_kb" "$short_kb" "$load" <<'PY'
import sys
label = sys.argv[1]
seconds, verify, sox, long_kb, short_kb, load = map(float, sys.argv[2:])
print(f"verify on {label}: {verify:.2f} s, {seconds / verify:.0f}x real time, "
      f"{verify / sox:.1f}x sox; peak memory {long_kb / 1024:.1f} MiB for {seconds:.0f} s, "
      f"{short_kb / 1024:.1f} MiB for 60 s; load average {load:.1f}")
PY
done
