#!/usr/bin/env bash
# The leader against FFmpeg's own command line, run side by side: for each
# codec and raster, a 25 fps leader of 60 s with 5.1 tone written by
# `barsandtone leader` (reusing the packet of each still picture) and the same
# file made by ffmpeg from its smptehdbars and sine sources, each run's wall
# and processor time side by side; then the leader's peak memory for 10 s and
# 600 s. docs/benchmarks-leader.md explains the figures.
#
# Usage: Bench/Leader/leader-vs-ffmpeg.sh [BUILD_DIR] [REPETITIONS]
#   BUILD_DIR    a build tree with bin/barsandtone (default: build/default)
#   REPETITIONS  runs of each program, alternating (default: 3)
# Environment:
#   CODECS   the codecs to run (default: prores-hq dnxhr-hqx v210 ffv1); also
#            avc-intra-100 and xdcam-hd422, written 1080i25 in MXF (SIZES=1920x1080)
#   SIZES    the rasters (default: 1920x1080 3840x2160)
#   LENGTH   the leader's length in seconds (default: 60)
#   EVERY=1  also time the leader with BARSANDTONE_ENCODE_EVERY_FRAME=1
#   CORES    a core list for taskset (e.g. 7-14): both programs run on those
#            cores alone, so that neither gets more of the machine than the other
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/default}
repetitions=${2:-3}
codecs=${CODECS:-prores-hq dnxhr-hqx v210 ffv1}
sizes=${SIZES:-1920x1080 3840x2160}
seconds=${LENGTH:-60}
program="$build/bin/barsandtone"
[ -x "$program" ] || { echo "no $program; build the default preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

pin=()
[ -n "${CORES:-}" ] && pin=(taskset -c "$CORES")

# Wall seconds, processor seconds (user + system, all threads) and peak
# resident kilobytes of a command.
measure() {
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "${pin[@]}" "$@" >/dev/null 2>"$work/stderr" ||
    { cat "$work/stderr" >&2; exit 1; }
  awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time"
}

# The container each codec is timed in, the leader's options for its scan, and
# FFmpeg's options for the same stream.
extension_of() { case $1 in ffv1) echo mkv ;; avc-intra-100 | xdcam-hd422) echo mxf ;; *) echo mov ;; esac; }
leader_scan() { case $1 in avc-intra-100 | xdcam-hd422) echo "--scan interlaced" ;; esac; }
ffmpeg_codec() {
  case $1 in
    prores-hq) echo "-c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le" ;;
    dnxhr-hqx) echo "-c:v dnxhd -profile:v dnxhr_hqx -pix_fmt yuv422p10le" ;;
    v210) echo "-c:v v210 -pix_fmt yuv422p10le" ;;
    ffv1) echo "-c:v ffv1 -level 3 -g 1 -pix_fmt yuv422p10le" ;;
    avc-intra-100) echo "-c:v libx264 -avcintra-class 100 -flags +ildct+ilme -top 1 -pix_fmt yuv422p10le" ;;
    xdcam-hd422)
      echo "-c:v mpeg2video -pix_fmt yuv422p -flags +ildct+ilme+cgop -top 1 -b:v 50M -minrate 50M" \
        "-maxrate 50M -bufsize 17825792 -rc_init_occupancy 17825792 -rc_max_vbv_use 1" \
        "-rc_min_vbv_use 1 -g 12 -bf 2 -dc 10 -intra_vlc 1 -non_linear_quant 1 -qmin 1 -qmax 12" \
        "-mpv_flags +strict_gop -sc_threshold 1000000000" ;;
  esac
}

# leader CODEC SIZE SECONDS [ENV...]
leader() {
  # shellcheck disable=SC2046
  measure env "${@:4}" "$program" leader --frame-size "$2" --rate 25 --codec "$1" --channels 5.1 \
    $(leader_scan "$1") --bars-seconds "$3" --black-seconds 0 "$work/leader.$(extension_of "$1")"
}

# ffmpeg_leader CODEC SIZE SECONDS
ffmpeg_leader() {
  # shellcheck disable=SC2046
  measure ffmpeg -v error -y -f lavfi -i "smptehdbars=s=$2:r=25:d=$3" \
    -f lavfi -i "sine=f=1000:r=48000:d=$3" -af "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0" \
    $(ffmpeg_codec "$1") -c:a pcm_s24le "$work/ffmpeg.$(extension_of "$1")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "${seconds} s at 25 fps, 5.1 PCM 24-bit; $repetitions runs each, alternating${CORES:+; on cores $CORES}"
for size in $sizes; do
  for codec in $codecs; do
    echo "== $codec $size"
    echo "run  leader_wall_s leader_cpu_s  ffmpeg_wall_s ffmpeg_cpu_s  wall_ratio cpu_ratio"
    : >"$work/wall"; : >"$work/cpu"; : >"$work/every"
    for run in $(seq "$repetitions"); do
      read -r ours_wall ours_cpu _ < <(leader "$codec" "$size" "$seconds")
      read -r theirs_wall theirs_cpu _ < <(ffmpeg_leader "$codec" "$size" "$seconds")
      wall=$(ratio "$ours_wall" "$theirs_wall"); cpu=$(ratio "$ours_cpu" "$theirs_cpu")
      echo "$run    $ours_wall $ours_cpu    $theirs_wall $theirs_cpu    $wall $cpu"
      echo "$wall" >>"$work/wall"; echo "$cpu" >>"$work/cpu"
      if [ "${EVERY:-0}" = 1 ]; then
        read -r every_wall every_cpu _ < <(leader "$codec" "$size" "$seconds" BARSANDTONE_ENCODE_EVERY_FRAME=1)
        echo "     every frame encoded: $every_wall $every_cpu, wall ratio $(ratio "$every_wall" "$theirs_wall")"
      fi
    done
    echo "median ratio leader / ffmpeg, $codec $size: wall $(median <"$work/wall")," \
      "processor $(median <"$work/cpu")"
  done
done

read -r _ _ short < <(leader prores-hq 1920x1080 10)
read -r _ _ long < <(leader prores-hq 1920x1080 600)
echo "peak RSS, prores-hq 1920x1080: 10 s leader $short KB, 600 s leader $long KB," \
  "ratio $(ratio "$long" "$short") (goal <= 1.10)"
