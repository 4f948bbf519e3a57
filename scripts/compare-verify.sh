#!/usr/bin/env bash
# Compares two builds of `barsandtone verify` on the recordings that the
# suite's end-to-end verify tests make (Tests/Host/App: VerifyProgramTests,
# VerifyPictureProgramTests, VerifyLineupLengthProgramTests, and the
# LeaderProgramTests and LeaderDeliveryTests that run verify), each made the
# way its test makes it: BEFORE's render and leader, sox, ffmpeg, python3.
# Every verify command line of those tests is a case of the table below, and
# so are the --expect lines of GStreamerElementTests and MltProducerTests, on
# the renders. Each case runs with BEFORE and with AFTER, as text and as
# --json, on one thread (BARSANDTONE_VERIFY_ONE_THREAD=1) and on several
# (under taskset -c 0,1: two cores): their stdout bytes and exit statuses must
# be the same. The JSON's .video.decodedFrames counts work done and may
# differ: it is masked (with jq, and in the bytes) before comparing. The text
# prints no such count and is compared whole. Stderr, the progress, is kept
# in WORKDIR, not compared.
#
# Usage: scripts/compare-verify.sh BEFORE_PROGRAM AFTER_PROGRAM [WORKDIR]
#   WORKDIR keeps the recordings and every run's stdout, stderr and status;
#   without it a temporary folder is used and removed at exit. Recordings
#   left in WORKDIR by an earlier run with the same BEFORE and this script
#   are used again. COMPARE_JOBS (default 2) sets how many cases run at once;
#   COMPARE_CASES, an extended regular expression, runs only the cases whose
#   names it matches.
# Prints a line per case, `same` or `DIFFERS` and what differs, with a note
# where BEFORE's exit status is not the one its test expects or its reports
# on one thread and on several are not the same; then a summary. Exits 0
# only when every case is the same, 1 when one differs, 2 when the
# recordings cannot be made.
set -euo pipefail

