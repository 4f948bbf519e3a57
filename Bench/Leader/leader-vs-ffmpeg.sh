#!/usr/bin/env bash
# The leader against FFmpeg's own command line, run side by side: a 1920x1080
# 25 fps ProRes 422 HQ leader of 60 s with 5.1 tone written by `barsandtone
# leader` and the same file made by ffmpeg from its smptehdbars and sine
# sources; then the leader's peak memory for 10 s and 600 s. Prints each run
# and the medians. docs/benchmarks-leader.md explains the figures.
#
# Usage: Bench/Leader/leader-vs-ffmpeg.sh [BUILD_DIR] [REPETITIONS]
#   BUILD_DIR    a build tree with bin/barsandtone (default: build/default)
#   REPETITIONS  runs of each program, alternating (default: 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
repetitions=${2:-5}
program="$build/bin/barsandtone"
[ -x "$program" ] || { echo "no $program; build the default preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall seconds, processor seconds (user + system, all threads) and peak
# resident kilobytes of a command.
measure() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time"
}

leader() {
  measure "$program" leader --frame-size 1920x1080 --rate 25 --codec prores-hq --channels 5.1 \
    --bars-seconds "$1" --black-seconds 0 "$work/leader.mov"
}

ffmpeg_leader() {
  measure ffmpeg -v error -y -f lavfi -i "smptehdbars=s=1920x1080:r=25:d=$1" \
    -f lavfi -i "sine=f=1000:r=48000:d=$1" -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" \
    -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le "$work/ffmpeg.mov"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "60 s 1920x1080 25 fps ProRes 422 HQ, 5.1 PCM 24-bit; $repetitions runs each, alternating"
echo "run  leader_wall_s leader_cpu_s  ffmpeg_wall_s ffmpeg_cpu_s  wall_ratio cpu_ratio"
: >"$work/wall"; : >"$work/cpu"
for run in $(seq "$repetitions"); do
  read -r ours_wall ours_cpu _ < <(leader 60)
  read -r theirs_wall theirs_cpu _ < <(ffmpeg_leader 60)
  wall=$(awk -v a="$ours_wall" -v b="$theirs_wall" 'BEGIN { printf "%.2f", a / b }')
  cpu=$(awk -v a="$ours_cpu" -v b="$theirs_cpu" 'BEGIN { printf "%.2f", a / b }')
  echo "$run    $ours_wall $ours_cpu    $theirs_wall $theirs_cpu    $wall $cpu"
  echo "$wall" >>"$work/wall"; echo "$cpu" >>"$work/cpu"
done
echo "median ratio leader / ffmpeg: wall $(median <"$work/wall"), processor $(median <"$work/cpu")" \
  "(goal: wall <= 1.0)"

read -r _ _ short < <(leader 10)
read -r _ _ long < <(leader 600)
echo "peak RSS: 10 s leader $short KB, 600 s leader $long KB," \
  "ratio $(awk -v a="$long" -v b="$short" 'BEGIN { printf "%.3f", a / b }') (goal <= 1.10)"
