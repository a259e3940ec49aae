#!/bin/bash
# Times what the user waits for: whole mirvane-cli processes, side by side in
# one run with the plain file operations they are measured against, and prints
# the ratios (medians of several runs).
#
#   bench/whole-process.sh BUILD_DIR [OTHER_BUILD_DIR] [RUNS]
#
# BUILD_DIR is a complete build directory (mirvane-cli, the stand-ins and
# bench/make_bench_firmware). With OTHER_BUILD_DIR (another build of
# mirvane-cli, e.g. of an earlier commit) every Mirvane row is measured for
# both, interleaved, so that both see the same machine load.
#
# Rows: analyze of a 16 MiB and a 256 MiB firmware against `cat FILE >/dev/null`
# (CPU seconds, user + system); replace with a ready-made stream in place and
# moved against `cp FILE COPY && sync` (wall seconds); JPEG replacements of an
# MPEG-2 720x576 and an MPEG-4 picture against one encoder attempt by hand
# (wall seconds). The firmware is put back from a pristine copy before every
# replacement (outside the timing).
set -euo pipefail

build=$(cd "${1:?usage: whole-process.sh BUILD_DIR [OTHER_BUILD_DIR] [RUNS]}" && pwd)
other=${2:-}
[ -n "$other" ] && other=$(cd "$other" && pwd)
runs=${3:-7}
here=$(cd "$(dirname "$0")/.." && pwd)
data=$here/tests/data
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$build/bench/make_bench_firmware" 16 "$work/fw16.pristine"
"$build/bench/make_bench_firmware" 256 "$work/fw256.pristine"
cp "$data/pal_720x576.m2v" "$work/stream.m2v"
cp "$data/photo_640x480.jpg" "$work/photo.jpg"
# A large camera-sized photo (2560x1600, grain added so that it keeps the
# detail of one) for the tight MPEG-4 room.
ffmpeg -nostdin -v error -y -i "$data/photo_640x480.jpg" \
  -vf "scale=2560:1600:flags=lanczos,noise=alls=12:allf=t" -q:v 3 "$work/large.jpg"
# And one of a phone camera's size (4032x3024), which the converter may
# decode at half its size for a 720x576 picture.
ffmpeg -nostdin -v error -y -i "$data/photo_640x480.jpg" \
  -vf "scale=4032:3024:flags=lanczos,noise=alls=12:allf=t" -q:v 3 "$work/phone.jpg"