usage() {
  echo "usage: $0 BEFORE_PROGRAM AFTER_PROGRAM [WORKDIR]" >&2
  exit 2
}
if [ $# -lt 2 ] || [ $# -gt 3 ]; then usage; fi
for program in "$1" "$2"; do
  [ -x "$program" ] || { echo "$0: $program is not an executable program" >&2; exit 2; }
done
for tool in sox ffmpeg ffprobe jq python3 taskset timeout; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is needed (scripts/deps.sh test-readers)" >&2; exit 2; }
done

# Several threads are two cores: where this machine cannot give them, every
# such run would fail alike and compare the same.
taskset -c "0,1" true 2>/dev/null || { echo "$0: taskset -c 0,1 cannot run here" >&2; exit 2; }

before="$(realpath "$1")"
after="$(realpath "$2")"
script="$(realpath "$0")"
if [ $# -eq 3 ]; then
  mkdir -p "$3"
  work="$(realpath "$3")"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
inputs="$work/inputs"
runs="$work/runs"
jobs="${COMPARE_JOBS:-2}"
only="${COMPARE_CASES:-.}"

# The same bytes from every run: sox seeds its noise and dither, the leaders
# carry a fixed date, and nothing reads the user's locale.
export LC_ALL=C
export SOX_OPTS=-R
export SOURCE_DATE_EPOCH=1766620800
export B="$before"  # the program that renders and writes leaders for the recordings

die() {
  echo "$0: $*" >&2
  exit 2
}

# Runs a shell command of the tables below in a folder of the recordings,
# with nothing on its stdin; a failure stops the script with what it said.
make_in() {
  local folder="$inputs/$1"
  mkdir -p "$folder"
  if ! (cd "$folder" && eval "$2") </dev/null >"$folder/.make.log" 2>&1; then
    cat "$folder/.make.log" >&2
    die "could not make a recording in $folder: $2"
  fi
}

# Replaces every {key} of a command: sub TEXT key value [key value ...].
sub() {
  local text="$1"
  shift
  while [ $# -ge 2 ]; do
    text="${text//"{$1}"/"$2"}"
    shift 2
  done
  printf '%s' "$text"
}

# ---------------------------------------------------------------------------
# The recordings, folder by folder as the tests make them.

# VerifyProgramTests: the renders every case starts from.
renders() {
  local name options
  while read -r name options; do
    make_in verify/renders "\"\$B\" render --frame-size 64x36 --waveform-size 64x16 $options render >/dev/null && mv render/audio.wav $name.wav && rm -r render"
  done <<'EOF'
ebu-stereo-1000  --identify 'EBU Stereo (1000 Hz)' --duration 6.5
ebu-stereo-400   --identify 'EBU Stereo (400 Hz)' --duration 6.5
ebu-multichannel --channels 5.1 --identify 'EBU Multichannel (5.1)' --duration 13
blits            --channels 5.1 --identify 'BLITS (5.1)' --duration 14
steady           --duration 3
ebu-stereo-30    --identify 'EBU Stereo (1000 Hz)' --duration 30
ebu-stereo-60    --identify 'EBU Stereo (1000 Hz)' --duration 60
blits-60         --channels 5.1 --identify 'BLITS (5.1)' --duration 60
blits-default    --channels 5.1 --identify 'BLITS (5.1)'
EOF
}

# VerifyProgramTests' cases: the folder (the case's name), the render it
# starts from ("-": none), the recording's name, and the commands that make
# {out} from {in} ("-": the render as it is).
verify_cases() {
  local name source output make
  while read -r name source output make; do
    [ "$make" = - ] && make="cp {in} {out}"
    make_in "verify/$name" "$(sub "$make" in "../renders/$source.wav" out "$output")"
  done <<'EOF'
CleanEbuStereo1000 ebu-stereo-1000 clip.wav -
CleanEbuStereo400 ebu-stereo-400 clip.wav -
CleanEbuMultichannel ebu-multichannel clip.wav -
CleanBlits blits clip.wav -
SteadyTone steady clip.wav -
SurroundsSwapped blits clip.wav sox {in} {out} remix 1 2 3 4 6 5
CentreAndLfeSwapped ebu-multichannel clip.wav sox {in} {out} remix 1 2 4 3 5 6
RightInverted ebu-multichannel clip.wav sox {in} {out} remix 1 2v-1 3 4 5 6
WholeFileInverted ebu-stereo-1000 clip.wav sox {in} {out} vol -1
SurroundLeftMissing blits clip.wav sox {in} {out} remix 1 2 3 4 0 6
LeftDuplicated ebu-stereo-1000 clip.wav sox {in} {out} remix 1 1
LeftThreeDbLow ebu-stereo-1000 clip.wav sox {in} {out} remix 1v0.70794578 2
RightDelayedFiveSamples ebu-multichannel clip.wav sox {in} {out} delay 0 5s
RightDelayedByFfmpeg ebu-stereo-400 clip.wav ffmpeg -v error -i {in} -af 'adelay=0S|3S' -c:a pcm_f32le {out}
ResampledTo44100 blits clip.wav sox {in} {out} rate 44100
SwappedAndResampledByFfmpeg ebu-stereo-1000 clip.wav ffmpeg -v error -i {in} -af 'pan=stereo|c0=c1|c1=c0,aresample=44100' -c:a pcm_s24le {out}
StartsMidCycle ebu-stereo-1000 clip.wav sox {in} {out} trim 1.234
ShorterThanACycle blits clip.wav sox {in} {out} trim 0 8
NoisyAndQuieter blits clip.wav sox -n -r 48000 -b 32 -e float -c 6 noise.wav synth 14 whitenoise gain -70 && sox -m -v 1 {in} -v 1 noise.wav {out} gain -6
Glits - clip.wav sox -n -r 48000 -b 24 -c 2 b.wav synth 0.25 sine 1000 gain -18 && sox b.wav a.wav remix 0 2 && sox b.wav c.wav remix 1 0 && sox -n -r 48000 -b 24 -c 2 d.wav synth 2.75 sine 1000 gain -18 && sox a.wav b.wav c.wav b.wav c.wav d.wav a.wav b.wav c.wav b.wav c.wav d.wav {out}
Blits825 blits clip.wav sox -n -r 48000 -c 1 -b 32 -e float s1.wav trim 0 2.4 && sox -n -r 48000 -c 1 -b 32 -e float s2.wav trim 0 7.2 && sox -n -r 48000 -c 1 -b 32 -e float s3.wav trim 0 0.8 && sox -n -r 48000 -c 1 -b 32 -e float burst.wav synth 0.6 sine 82.5 vol 0.125 && sox -n -r 48000 -c 1 -b 32 -e float high.wav synth 3 sine 2000 vol 0.0625 && sox s1.wav burst.wav s2.wav high.wav s3.wav lfe.wav && sox -M {in} lfe.wav {out} remix 1 2 3 7 5 6
ModuleOrder blits clip.wav sox {in} {out} remix 1 2 5 6 3 4
SideSurroundsReadByTheMask blits clip.wav ffmpeg -v error -i {in} -af 'channelmap=channel_layout=5.1(side)' -c:a pcm_s24le {out}
UnknownNoise - clip.wav sox -n -r 48000 -c 2 {out} synth 3 whitenoise vol 0.5
Flac ebu-stereo-400 clip.flac sox {in} -b 24 {out}
SixMonoTracksOfAnMxf blits clip.mxf ffmpeg -v error -f lavfi -i color=black:s=64x36:d=14 -i {in} -filter_complex '[1:a]channelsplit=channel_layout=5.1[a][b][c][d][e][f]' -map 0:v -map '[a]' -map '[b]' -map '[c]' -map '[d]' -map '[e]' -map '[f]' -c:v mpeg2video -c:a pcm_s24le {out}
BlitsFoldedDown blits clip.wav sox {in} {out} remix 1v1,3v0.7071,5v0.7071 2v1,3v0.7071,6v0.7071
BlitsFoldedDownSidesSwapped blits clip.wav sox {in} {out} remix 2v1,3v0.7071,6v0.7071 1v1,3v0.7071,5v0.7071
EbuMultichannelFoldedDown ebu-multichannel clip.wav sox {in} {out} remix 1v1,3v0.7071,5v0.7071 2v1,3v0.7071,6v0.7071
VideoFileAudio blits clip.mov ffmpeg -v error -i {in} -c:a pcm_s24le {out}
ProgrammeAfterTheTone ebu-stereo-30 clip.wav sox -n -r 48000 -c 2 -b 32 -e float s.wav trim 0 2 && sox -n -r 48000 -c 2 -b 32 -e float p.wav synth 10 pinknoise vol 0.3 && sox {in} s.wav p.wav {out}
MidCycleStartThenProgramme ebu-stereo-30 clip.wav sox {in} t.wav trim 1.234 && sox -n -r 48000 -c 2 -b 32 -e float p.wav synth 60 pinknoise vol 0.3 && sox t.wav p.wav {out}
SlateSilenceBefore ebu-stereo-30 clip.wav sox -n -r 48000 -c 2 -b 24 s.wav trim 0 2 && sox s.wav {in} {out}
AfterALongSlate blits clip.wav sox -n -r 48000 -c 6 -b 24 s.wav trim 0 45 && sox -n -r 48000 -c 6 -b 24 p.wav synth 3 pinknoise vol 0.2 && sox s.wav p.wav s.wav {in} {out}
RightTwelveSamplesLate ebu-stereo-30 clip.wav sox {in} {out} delay 0 12s
RightFourteenSamplesLate ebu-stereo-30 clip.wav sox {in} {out} delay 0 14s
RightThirtySamplesLate ebu-stereo-30 clip.wav sox {in} {out} delay 0 30s
RightTwentyMillisecondsLate ebu-stereo-30 clip.wav sox {in} {out} delay 0 0.0203
RightSilentAfterThirtySeconds ebu-stereo-60 clip.wav sox {in} a.wav trim 0 30 && sox {in} b.wav trim 30 remix 1 0 && sox a.wav b.wav {out}
ToneThenLongSilence ebu-stereo-30 clip.wav sox -n -r 48000 -c 2 -b 24 s.wav trim 0 270 && sox {in} s.wav {out}
RightTurnsOverAfterThirtySeconds ebu-stereo-60 clip.wav sox {in} a.wav trim 0 30 && sox {in} b.wav trim 30 remix 1 2v-1 && sox a.wav b.wav {out}
BothChannelsDropOutForFiveSeconds ebu-stereo-60 clip.wav sox {in} a.wav trim 0 20 && sox {in} b.wav trim 25 && sox -n -r 48000 -c 2 -b 32 -e float s.wav trim 0 5 && sox a.wav s.wav b.wav {out}
SurroundsSwapAfterThirtySeconds blits-60 clip.wav sox {in} a.wav trim 0 30 && sox {in} b.wav trim 30 remix 1 2 3 4 6 5 && sox a.wav b.wav {out}
RsSilentForTheSecondHalf blits-60 clip.wav sox {in} a.wav trim 0 30 && sox {in} b.wav trim 30 remix 1 2 3 4 5 0 && sox a.wav b.wav {out}
DcOffsetUnderTheTone ebu-stereo-30 clip.wav sox {in} {out} dcshift 0.01
DirectCurrentOnly - clip.wav sox -n -r 48000 -c 1 {out} synth 10 sine 0 vol 0 dcshift 0.5
ToneAtItsOwnSampleRate - clip.wav sox -n -r 1000 -c 1 {out} synth 10 sine 1000 vol 0.5
SteadyToneAtMinus80 - clip.wav sox -n -r 48000 -c 2 {out} synth 10 sine 1000 gain -80
SteadyToneAtMinus20 - clip.wav sox -n -r 48000 -c 2 {out} synth 10 sine 1000 gain -20
SquareWave - clip.wav sox -n -r 48000 -c 2 {out} synth 10 square 1000 gain -18
TriangleWave - clip.wav sox -n -r 48000 -c 2 {out} synth 10 triangle 1000 gain -18
HumUnderTheTone - clip.wav sox -n -r 48000 -c 2 a.wav synth 10 sine 1000 gain -18 && sox -n -r 48000 -c 2 b.wav synth 10 sine 60 gain -24 && sox -m -v 1 a.wav -v 1 b.wav {out}
LevelFallsHalfway - clip.wav sox -n -r 48000 -c 2 a.wav synth 10 sine 1000 gain -18 && sox -n -r 48000 -c 2 b.wav synth 10 sine 1000 gain -30 && sox a.wav b.wav {out}
FrequencyMovesHalfway - clip.wav sox -n -r 48000 -c 2 a.wav synth 10 sine 1000 gain -18 && sox -n -r 48000 -c 2 b.wav synth 10 sine 1100 gain -18 && sox a.wav b.wav {out}
BlitsRightMuted blits clip.wav sox {in} {out} remix 1 0 3 4 5 6
BlitsRightCarriesCentre blits clip.wav sox {in} {out} remix 1 3 3 4 5 6
BlitsRightCarriesLeft blits clip.wav sox {in} {out} remix 1 1 3 4 5 6
BlitsThroughAac blits clip.m4a ffmpeg -v error -i {in} -c:a aac -b:a 256k {out}
DefaultLengthBlits blits-default clip.wav -
BlitsRightOneSampleLate blits clip.wav sox {in} {out} delay 0 1s
ClockFiveHundredthsOfAPerCentOff ebu-stereo-30 clip.wav sox {in} -t f32 - | sox -t f32 -r 48024 -c 2 - {out}
ClockATwoTenthsOfAPerCentOff ebu-stereo-30 clip.wav sox {in} -t f32 - | sox -t f32 -r 48096 -c 2 - {out}
BlitsClockATwoTenthsOfAPerCentOff blits clip.wav sox {in} -t f32 - | sox -t f32 -r 48096 -c 6 - {out}
EOF
}

# VerifyProgramTests' files that are no recording: each folder holds a
# render as clip.wav and makes bad.wav (or bad.aiff) from it.
unreadable() {
  local name make
  while read -r name make; do
    make_in "verify/unreadable/$name" "cp ../../renders/ebu-stereo-1000.wav clip.wav && $make"
  done <<'EOF'
Truncated head -c 100000 clip.wav > bad.wav
Rf64CutShort ffmpeg -v error -i clip.wav -rf64 always -c:a pcm_s24le r.wav && head -c 100000 r.wav > bad.wav
Rf64PromisingTooMuch ffmpeg -v error -i clip.wav -rf64 always -c:a pcm_s24le bad.wav && python3 -c "import struct; d = bytearray(open('bad.wav', 'rb').read()); i = d.find(b'ds64'); d[i + 16:i + 24] = struct.pack('<Q', 1 << 62); open('bad.wav', 'wb').write(d)"
AiffCutShort sox clip.wav -b 16 a.aiff && head -c 100000 a.aiff > bad.wav
AiffPromisingTooMany sox clip.wav -b 16 bad.aiff && python3 -c "import struct; d = bytearray(open('bad.aiff', 'rb').read()); i = d.find(b'COMM'); d[i + 10:i + 14] = struct.pack('>I', 0xFFFFFFFF); open('bad.wav', 'wb').write(d)"
MatroskaCutShort ffmpeg -v error -i clip.wav -c:a pcm_s24le m.mkv && head -c $(( $(stat -c %s m.mkv) / 2 )) m.mkv > bad.wav
MovCutShort ffmpeg -v error -i clip.wav -c:a pcm_s24le -movflags +faststart m.mov && head -c $(( $(stat -c %s m.mov) / 2 )) m.mov > bad.wav
Empty : > bad.wav
NotAudio printf 'P6 4 4 255 ' > bad.wav && head -c 48 /dev/zero >> bad.wav
NoSuchFile true
AFolder mkdir bad.wav
NoSamples sox -n -r 48000 -c 2 bad.wav trim 0 0
RateOutOfRange sox -n -r 500 -c 1 bad.wav synth 1 sine 100
APipe mkfifo bad.wav
TheZeroDevice ln -s /dev/zero bad.wav
EOF
}

# VerifyProgramTests' single tests: a 16-bit stereo WAV of 4 GB of silence,
# held sparsely, that verify is still reading when it is interrupted; the
# text's files; a name that is not UTF-8; renders of many lengths; timecodes.
verify_others() {
  make_in verify/long "python3 -c \"
import os, struct
data = 4000000000
with open('long.wav', 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + data) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, 2, 48000, 48000 * 4, 4, 16) + b'data' + struct.pack('<I', data))
os.truncate('long.wav', 44 + data)
\""
  make_in verify/misc "sox ../renders/ebu-stereo-1000.wav swapped.wav remix 2 1 && sox ../renders/ebu-stereo-1000.wav quieter.wav remix 1v0.5 2 && cp ../renders/blits.wav \"\$(printf 'bad\\377.wav')\""
  local sequence seconds
  for sequence in "ebu-stereo-1000:--identify 'EBU Stereo (1000 Hz)'" "ebu-stereo-400:--identify 'EBU Stereo (400 Hz)'" \
    "ebu-multichannel:--channels 5.1 --identify 'EBU Multichannel (5.1)'" "blits:--channels 5.1 --identify 'BLITS (5.1)'"; do
    for seconds in 5 6.1 8.5 12.3 13.4 20; do
      make_in verify/lengths "\"\$B\" render --frame-size 64x36 --waveform-size 64x16 ${sequence#*:} --duration $seconds ${sequence%%:*}-$seconds >/dev/null"
    done
  done
  make_in verify/timecode "\"\$B\" render --frame-size 64x36 --waveform-size 64x16 --identify 'EBU Stereo (1000 Hz)' --duration 9 --timecode 10:00:00:00 tc >/dev/null && sox tc/audio.wav a.wav trim 0 5 && sox tc/audio.wav b.wav trim 5 remix 1 0 && sox a.wav b.wav muted.wav && ffmpeg -v error -y -f lavfi -i color=black:s=64x36:d=9:r=25 -i muted.wav -timecode 01:00:00:00 -c:v mpeg2video -c:a pcm_s24le tc.mov && ffmpeg -v error -y -i ../renders/ebu-stereo-1000.wav -c:a pcm_s16le one.mov"
}

# VerifyPictureProgramTests: leaders by `leader`, one at a time, then what
# ffmpeg makes of them and from its own sources.
picture() {
  local leader="\"\$B\" leader --identify 'EBU Stereo (1000 Hz)' --black-seconds 1 --timecode 00:58:30:00 "
  local prores=" -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a copy "
  local to601="colorspace=ispace=bt709:iprimaries=bt709:itrc=bt709:irange=tv:space=bt470bg:primaries=bt709:trc=bt709:range=tv:format=yuv422p10"
  local delivery25="\"\$B\" leader --identify ebu-stereo-1000 --frame-size 320x180 --programme-start 10:00:00:00 --slate-field Title=Lights "
  local sections=" --sections bars:6,black:2,slate:5,black:1,countdown:8 "
  local make
  while read -r make; do
    make_in picture "$(sub "$make" LEADER "$leader" PRORES "$prores" TO601 "$to601" DELIVERY25 "$delivery25" SECTIONS "$sections") >/dev/null"
  done <<'EOF'
{LEADER}--bars-seconds 7 hd.mov && cp hd.mov prores-mov.mov
{LEADER}--frame-size 1280x720 --bars-seconds 7 --codec v210 v210-mov.mov
{LEADER}--frame-size 1280x720 --bars-seconds 7 --codec dnxhr-hqx dnxhr-mov.mov
{LEADER}--frame-size 1280x720 --bars-seconds 7 dnxhr-mxf.mxf
{LEADER}--frame-size 1280x720 --bars-seconds 7 --codec prores-hq prores-mxf.mxf
{LEADER}--frame-size 1280x720 --bars-seconds 7 ffv1-mkv.mkv
{LEADER}--frame-size 1280x720 --bars-seconds 7 --codec prores-hq prores-mkv.mkv
{LEADER}--bars-seconds 8 --frame-size 720x486 --rate 29.97 sd-2997.mov
{LEADER}--bars-seconds 7 --frame-size 720x576 sd-625.mov
{LEADER}--frame-size 1280x720 --bars-seconds 8 --rate 29.97 --non-drop --timecode 01:00:00:00 hd-2997-non-drop.mov
{LEADER}--bars-seconds 7 --frame-size 1280x720 --timecode 00:59:52:00 hour.mov
"$B" leader --identify ebu-stereo-1000 --sections bars:10,black:2,countdown:8 --frame-size 320x180 delivery.mov
"$B" leader --identify ebu-stereo-1000 --sections bars:10,black:12 --frame-size 320x180 black.mov
{DELIVERY25}{SECTIONS}ticking-slate.mov
{DELIVERY25}--sections bars:6,black:2,slate:130f,black:12f,countdown:8 short-black.mov
{DELIVERY25}{SECTIONS}p25.mov
"$B" leader --identify ebu-stereo-1000 --frame-size 320x180 --rate 29.97 --programme-start '10:00:00;00' --sections bars:60,black:2,slate:4,countdown:8 p2997.mov
ffmpeg -v error -i hd.mov -t 2 -vf {TO601},setparams=colorspace=bt709{PRORES}matrix.mov
ffmpeg -v error -i hd.mov -t 2 -vf {TO601},setparams=colorspace=bt470bg{PRORES}tags.mov
ffmpeg -v error -i hd.mov -t 2 -vf scale=in_range=tv:out_range=full,setparams=range=tv{PRORES}range.mov
ffmpeg -v error -i hd.mov -t 2 -vf shuffleplanes=0:2:1{PRORES}chroma-swap.mov
ffmpeg -v error -i hd.mov -t 2 -vf 'lutyuv=y=(val-64)*0.9+84'{PRORES}gain-offset.mov
ffmpeg -v error -i hd.mov -t 2 -vf 'lutyuv=y=max(val\,64)'{PRORES}sub-black.mov
ffmpeg -v error -i hd.mov -map 0:v -map 0:a -c copy -timecode 10:00:00:00 start-timecode.mov
ffmpeg -v error -f lavfi -i smptehdbars=size=1280x720:rate=25 -i hd.mov -map 0:v -map 1:a -t 8{PRORES}-timecode 01:00:00:00 ffmpeg-hd.mov
ffmpeg -v error -f lavfi -i smptebars=size=720x486:rate=30000/1001 -i sd-2997.mov -map 0:v -map 1:a -t 8{PRORES}-timecode '01:00:00;00' ffmpeg-sd.mov
ffmpeg -v error -y -i hd.mov -t 1 -c:v ffv1 -pix_fmt yuv422p -c:a copy eight.mkv
ffmpeg -v error -y -i hd.mov -vn -c:a pcm_s24le sound.wav
ffmpeg -v error -y -f lavfi -i color=black:size=1280x720:rate=25:duration=3 -f lavfi -i smptehdbars=size=1280x720:rate=25:duration=2 -f lavfi -i sine=duration=5 -filter_complex concat=n=2:v=1:a=0 -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le late-bars.mov
ffmpeg -v error -y -f lavfi -i "color=black:size=1280x720:rate=25:duration=4,drawbox=c=white:t=fill:enable='eq(n\,50)'" -f lavfi -i "aevalsrc='if(between(n\,96000\,97919)\,0.1*sin(2*PI*1000*n/48000)\,0)':s=48000:d=4" -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le sync.mov
ffmpeg -v error -y -i sync.mov -c:v copy -af anull -c:a pcm_s24le in-sync.mov
ffmpeg -v error -y -i sync.mov -c:v copy -af adelay=3840S:all=1 -c:a pcm_s24le late-2-frames.mov
ffmpeg -v error -y -i sync.mov -c:v copy -af atrim=start_sample=1920,asetpts=PTS-STARTPTS -c:a pcm_s24le early-1-frame.mov
ffmpeg -v error -y -i sync.mov -c:v copy -af adelay=1001S:all=1 -c:a pcm_s24le late-1001-samples.mov
ffmpeg -v error -y -i sync.mov -c:v copy -af adelay=400S:all=1 -c:a pcm_s24le late-within-tolerance.mov
ffmpeg -v error -y -i sync.mov -itsoffset 0.1 -i sync.mov -map 0:v -map 1:a -c copy audio-stream-later.mov
ffmpeg -v error -y -f lavfi -i smptehdbars=size=1280x720:rate=25:duration=2 -f lavfi -i color=black:size=1280x720:rate=25:duration=1 -f lavfi -i color=0x2040a0:size=1280x720:rate=25:duration=2 -f lavfi -i testsrc2=size=1280x720:rate=25:duration=2 -f lavfi -i sine=duration=7 -filter_complex '[0:v][1:v][2:v][3:v]concat=n=4:v=1:a=0[v]' -map '[v]' -map 4:a -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le -timecode 09:59:53:00 bars-black-slate-programme.mov
ffmpeg -v error -y -f lavfi -i smptehdbars=size=1280x720:rate=25:duration=2 -f lavfi -i testsrc2=size=1280x720:rate=25:duration=2 -f lavfi -i color=black:size=1280x720:rate=25:duration=1 -f lavfi -i testsrc=size=1280x720:rate=25:duration=2 -f lavfi -i "aevalsrc='if(between(n\,172800\,174719)\,0.1*sin(2*PI*1000*n/48000)\,0)':s=48000:d=7" -filter_complex "[0:v][1:v][2:v][3:v]concat=n=4:v=1:a=0,drawbox=c=white:t=fill:enable='eq(n\,90)'[v]" -map '[v]' -map 4:a -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le -timecode 09:59:53:00 bars-countdown-black-programme.mov
ffmpeg -v error -y -i ticking-slate.mov -vf "drawbox=x=0:y=0:w=iw:h=ih:c=0x4080c0:t=fill:enable='between(n,262,324)'"{PRORES}slate-cut.mov
ffmpeg -v error -i p25.mov -map 0:v -map 0:a -c copy -timecode 09:59:38:01 25-retimed.mov
ffmpeg -v error -i p25.mov -vf "select='not(between(n\,510\,511))',setpts=N/FRAME_RATE/TB" -af "aselect='not(between(t\,20.4\,20.479))',asetpts=N/SR/TB" -c:v prores_ks -profile:v 3 -pix_fmt yuv422p10le -c:a pcm_s24le 25-cut.mov
ffmpeg -v error -i p25.mov -map 0:v -map 0:a -c:v copy -af 'adelay=3840S|3840S' -c:a pcm_s24le 25-late-sound.mov
ffmpeg -v error -i p25.mov -map 0:v -map 0:a -c copy -write_tmcd 0 25-no-timecode.mov
ffmpeg -v error -i p2997.mov -map 0:v -map 0:a -c copy -timecode '09:58:46;02' 2997-retimed.mov
ffmpeg -v error -i p25.mov -vn -c:a copy p25.wav
EOF
}

# VerifyLineupLengthProgramTests: short line-ups, most followed by black
# and silence, named MAKER-SEQUENCE-SECONDS; then the same line-ups after
# leading silences of many lengths, and the leader's sound delayed.
lineup_lengths() {
  local glits="sox -n -r 48000 -b 24 -c 2 b.wav synth 0.25 sine 1000 gain -18 && sox b.wav a.wav remix 0 2 && sox b.wav c.wav remix 1 0 && sox -n -r 48000 -b 24 -c 2 d.wav synth 2.75 sine 1000 gain -18 && sox a.wav b.wav c.wav b.wav c.wav d.wav a.wav b.wav c.wav b.wav c.wav d.wav a.wav b.wav c.wav b.wav c.wav d.wav long-glits.wav && rm a.wav b.wav c.wav d.wav"
  local render="\"\$B\" render --frame-size 64x36 --waveform-size 64x16 "
  local sequence seconds
  for sequence in ebu-stereo-1000 ebu-stereo-400; do
    make_in lengths "$render--identify $sequence --duration 20 r >/dev/null && mv r/audio.wav long-$sequence.wav && rm -r r"
  done
  make_in lengths "$glits"
  for sequence in ebu-stereo-1000 ebu-stereo-400; do
    for seconds in 4 5 6 7 8; do
      make_in lengths "\"\$B\" leader --identify $sequence --rate 25 --frame-size 64x36 --codec v210 --bars-seconds $seconds --black-seconds 3 leader25-$sequence-$seconds.mov >/dev/null"
      make_in lengths "\"\$B\" leader --identify $sequence --rate 29.97 --frame-size 64x36 --codec v210 --bars-seconds $seconds --black-seconds 3 leader2997-$sequence-$seconds.mov >/dev/null"
    done
  done
  for seconds in ebu-stereo-1000:4 ebu-stereo-1000:5 ebu-stereo-1000:6 ebu-stereo-1000:6.006 ebu-stereo-1000:7 ebu-stereo-400:5 ebu-stereo-400:6.006; do
    make_in lengths "$render--identify ${seconds%%:*} --duration ${seconds#*:} r >/dev/null && sox r/audio.wav render-${seconds%%:*}-${seconds#*:}.wav pad 0 3 && rm -r r"
  done
  for seconds in ebu-stereo-1000:2.5 ebu-stereo-1000:3 ebu-stereo-1000:3.4 ebu-stereo-1000:4 ebu-stereo-1000:5 ebu-stereo-1000:5.5 ebu-stereo-1000:6 \
    ebu-stereo-1000:6.006 ebu-stereo-1000:6.1 ebu-stereo-1000:7 ebu-stereo-1000:8 ebu-stereo-400:2.5 ebu-stereo-400:3 ebu-stereo-400:5 ebu-stereo-400:6 \
    glits:0.4 glits:0.6 glits:5; do
    make_in lengths "sox long-${seconds%%:*}.wav trim-${seconds%%:*}-${seconds#*:}.wav trim 0 ${seconds#*:} pad 0 3"
  done
  for seconds in 3 5 6; do
    make_in lengths "sox long-ebu-stereo-1000.wav bare-ebu-stereo-1000-$seconds.wav trim 0 $seconds"
  done

  local name options lead
  while read -r name options; do
    make_in leads "$render$options --duration 30 r >/dev/null && mv r/audio.wav long-$name.wav && rm -r r"
  done <<'EOF'
ebu-stereo-1000 --identify ebu-stereo-1000
ebu-stereo-400 --identify ebu-stereo-400
ebu-multichannel --identify ebu-multichannel --channels 5.1
blits --identify blits --channels 5.1
steady-tone --level -18.06
EOF
  for name in ebu-multichannel blits; do
    make_in leads "sox -V1 long-$name.wav long-$name-downmix.wav remix 1v1,3v0.70710678,5v0.70710678 2v1,3v0.70710678,6v0.70710678"
  done
  make_in leads "${glits//long-glits.wav/g.wav} && sox g.wav long-glits.wav trim 0 4 repeat 7 && rm g.wav"
  for sequence in ebu-stereo-1000:6 ebu-stereo-400:6 ebu-multichannel:8.5 blits:6 glits:6 blits-downmix:6 ebu-multichannel-downmix:6 steady-tone:6; do
    name="${sequence%%:*}"
    for lead in none:0 20ms:960 25ms:1237 80ms:3840 1_3s:62400 2_5s:120000; do
      make_in leads "sox long-$name.wav short-$name-${lead%%:*}.wav trim 0 ${sequence#*:} pad ${lead#*:}s 3 && sox long-$name.wav long-$name-${lead%%:*}.wav pad ${lead#*:}s 0"
    done
  done

  make_in leader-leads "\"\$B\" leader --identify ebu-stereo-1000 --frame-size 64x36 --programme-start 10:00:00:00 --slate-field Title=Lights --sections bars:6,black:2,slate:5,black:1,countdown:8 leader.mov >/dev/null"
  local trim
  for lead in none:0 20ms:960 25ms:1237 80ms:3840 1_3s:62400 2_5s:120000 none:0:6.5 80ms:3840:6.5 80ms:3840:6.58; do
    name="${lead%%:*}"
    lead="${lead#*:}"
    trim=""
    case "$lead" in *:*) trim=",atrim=end=${lead#*:}" name="$name-cut${lead#*:}" lead="${lead%%:*}" ;; esac
    make_in leader-leads "ffmpeg -nostdin -loglevel error -y -i leader.mov -map 0:a -af 'adelay=${lead}S|${lead}S$trim' -c:a pcm_s24le $name.wav"
  done
}

