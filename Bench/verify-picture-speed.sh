#!/usr/bin/env bash
# How fast barsandtone verify checks a whole leader: the default 90 s leader
# (60 s of bars, 30 s of black) at 1080p25 in ProRes 422 HQ, the best of three
# runs, beside its running time and the time ffmpeg takes to decode its
# pictures; and how many frames verify decoded.
# Usage: Bench/verify-picture-speed.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build/default}"
program="$build/bin/barsandtone"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$program" leader --identify 'EBU Stereo (1000 Hz)' "$work/leader.mov" >/dev/null 2>&1

best() {
  local best_wall=1e9
  for _ in 1 2 3; do
    /usr/bin/time -f "%e" -o "$work/time" "$@" >/dev/null 2>&1 || true
    best_wall=$(python3 -c "print(min($best_wall, $(cat "$work/time")))")
  done
  echo "$best_wall"
}

verify_s=$(best "$program" verify "$work/leader.mov")
decode_s=$(best ffmpeg -v error -i "$work/leader.mov" -map 0:v -f null -)
decoded=$("$program" verify --json "$work/leader.mov" | jq -r '.video.decodedFrames')
python3 - "$verify_s" "$decode_s" "$decoded" <<'PY'
import sys
verify, decode, decoded = float(sys.argv[1]), float(sys.argv[2]), sys.argv[3]
print("file: the default leader, 90 s at 1080p25, ProRes 422 HQ, 2 channels of 24-bit PCM")
print(f"verify: {verify:.2f} s, {90 / verify:.0f}x its running time; {decoded} of 2250 frames decoded")
print(f"ffmpeg decoding every picture: {decode:.2f} s")
PY