# Warm the page cache: every row reads files the cache holds.
cat "$work"/*.pristine > /dev/null

# The 720x576 JPEG the encoders read, prepared once as the conversion does.
"$build/pvw32con" "$work/photo.jpg" -w --jh --o "$work/res.bmp" --24 >/dev/null 2>&1
"$build/pvw32con" "$work/res.bmp" -j --jq100 --o "$work/res.jpg" --X720 --Y576 >/dev/null 2>&1

# time_one VAR COMMAND...: runs the command, appends "wall cpu" to $work/VAR.
time_one() {
  local name=$1
  shift
  local TIMEFORMAT='%R %U %S'
  local t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 ) || { echo "failed: $*" >&2; exit 1; }
  awk -v t="$t" 'BEGIN { split(t, a, " "); printf "%.4f %.4f\n", a[1], a[2] + a[3] }' >> "$work/$name"
}

# median VAR COLUMN (1 wall, 2 cpu)
median() {
  sort -g -k"$2","$2" "$work/$1" | awk -v c="$2" '{ v[NR] = $c } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The pristine firmware again, without the backups (and their records) of
# earlier runs.
fresh() { cp "$work/$1.pristine" "$work/$1.bin"; rm -f "$work/$1.bin.orig"* "$work/.$1.bin.orig"*; sync; }

cli_rows() {  # cli_rows TAG BUILD
  local tag=$1 dir=$2
  time_one "$tag.analyze16" "$dir/mirvane-cli" analyze "$work/fw16.pristine"
  time_one "$tag.analyze256" "$dir/mirvane-cli" analyze "$work/fw256.pristine"
  fresh fw16
  time_one "$tag.inplace" "$dir/mirvane-cli" replace "$work/fw16.bin" --picture 1 --source "$work/stream.m2v"
  fresh fw16
  # The bench firmware lists 16 pictures, a full table, and the unoccupied
  # area lies behind them: the analysis would not reach the moved picture, so
  # it is written only with --force, and the command then ends with status 3
  # (an older build, with 0). The work timed is the whole replacement either way.
  time_one "$tag.moved" sh -c '"$0" "$@"; s=$?; [ $s -eq 0 ] || [ $s -eq 3 ]' \
    "$dir/mirvane-cli" replace "$work/fw16.bin" --picture 1 --source "$work/stream.m2v" --move --force
  fresh fw16
  time_one "$tag.jpeg2" "$dir/mirvane-cli" replace "$work/fw16.bin" --picture 1 --source "$work/photo.jpg"
  fresh fw16
  time_one "$tag.jpeg4" "$dir/mirvane-cli" replace "$work/fw16.bin" --picture 2 --source "$work/photo.jpg"
  # The conversion alone (each build's bench/convert_case, as its Replace
  # Image runs it) of the large photos into a 26 KB MPEG-4 room: no firmware
  # has a room of that size at hand, and reading and writing one adds a few
  # milliseconds.
  time_one "$tag.large4" "$dir/bench/convert_case" "$dir" "$work/large.jpg" mpeg4 720 576 25 26624 "$work/large.m4v"
  time_one "$tag.phone4" "$dir/bench/convert_case" "$dir" "$work/phone.jpg" mpeg4 720 576 25 26624 "$work/phone.m4v"
}

for ((run = 0; run < runs; ++run)); do
  time_one cat16 sh -c "cat '$work/fw16.pristine' > /dev/null"
  time_one cat256 sh -c "cat '$work/fw256.pristine' > /dev/null"
  time_one cp16 sh -c "cp '$work/fw16.pristine' '$work/copy.bin' && sync"
  rm -f "$work/copy.bin"
  time_one enc2 sh -c "'$build/jpeg2yuv' -Ip -L0 -n1 -v0 -f25 -j '$work/res.jpg' | '$build/mpeg2enc' -f 3 -n p -b 7000 -r 16 -a 2 -v 0 -o '$work/hand.m2v'"
  time_one enc4 sh -c "'$build/jpeg2yuv' -Ip -L0 -n1 -v0 -f25 -j '$work/res.jpg' | '$build/yuvscaler' -M NO_HEADER | '$build/yuvtrim' > '$work/hand.yuv' && '$build/xvid_encraw' -i '$work/hand.yuv' -type 0 -single -cq 15 -w 720 -h 576 -framerate 25 -frames 1 -lumimasking -qtype 0 -o '$work/hand.m4v'"
  cli_rows now "$build"
  [ -n "$other" ] && cli_rows other "$other"
done

# Attempts of one JPEG replacement, from its log.
attempts() {  # attempts BUILD PICTURE
  fresh fw16
  "$1/mirvane-cli" replace "$work/fw16.bin" --picture "$2" --source "$work/photo.jpg" 2>/dev/null | grep -c "^Converting using" || true
}

row() {  # row TITLE ROW BASELINE COLUMN GOAL
  local title=$1 key=$2 base=$3 col=$4 goal=$5 unit
  [ "$col" = 2 ] && unit="s cpu" || unit="s"
  local b m
  b=$(median "$base" "$col")
  m=$(median "now.$key" "$col")
  local line
  line=$(awk -v t="$title" -v m="$m" -v b="$b" -v u="$unit" -v g="$goal" \
    'BEGIN { printf "| %s | %.3f %s | %.3f %s | %.1fx | <= %sx |", t, m, u, b, u, m / b, g }')
  if [ -n "$other" ]; then
    local o
    o=$(median "other.$key" "$col")
    line+=$(awk -v o="$o" -v b="$b" -v u="$unit" 'BEGIN { printf " %.3f %s | %.1fx |", o, u, o / b }')
  fi
  echo "$line"
}

echo "Medians of $runs runs; $(nproc) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "$other" ]; then
  echo "| work | Mirvane ($build) | baseline | ratio | goal | other ($other) | ratio |"
  echo "|---|---|---|---|---|---|---|"
else
  echo "| work | Mirvane | baseline | ratio | goal |"
  echo "|---|---|---|---|---|"
fi
row '`analyze` 16 MiB vs `cat`' analyze16 cat16 2 3
row '`analyze` 256 MiB vs `cat`' analyze256 cat256 2 3
row '`replace` ready-made stream, in place, vs `cp && sync`' inplace cp16 1 3
row '`replace` ready-made stream, moved, vs `cp && sync`' moved cp16 1 3
row 'JPEG replacement, MPEG-2 720x576, vs one attempt by hand' jpeg2 enc2 1 4
row 'JPEG replacement, MPEG-4, vs one attempt by hand' jpeg4 enc4 1 4
row 'JPEG conversion, 2560x1600 photo into a 26 KB MPEG-4 room, vs one attempt by hand' large4 enc4 1 4
row 'JPEG conversion, 4032x3024 photo into a 26 KB MPEG-4 room, vs one attempt by hand' phone4 enc4 1 4
# Attempts of a conversion into the 26 KB room, by convert_case.
case_attempts() { "$1/bench/convert_case" "$1" "$work/$2.jpg" mpeg4 720 576 25 26624 "$work/$2.m4v" | cut -d' ' -f2; }
echo "Encoder attempts: MPEG-2 $(attempts "$build" 1), MPEG-4 $(attempts "$build" 2)," \
  "2560x1600 into 26 KB: $(case_attempts "$build" large), 4032x3024: $(case_attempts "$build" phone)" \
  "${other:+(other build: MPEG-2 $(attempts "$other" 1), MPEG-4 $(attempts "$other" 2), $(case_attempts "$other" large), $(case_attempts "$other" phone))}"