# LeaderProgramTests and LeaderDeliveryTests: 5.1 BLITS leaders in every
# container, the broadcast MXF ones interlaced at 1920x1080, and the mono
# tracks of one merged back into a WAV by ffmpeg.
leaders() {
  local blits="--channels 5.1 --identify 'BLITS (5.1)'"
  local extension codec
  for extension in mov mxf mkv; do
    make_in leaders "\"\$B\" leader $blits --frame-size 16x16 --codec prores-hq blits.$extension >/dev/null"
  done
  for codec in avc-intra-100 xdcam-hd422; do
    make_in leaders "\"\$B\" leader --codec $codec --scan interlaced $blits --bars-seconds 15 --black-seconds 0 $codec.mxf >/dev/null"
  done
  make_in leaders "\"\$B\" leader --audio-tracks mono $blits --frame-size 16x16 --codec prores-hq --bars-seconds 15 --black-seconds 0 mono.mxf >/dev/null && ffmpeg -v error -i mono.mxf -filter_complex '[0:a:0][0:a:1][0:a:2][0:a:3][0:a:4][0:a:5]amerge=inputs=6' -c:a pcm_s24le merged.wav"
}

# ---------------------------------------------------------------------------
# The cases, one a line: a name; the folder of the recordings it runs in; how
# it runs (run: as it is; signal-SIG: SIG sent a second in; closed-pipe: its
# stdout's reader gone before it starts; full: its stdout on /dev/full); the
# exit status the tests expect of it ("-": not told); verify's arguments but
# --json, which the JSON runs put first. printf's \NNN stands for a byte
# (\040 a space).
cases='
# VerifyProgramTests: the recordings of its table.
CleanEbuStereo1000 verify/CleanEbuStereo1000 run 0 clip.wav
CleanEbuStereo400 verify/CleanEbuStereo400 run 0 clip.wav
CleanEbuMultichannel verify/CleanEbuMultichannel run 0 clip.wav
CleanBlits verify/CleanBlits run 0 clip.wav
SteadyTone verify/SteadyTone run 0 --nominal-level -12.04 clip.wav
SurroundsSwapped verify/SurroundsSwapped run 3 clip.wav
CentreAndLfeSwapped verify/CentreAndLfeSwapped run 3 clip.wav
RightInverted verify/RightInverted run 3 clip.wav
WholeFileInverted verify/WholeFileInverted run 3 clip.wav
SurroundLeftMissing verify/SurroundLeftMissing run 3 clip.wav
LeftDuplicated verify/LeftDuplicated run 3 clip.wav
LeftThreeDbLow verify/LeftThreeDbLow run 3 clip.wav
RightDelayedFiveSamples verify/RightDelayedFiveSamples run 3 clip.wav
RightDelayedByFfmpeg verify/RightDelayedByFfmpeg run 0 clip.wav
ResampledTo44100 verify/ResampledTo44100 run 0 clip.wav
SwappedAndResampledByFfmpeg verify/SwappedAndResampledByFfmpeg run 3 clip.wav
StartsMidCycle verify/StartsMidCycle run 0 clip.wav
ShorterThanACycle verify/ShorterThanACycle run 0 clip.wav
NoisyAndQuieter verify/NoisyAndQuieter run 0 --level-tolerance 7 clip.wav
Glits verify/Glits run 0 clip.wav
Blits825 verify/Blits825 run 0 clip.wav
ModuleOrderWithItsLayout verify/ModuleOrder run 0 --layout L,R,Ls,Rs,C,LFE clip.wav
ModuleOrderReadByTheMask verify/ModuleOrder run 3 clip.wav
SideSurroundsReadByTheMask verify/SideSurroundsReadByTheMask run 0 clip.wav
UnknownNoise verify/UnknownNoise run 3 clip.wav
Flac verify/Flac run 0 clip.flac
SixMonoTracksOfAnMxf verify/SixMonoTracksOfAnMxf run 0 clip.mxf
TracksPickedInAnotherOrder verify/SixMonoTracksOfAnMxf run 3 --track 1,2,3,4,6,5 clip.mxf
BlitsFoldedDown verify/BlitsFoldedDown run 0 clip.wav
BlitsFoldedDownSidesSwapped verify/BlitsFoldedDownSidesSwapped run 3 clip.wav
EbuMultichannelFoldedDown verify/EbuMultichannelFoldedDown run 0 clip.wav
VideoFileAudio verify/VideoFileAudio run 0 clip.mov
ProgrammeAfterTheTone verify/ProgrammeAfterTheTone run 0 clip.wav
MidCycleStartThenProgramme verify/MidCycleStartThenProgramme run 0 clip.wav
SlateSilenceBefore verify/SlateSilenceBefore run 0 clip.wav
AfterALongSlate verify/AfterALongSlate run 0 clip.wav
RightTwelveSamplesLate verify/RightTwelveSamplesLate run 3 clip.wav
RightFourteenSamplesLate verify/RightFourteenSamplesLate run 3 clip.wav
RightThirtySamplesLate verify/RightThirtySamplesLate run 3 clip.wav
RightTwentyMillisecondsLate verify/RightTwentyMillisecondsLate run 3 clip.wav
RightSilentAfterThirtySeconds verify/RightSilentAfterThirtySeconds run 3 clip.wav
ToneThenLongSilence verify/ToneThenLongSilence run 0 clip.wav
RightTurnsOverAfterThirtySeconds verify/RightTurnsOverAfterThirtySeconds run 3 clip.wav
BothChannelsDropOutForFiveSeconds verify/BothChannelsDropOutForFiveSeconds run 3 clip.wav
SurroundsSwapAfterThirtySeconds verify/SurroundsSwapAfterThirtySeconds run 3 clip.wav
RsSilentForTheSecondHalf verify/RsSilentForTheSecondHalf run 3 clip.wav
DcOffsetUnderTheTone verify/DcOffsetUnderTheTone run 3 clip.wav
DirectCurrentOnly verify/DirectCurrentOnly run 3 clip.wav
ToneAtItsOwnSampleRate verify/ToneAtItsOwnSampleRate run 3 clip.wav
SteadyToneAtMinus80 verify/SteadyToneAtMinus80 run 3 clip.wav
SteadyToneAtMinus20 verify/SteadyToneAtMinus20 run 3 clip.wav
SquareWave verify/SquareWave run 3 clip.wav
TriangleWave verify/TriangleWave run 3 clip.wav
HumUnderTheTone verify/HumUnderTheTone run 3 clip.wav
LevelFallsHalfway verify/LevelFallsHalfway run 3 clip.wav
FrequencyMovesHalfway verify/FrequencyMovesHalfway run 3 clip.wav
BlitsRightMuted verify/BlitsRightMuted run 3 clip.wav
BlitsRightCarriesCentre verify/BlitsRightCarriesCentre run 3 clip.wav
BlitsRightCarriesLeft verify/BlitsRightCarriesLeft run 3 clip.wav
BlitsThroughAac verify/BlitsThroughAac run 0 clip.m4a
DefaultLengthBlits verify/DefaultLengthBlits run 0 clip.wav
BlitsRightOneSampleLate verify/BlitsRightOneSampleLate run 3 clip.wav
ClockFiveHundredthsOfAPerCentOff verify/ClockFiveHundredthsOfAPerCentOff run 3 clip.wav
ClockATwoTenthsOfAPerCentOff verify/ClockATwoTenthsOfAPerCentOff run 3 clip.wav
BlitsClockATwoTenthsOfAPerCentOff verify/BlitsClockATwoTenthsOfAPerCentOff run 3 clip.wav
# VerifyProgramTests: files that are no recording, interruptions, the report unwritten.
Truncated verify/unreadable/Truncated run 1 bad.wav
Rf64CutShort verify/unreadable/Rf64CutShort run 1 bad.wav
Rf64PromisingTooMuch verify/unreadable/Rf64PromisingTooMuch run 1 bad.wav
AiffCutShort verify/unreadable/AiffCutShort run 1 bad.wav
AiffPromisingTooMany verify/unreadable/AiffPromisingTooMany run 1 bad.wav
MatroskaCutShort verify/unreadable/MatroskaCutShort run 1 bad.wav
MovCutShort verify/unreadable/MovCutShort run 1 bad.wav
Empty verify/unreadable/Empty run 1 bad.wav
NotAudio verify/unreadable/NotAudio run 1 bad.wav
NoSuchFile verify/unreadable/NoSuchFile run 1 bad.wav
AFolder verify/unreadable/AFolder run 1 bad.wav
NoSamples verify/unreadable/NoSamples run 1 bad.wav
RateOutOfRange verify/unreadable/RateOutOfRange run 1 bad.wav
APipe verify/unreadable/APipe run 1 bad.wav
TheZeroDevice verify/unreadable/TheZeroDevice run 1 bad.wav
InterruptedINT verify/long signal-INT 130 long.wav
InterruptedTERM verify/long signal-TERM 143 long.wav
InterruptedHUP verify/long signal-HUP 129 long.wav
InterruptedPIPE verify/long signal-PIPE 141 long.wav
AReportWhoseReaderHasGone verify/renders closed-pipe 141 blits.wav
AReportThatCannotBeWritten verify/renders full 1 blits.wav
# VerifyProgramTests: bad command lines.
NoFile verify/renders run 2
TwoFiles verify/renders run 2 ebu-stereo-1000.wav steady.wav
ExpectNotASequence verify/renders run 2 --expect blitz ebu-stereo-1000.wav
LayoutNotASpeaker verify/renders run 2 --layout L,R,X ebu-stereo-1000.wav
LayoutTooManyChannels verify/renders run 2 --layout L,R,C ebu-stereo-1000.wav
LevelToleranceNegative verify/renders run 2 --level-tolerance -1 ebu-stereo-1000.wav
NominalLevelAboveFullScale verify/renders run 2 --nominal-level 3 ebu-stereo-1000.wav
TrackNotANumber verify/renders run 2 --track 1,x ebu-stereo-1000.wav
JsonMisspelt verify/renders run 2 --jsn ebu-stereo-1000.wav
# VerifyProgramTests: its single tests.
EveryMember verify/renders run 0 blits.wav
TextSwapped verify/misc run 3 swapped.wav
TextTableQuieter verify/misc run 3 quieter.wav
NominalLevel verify/renders run 3 --nominal-level -20 ebu-stereo-1000.wav
NominalLevelRelaxed verify/renders run 0 --nominal-level -20 --level-tolerance 2 ebu-stereo-1000.wav
NameNotUtf8 verify/misc run - bad\377.wav
Length-ebu-stereo-1000-5 verify/lengths run 0 ebu-stereo-1000-5/audio.wav
Length-ebu-stereo-1000-6.1 verify/lengths run 0 ebu-stereo-1000-6.1/audio.wav
Length-ebu-stereo-1000-8.5 verify/lengths run 0 ebu-stereo-1000-8.5/audio.wav
Length-ebu-stereo-1000-12.3 verify/lengths run 0 ebu-stereo-1000-12.3/audio.wav
Length-ebu-stereo-1000-13.4 verify/lengths run 0 ebu-stereo-1000-13.4/audio.wav
Length-ebu-stereo-1000-20 verify/lengths run 0 ebu-stereo-1000-20/audio.wav
Length-ebu-stereo-400-5 verify/lengths run 0 ebu-stereo-400-5/audio.wav
Length-ebu-stereo-400-6.1 verify/lengths run 0 ebu-stereo-400-6.1/audio.wav
Length-ebu-stereo-400-8.5 verify/lengths run 0 ebu-stereo-400-8.5/audio.wav
Length-ebu-stereo-400-12.3 verify/lengths run 0 ebu-stereo-400-12.3/audio.wav
Length-ebu-stereo-400-13.4 verify/lengths run 0 ebu-stereo-400-13.4/audio.wav
Length-ebu-stereo-400-20 verify/lengths run 0 ebu-stereo-400-20/audio.wav
Length-ebu-multichannel-5 verify/lengths run 3 ebu-multichannel-5/audio.wav
Length-ebu-multichannel-6.1 verify/lengths run 3 ebu-multichannel-6.1/audio.wav
Length-ebu-multichannel-8.5 verify/lengths run 0 ebu-multichannel-8.5/audio.wav
Length-ebu-multichannel-12.3 verify/lengths run 0 ebu-multichannel-12.3/audio.wav
Length-ebu-multichannel-13.4 verify/lengths run 0 ebu-multichannel-13.4/audio.wav
Length-ebu-multichannel-20 verify/lengths run 0 ebu-multichannel-20/audio.wav
Length-blits-5 verify/lengths run 0 blits-5/audio.wav
Length-blits-6.1 verify/lengths run 0 blits-6.1/audio.wav
Length-blits-8.5 verify/lengths run 0 blits-8.5/audio.wav
Length-blits-12.3 verify/lengths run 0 blits-12.3/audio.wav
Length-blits-13.4 verify/lengths run 0 blits-13.4/audio.wav
Length-blits-20 verify/lengths run 0 blits-20/audio.wav
TimecodeOfABroadcastWav verify/timecode run 0 tc/audio.wav
TimecodeOfAMov verify/timecode run 3 tc.mov
NoAudioStreamThree verify/timecode run 1 --track 3 one.mov
ExpectedSequenceNotThere verify/renders run 3 --expect blits ebu-stereo-1000.wav
# VerifyPictureProgramTests: leaders, clean and altered, and made by ffmpeg.
prores-mov picture run 0 prores-mov.mov
v210-mov picture run 0 v210-mov.mov
dnxhr-mov picture run 0 dnxhr-mov.mov
dnxhr-mxf picture run 0 dnxhr-mxf.mxf
prores-mxf picture run 0 prores-mxf.mxf
ffv1-mkv picture run 0 ffv1-mkv.mkv
prores-mkv picture run 0 prores-mkv.mkv
sd-2997 picture run 0 sd-2997.mov
sd-625 picture run 0 sd-625.mov
hd-2997-non-drop picture run 0 hd-2997-non-drop.mov
matrix picture run 3 matrix.mov
tags picture run 3 tags.mov
range picture run 3 range.mov
chroma-swap picture run 3 chroma-swap.mov
gain-offset picture run 3 gain-offset.mov
sub-black picture run 3 sub-black.mov
start-timecode picture run 0 start-timecode.mov
ffmpeg-hd picture run 0 ffmpeg-hd.mov
ffmpeg-sd picture run 3 ffmpeg-sd.mov
# VerifyPictureProgramTests: tolerances, frames decoded, sync.
PictureTolerance20 picture run 0 --picture-tolerance 20 sub-black.mov
EightBit picture run - eight.mkv
PictureTolerance101 picture run 2 --picture-tolerance 101 hd.mov
LateBars picture run - late-bars.mov
in-sync picture run - in-sync.mov
late-2-frames picture run - late-2-frames.mov
early-1-frame picture run - early-1-frame.mov
late-1001-samples picture run - late-1001-samples.mov
late-within-tolerance picture run - late-within-tolerance.mov
audio-stream-later picture run - audio-stream-later.mov
SyncTolerance5 picture run - --sync-tolerance 5 late-within-tolerance.mov
SyncTolerance1001 picture run 2 --sync-tolerance 1001 sync.mov
# VerifyPictureProgramTests: sections and the programme start.
bars-black-slate-programme picture run - bars-black-slate-programme.mov
bars-countdown-black-programme picture run - bars-countdown-black-programme.mov
TheHour picture run - hour.mov
OurDeliveryLeader picture run 0 delivery.mov
LongBlackAfterTheLineup picture run 0 black.mov
ticking-slate picture run - ticking-slate.mov
slate-cut picture run - slate-cut.mov
short-black picture run - short-black.mov
Programme25 picture run 0 p25.mov
Programme25At picture run 0 --programme-start 10:00:00:00 p25.mov
Programme25Before picture run 3 --programme-start 10:00:00:01 p25.mov
Programme25After picture run 3 --programme-start 09:59:59:24 p25.mov
Programme25DropFrame picture run 3 --programme-start 10:00:00;00 p25.mov
Programme25Retimed picture run 3 --programme-start 10:00:00:00 25-retimed.mov
Programme25Cut picture run 3 --programme-start 10:00:00:00 25-cut.mov
Programme25LateSound picture run 3 --programme-start 10:00:00:00 25-late-sound.mov
Programme25Tight picture run 3 --sync-tolerance 0.01 p25.mov
Programme25NoTimecode picture run 3 --programme-start 10:00:00:00 25-no-timecode.mov
Programme2997 picture run 0 --programme-start 10:00:00;00 p2997.mov
Programme2997Retimed picture run 3 --programme-start 10:00:00;00 2997-retimed.mov
ProgrammeStartWithoutFrames picture run 2 --programme-start 10:00:00 p25.mov
ProgrammeStartFrame60 picture run 2 --programme-start 10:00:00:60 p25.mov
ProgrammeStartOfSound picture run 2 --programme-start 10:00:00:00 p25.wav
AnAudioFile picture run 0 sound.wav
# VerifyLineupLengthProgramTests: short line-ups.
leader25-ebu-stereo-1000-4 lengths run 0 leader25-ebu-stereo-1000-4.mov
leader25-ebu-stereo-1000-5 lengths run 0 leader25-ebu-stereo-1000-5.mov
leader25-ebu-stereo-1000-6 lengths run 0 leader25-ebu-stereo-1000-6.mov
leader25-ebu-stereo-1000-7 lengths run 0 leader25-ebu-stereo-1000-7.mov
leader25-ebu-stereo-1000-8 lengths run 0 leader25-ebu-stereo-1000-8.mov
leader25-ebu-stereo-400-4 lengths run 0 leader25-ebu-stereo-400-4.mov
leader25-ebu-stereo-400-5 lengths run 0 leader25-ebu-stereo-400-5.mov
leader25-ebu-stereo-400-6 lengths run 0 leader25-ebu-stereo-400-6.mov
leader25-ebu-stereo-400-7 lengths run 0 leader25-ebu-stereo-400-7.mov
leader25-ebu-stereo-400-8 lengths run 0 leader25-ebu-stereo-400-8.mov
leader2997-ebu-stereo-1000-4 lengths run 0 leader2997-ebu-stereo-1000-4.mov
leader2997-ebu-stereo-1000-5 lengths run 0 leader2997-ebu-stereo-1000-5.mov
leader2997-ebu-stereo-1000-6 lengths run 0 leader2997-ebu-stereo-1000-6.mov
leader2997-ebu-stereo-1000-7 lengths run 0 leader2997-ebu-stereo-1000-7.mov
leader2997-ebu-stereo-1000-8 lengths run 0 leader2997-ebu-stereo-1000-8.mov
leader2997-ebu-stereo-400-4 lengths run 0 leader2997-ebu-stereo-400-4.mov
leader2997-ebu-stereo-400-5 lengths run 0 leader2997-ebu-stereo-400-5.mov
leader2997-ebu-stereo-400-6 lengths run 0 leader2997-ebu-stereo-400-6.mov
leader2997-ebu-stereo-400-7 lengths run 0 leader2997-ebu-stereo-400-7.mov
leader2997-ebu-stereo-400-8 lengths run 0 leader2997-ebu-stereo-400-8.mov
render-ebu-stereo-1000-4 lengths run 0 render-ebu-stereo-1000-4.wav
render-ebu-stereo-1000-5 lengths run 0 render-ebu-stereo-1000-5.wav
render-ebu-stereo-1000-6 lengths run 0 render-ebu-stereo-1000-6.wav
render-ebu-stereo-1000-6.006 lengths run 0 render-ebu-stereo-1000-6.006.wav
render-ebu-stereo-1000-7 lengths run 0 render-ebu-stereo-1000-7.wav
render-ebu-stereo-400-5 lengths run 0 render-ebu-stereo-400-5.wav
render-ebu-stereo-400-6.006 lengths run 0 render-ebu-stereo-400-6.006.wav
trim-ebu-stereo-1000-2.5 lengths run 0 trim-ebu-stereo-1000-2.5.wav
trim-ebu-stereo-1000-3 lengths run 3 trim-ebu-stereo-1000-3.wav
trim-ebu-stereo-1000-3.4 lengths run 0 trim-ebu-stereo-1000-3.4.wav
trim-ebu-stereo-1000-4 lengths run 0 trim-ebu-stereo-1000-4.wav
trim-ebu-stereo-1000-5 lengths run 0 trim-ebu-stereo-1000-5.wav
trim-ebu-stereo-1000-5.5 lengths run 0 trim-ebu-stereo-1000-5.5.wav
trim-ebu-stereo-1000-6 lengths run 0 trim-ebu-stereo-1000-6.wav
trim-ebu-stereo-1000-6.006 lengths run 0 trim-ebu-stereo-1000-6.006.wav
trim-ebu-stereo-1000-6.1 lengths run 0 trim-ebu-stereo-1000-6.1.wav
trim-ebu-stereo-1000-7 lengths run 0 trim-ebu-stereo-1000-7.wav
trim-ebu-stereo-1000-8 lengths run 0 trim-ebu-stereo-1000-8.wav
trim-ebu-stereo-400-2.5 lengths run 0 trim-ebu-stereo-400-2.5.wav
trim-ebu-stereo-400-3 lengths run 0 trim-ebu-stereo-400-3.wav
trim-ebu-stereo-400-5 lengths run 0 trim-ebu-stereo-400-5.wav
trim-ebu-stereo-400-6 lengths run 0 trim-ebu-stereo-400-6.wav
bare-ebu-stereo-1000-3 lengths run 3 bare-ebu-stereo-1000-3.wav
bare-ebu-stereo-1000-5 lengths run 0 bare-ebu-stereo-1000-5.wav
bare-ebu-stereo-1000-6 lengths run 0 bare-ebu-stereo-1000-6.wav
trim-glits-0.4 lengths run 3 trim-glits-0.4.wav
trim-glits-0.6 lengths run 0 trim-glits-0.6.wav
trim-glits-5 lengths run 0 trim-glits-5.wav
# VerifyLineupLengthProgramTests: leading silences, short line-ups and 30 s ones.
short-ebu-stereo-1000-none leads run 0 short-ebu-stereo-1000-none.wav
short-ebu-stereo-1000-20ms leads run 0 short-ebu-stereo-1000-20ms.wav
short-ebu-stereo-1000-25ms leads run 0 short-ebu-stereo-1000-25ms.wav
short-ebu-stereo-1000-80ms leads run 0 short-ebu-stereo-1000-80ms.wav
short-ebu-stereo-1000-1_3s leads run 0 short-ebu-stereo-1000-1_3s.wav
short-ebu-stereo-1000-2_5s leads run 0 short-ebu-stereo-1000-2_5s.wav
short-ebu-stereo-400-none leads run 0 short-ebu-stereo-400-none.wav
short-ebu-stereo-400-20ms leads run 0 short-ebu-stereo-400-20ms.wav
short-ebu-stereo-400-25ms leads run 0 short-ebu-stereo-400-25ms.wav
short-ebu-stereo-400-80ms leads run 0 short-ebu-stereo-400-80ms.wav
short-ebu-stereo-400-1_3s leads run 0 short-ebu-stereo-400-1_3s.wav
short-ebu-stereo-400-2_5s leads run 0 short-ebu-stereo-400-2_5s.wav
short-ebu-multichannel-none leads run 0 short-ebu-multichannel-none.wav
short-ebu-multichannel-20ms leads run 0 short-ebu-multichannel-20ms.wav
short-ebu-multichannel-25ms leads run 0 short-ebu-multichannel-25ms.wav
short-ebu-multichannel-80ms leads run 0 short-ebu-multichannel-80ms.wav
short-ebu-multichannel-1_3s leads run 0 short-ebu-multichannel-1_3s.wav
short-ebu-multichannel-2_5s leads run 0 short-ebu-multichannel-2_5s.wav
short-blits-none leads run 0 short-blits-none.wav
short-blits-20ms leads run 0 short-blits-20ms.wav
short-blits-25ms leads run 0 short-blits-25ms.wav
short-blits-80ms leads run 0 short-blits-80ms.wav
short-blits-1_3s leads run 0 short-blits-1_3s.wav
short-blits-2_5s leads run 0 short-blits-2_5s.wav
short-glits-none leads run 0 short-glits-none.wav
short-glits-20ms leads run 0 short-glits-20ms.wav
short-glits-25ms leads run 0 short-glits-25ms.wav
short-glits-80ms leads run 0 short-glits-80ms.wav
short-glits-1_3s leads run 0 short-glits-1_3s.wav
short-glits-2_5s leads run 0 short-glits-2_5s.wav
short-blits-downmix-none leads run 0 short-blits-downmix-none.wav
short-blits-downmix-20ms leads run 0 short-blits-downmix-20ms.wav
short-blits-downmix-25ms leads run 0 short-blits-downmix-25ms.wav
short-blits-downmix-80ms leads run 0 short-blits-downmix-80ms.wav
short-blits-downmix-1_3s leads run 0 short-blits-downmix-1_3s.wav
short-blits-downmix-2_5s leads run 0 short-blits-downmix-2_5s.wav
short-ebu-multichannel-downmix-none leads run 0 short-ebu-multichannel-downmix-none.wav
short-ebu-multichannel-downmix-20ms leads run 0 short-ebu-multichannel-downmix-20ms.wav
short-ebu-multichannel-downmix-25ms leads run 0 short-ebu-multichannel-downmix-25ms.wav
short-ebu-multichannel-downmix-80ms leads run 0 short-ebu-multichannel-downmix-80ms.wav
short-ebu-multichannel-downmix-1_3s leads run 0 short-ebu-multichannel-downmix-1_3s.wav
short-ebu-multichannel-downmix-2_5s leads run 0 short-ebu-multichannel-downmix-2_5s.wav
short-steady-tone-none leads run 0 short-steady-tone-none.wav
short-steady-tone-20ms leads run 0 short-steady-tone-20ms.wav
short-steady-tone-25ms leads run 0 short-steady-tone-25ms.wav
short-steady-tone-80ms leads run 0 short-steady-tone-80ms.wav
short-steady-tone-1_3s leads run 0 short-steady-tone-1_3s.wav
short-steady-tone-2_5s leads run 0 short-steady-tone-2_5s.wav
long-ebu-stereo-1000-none leads run 0 long-ebu-stereo-1000-none.wav
long-ebu-stereo-1000-20ms leads run 0 long-ebu-stereo-1000-20ms.wav
long-ebu-stereo-1000-25ms leads run 0 long-ebu-stereo-1000-25ms.wav
long-ebu-stereo-1000-80ms leads run 0 long-ebu-stereo-1000-80ms.wav
long-ebu-stereo-1000-1_3s leads run 0 long-ebu-stereo-1000-1_3s.wav
long-ebu-stereo-1000-2_5s leads run 0 long-ebu-stereo-1000-2_5s.wav
long-ebu-stereo-400-none leads run 0 long-ebu-stereo-400-none.wav
long-ebu-stereo-400-20ms leads run 0 long-ebu-stereo-400-20ms.wav
long-ebu-stereo-400-25ms leads run 0 long-ebu-stereo-400-25ms.wav
long-ebu-stereo-400-80ms leads run 0 long-ebu-stereo-400-80ms.wav
long-ebu-stereo-400-1_3s leads run 0 long-ebu-stereo-400-1_3s.wav
long-ebu-stereo-400-2_5s leads run 0 long-ebu-stereo-400-2_5s.wav
long-ebu-multichannel-none leads run 0 long-ebu-multichannel-none.wav
long-ebu-multichannel-20ms leads run 0 long-ebu-multichannel-20ms.wav
long-ebu-multichannel-25ms leads run 0 long-ebu-multichannel-25ms.wav
long-ebu-multichannel-80ms leads run 0 long-ebu-multichannel-80ms.wav
long-ebu-multichannel-1_3s leads run 0 long-ebu-multichannel-1_3s.wav
long-ebu-multichannel-2_5s leads run 0 long-ebu-multichannel-2_5s.wav
long-blits-none leads run 0 long-blits-none.wav
long-blits-20ms leads run 0 long-blits-20ms.wav
long-blits-25ms leads run 0 long-blits-25ms.wav
long-blits-80ms leads run 0 long-blits-80ms.wav
long-blits-1_3s leads run 0 long-blits-1_3s.wav
long-blits-2_5s leads run 0 long-blits-2_5s.wav
long-glits-none leads run 0 long-glits-none.wav
long-glits-20ms leads run 0 long-glits-20ms.wav
long-glits-25ms leads run 0 long-glits-25ms.wav
long-glits-80ms leads run 0 long-glits-80ms.wav
long-glits-1_3s leads run 0 long-glits-1_3s.wav
long-glits-2_5s leads run 0 long-glits-2_5s.wav
long-blits-downmix-none leads run 0 long-blits-downmix-none.wav
long-blits-downmix-20ms leads run 0 long-blits-downmix-20ms.wav
long-blits-downmix-25ms leads run 0 long-blits-downmix-25ms.wav
long-blits-downmix-80ms leads run 0 long-blits-downmix-80ms.wav
long-blits-downmix-1_3s leads run 0 long-blits-downmix-1_3s.wav
long-blits-downmix-2_5s leads run 0 long-blits-downmix-2_5s.wav
long-ebu-multichannel-downmix-none leads run 0 long-ebu-multichannel-downmix-none.wav
long-ebu-multichannel-downmix-20ms leads run 0 long-ebu-multichannel-downmix-20ms.wav
long-ebu-multichannel-downmix-25ms leads run 0 long-ebu-multichannel-downmix-25ms.wav
long-ebu-multichannel-downmix-80ms leads run 0 long-ebu-multichannel-downmix-80ms.wav
long-ebu-multichannel-downmix-1_3s leads run 0 long-ebu-multichannel-downmix-1_3s.wav
long-ebu-multichannel-downmix-2_5s leads run 0 long-ebu-multichannel-downmix-2_5s.wav
long-steady-tone-none leads run 0 long-steady-tone-none.wav
long-steady-tone-20ms leads run 0 long-steady-tone-20ms.wav
long-steady-tone-25ms leads run 0 long-steady-tone-25ms.wav
long-steady-tone-80ms leads run 0 long-steady-tone-80ms.wav
long-steady-tone-1_3s leads run 0 long-steady-tone-1_3s.wav
long-steady-tone-2_5s leads run 0 long-steady-tone-2_5s.wav
# VerifyLineupLengthProgramTests: the leader'\''s sound delayed, some cut in its black.
leader-lead-none leader-leads run 0 none.wav
leader-lead-20ms leader-leads run 0 20ms.wav
leader-lead-25ms leader-leads run 0 25ms.wav
leader-lead-80ms leader-leads run 0 80ms.wav
leader-lead-1_3s leader-leads run 0 1_3s.wav
leader-lead-2_5s leader-leads run 0 2_5s.wav
leader-lead-none-cut6.5 leader-leads run 0 none-cut6.5.wav
leader-lead-80ms-cut6.5 leader-leads run 0 80ms-cut6.5.wav
leader-lead-80ms-cut6.58 leader-leads run 0 80ms-cut6.58.wav
# GStreamerElementTests and MltProducerTests verify what gst-launch and melt
# write with --expect, and --nominal-level for a steady tone: those lines, on
# the renders.
ExpectBlits verify/renders run 0 --expect blits blits.wav
ExpectByItsDisplayName verify/renders run 0 --expect BLITS\040(5.1) blits.wav
ExpectSteadyToneAtItsLevel verify/renders run 0 --expect steady-tone --nominal-level -12.04 steady.wav
# LeaderProgramTests and LeaderDeliveryTests.
LeaderBlitsMov leaders run 0 blits.mov
LeaderBlitsMxf leaders run 0 blits.mxf
LeaderBlitsMkv leaders run 0 blits.mkv
LeaderAvcIntra100 leaders run 0 avc-intra-100.mxf
LeaderXdcamHd422 leaders run 0 xdcam-hd422.mxf
LeaderMonoTracksMerged leaders run 0 merged.wav
'

# ---------------------------------------------------------------------------
# Running and comparing.

# A run's stdout as it is compared: JSON with .video.decodedFrames masked,
# once as jq reads the members and once in the bytes, so that a change of
# spelling (0.870 for 0.87) still counts; anything else as it is.
compared_forms() {
  local out="$1" format="$2"
  if [ "$format" = json ] && jq -e . "$out" >/dev/null 2>&1; then
    jq 'if (.video | type) == "object" and (.video | has("decodedFrames"))
        then .video.decodedFrames = "(masked)" else . end' "$out" >"$out.members"
    sed -E 's/^( *"decodedFrames": )[0-9]+/\1(masked)/' "$out" >"$out.bytes"
  else
    cp "$out" "$out.bytes"
    : >"$out.members"
  fi
}

# One run of verify: PROGRAM THREADS FORMAT FOLDER RUNNER BASE ARGS...;
# leaves BASE.out, BASE.err and BASE.status.
run_verify() {
  local program="$1" threads="$2" format="$3" folder="$4" runner="$5" base="$6"
  shift 6
  # Every signal at its default, as a command a shell starts in the
  # foreground has it: the cases run as background jobs, which ignore SIGINT,
  # and whatever started this script may ignore others (SIGPIPE).
  local command=(env --default-signal)
  if [ "$threads" = one ]; then
    command+=(BARSANDTONE_VERIFY_ONE_THREAD=1 "$program" verify)
  else
    command+=(-u BARSANDTONE_VERIFY_ONE_THREAD taskset -c "0,1" "$program" verify)
  fi
  [ "$format" = json ] && command+=(--json)
  command+=("$@")
  local status=0
  case "$runner" in
    run)
      (cd "$inputs/$folder" && timeout -k 5 300 "${command[@]}") </dev/null >"$base.out" 2>"$base.err" || status=$?
      ;;
    signal-*)
      (cd "$inputs/$folder" && timeout -k 10 --preserve-status -s "${runner#signal-}" 1 "${command[@]}") \
        </dev/null >"$base.out" 2>"$base.err" || status=$?
      ;;
    closed-pipe)
      rm -f "$base.closed" "$base.code"
      (cd "$inputs/$folder" && {
        while [ ! -e "$base.closed" ]; do sleep 0.01; done
        local code=0
        timeout -k 5 300 "${command[@]}" 2>"$base.err" || code=$?
        echo "$code" >"$base.code"
      } | {
        exec 0<&-
        touch "$base.closed"
      }) </dev/null || true
      status="$(cat "$base.code")"
      : >"$base.out"
      ;;
    full)
      (cd "$inputs/$folder" && timeout -k 5 300 "${command[@]}") </dev/null >/dev/full 2>"$base.err" || status=$?
      : >"$base.out"
      ;;
    *) die "unknown runner $runner" ;;
  esac
  echo "$status" >"$base.status"
  compared_forms "$base.out" "$format"
}

# Runs one case of the table with both programs in every variant and writes
# its verdict line to runs/NUMBER.result: "same NAME" or "DIFFERS NAME: ...",
# then a note when BEFORE's status is not the one the tests expect, or its
# stdout on one thread is not its stdout on several.
run_case() {
  local number="$1" name="$2" folder="$3" runner="$4" expect="$5"
  shift 5
  local args=() word
  for word in "$@"; do args+=("$(printf '%b' "$word")"); done
  local dir="$runs/$number-$name"
  mkdir -p "$dir"
  local differences=() notes=() format threads variant side
  for format in text json; do
    for threads in one several; do
      variant="$format-$threads"
      for side in before after; do
        local program="$before"
        [ "$side" = after ] && program="$after"
        run_verify "$program" "$threads" "$format" "$folder" "$runner" "$dir/$variant.$side" "${args[@]}"
      done
      local b="$dir/$variant.before" a="$dir/$variant.after"
      if ! cmp -s "$b.status" "$a.status"; then
        differences+=("$variant exit $(cat "$b.status")/$(cat "$a.status")")
      fi
      if ! cmp -s "$b.out.members" "$a.out.members"; then
        differences+=("$variant stdout")
      elif ! cmp -s "$b.out.bytes" "$a.out.bytes"; then
        if [ "$format" = json ]; then
          differences+=("$variant stdout bytes (the same members)")
        else
          differences+=("$variant stdout")
        fi
      fi
      if [ "$expect" != - ] && [ "$(cat "$b.status")" != "$expect" ]; then
        notes+=("$variant BEFORE exits $(cat "$b.status"), the tests expect $expect")
      fi
    done
    if ! cmp -s "$dir/$format-one.before.out.bytes" "$dir/$format-several.before.out.bytes"; then
      notes+=("$format BEFORE on one thread and on several differ")
    fi
  done
  {
    if [ ${#differences[@]} -eq 0 ]; then
      echo "same     $name"
    else
      local IFS=';'
      echo "DIFFERS  $name: ${differences[*]}"
    fi
    for word in "${notes[@]}"; do echo "    note: $word"; done
  } >"$runs/$number.result"
}

# ---------------------------------------------------------------------------

started=$SECONDS
shopt -s nullglob
modules=("$(dirname "$before")"/*.so)
shopt -u nullglob
stamp="$(cat "$before" "${modules[@]}" "$script" | sha256sum | cut -d' ' -f1)"
if [ -f "$inputs/.made" ] && [ "$(cat "$inputs/.made")" = "$stamp" ]; then
  echo "using the recordings in $inputs" >&2
else
  rm -rf "$inputs"
  mkdir -p "$inputs"
  echo "making the recordings in $inputs with $before" >&2
  renders
  verify_cases
  unreadable
  verify_others
  picture
  lineup_lengths
  leaders
  echo "$stamp" >"$inputs/.made"
  echo "made in $((SECONDS - started)) s" >&2
fi

rm -rf "$runs"
mkdir -p "$runs"
table=()
while read -r line; do
  case "$line" in '' | '#'*) continue ;; esac
  [[ "${line%% *}" =~ $only ]] || continue
  table+=("$line")
done <<<"$cases"

ran=$SECONDS
for number in "${!table[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  read -r -a fields <<<"${table[$number]}"
  printf '[%d/%d] %s\n' "$((number + 1))" "${#table[@]}" "${fields[0]}" >&2
  run_case "$number" "${fields[@]}" &
done
wait

same=0
differ=0
for number in "${!table[@]}"; do
  result="$runs/$number.result"
  if [ ! -f "$result" ]; then
    read -r -a fields <<<"${table[$number]}"
    echo "DIFFERS  ${fields[0]}: the case did not finish"
    differ=$((differ + 1))
    continue
  fi
  cat "$result"
  case "$(head -n 1 "$result")" in same*) same=$((same + 1)) ;; *) differ=$((differ + 1)) ;; esac
done
noted=$(cat "$runs"/*.result | grep -c '^    note:' || true)
echo "${#table[@]} cases, 8 runs each: $same same, $differ differ; $noted notes on BEFORE;" \
  "verify ran for $((SECONDS - ran)) s, $((SECONDS - started)) s in all"
[ "$differ" -eq 0 ]
