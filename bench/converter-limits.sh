#!/bin/bash
# Measures what the image converter's limits promise: for first passes of
# large grey JPEGs (with 256 colours and a turn, the heaviest options), the
# wall time, the peak resident memory (mapped cache files included) and the
# peak size of the files it keeps beside its output, against the goals:
# memory and work files each within 320 MiB (ConverterLimits.h), nothing
# left in TMPDIR.
#
#   bench/converter-limits.sh BUILD_DIR
set -euo pipefail

build=$(cd "${1:?usage: converter-limits.sh BUILD_DIR}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out" "$work/tmpdir"

# A baseline grey JPEG of W x H: one 1-bit Huffman code for "DC difference
# 0" and for "end of block", so every 8x8 block takes two zero bits.
grey_jpeg() {
  local w=$1 h=$2 out=$3 blocks
  blocks=$(( ((w + 7) / 8) * ((h + 7) / 8) ))
  {
    printf '\xff\xd8\xff\xdb\x00\x43\x00'
    head -c 64 /dev/zero | tr '\0' '\1'
    printf '\xff\xc0\x00\x0b\x08'
    printf "\\x$(printf %02x $((h >> 8)))\\x$(printf %02x $((h & 255)))"
    printf "\\x$(printf %02x $((w >> 8)))\\x$(printf %02x $((w & 255)))"
    printf '\x01\x01\x11\x00'
    printf '\xff\xc4\x00\x14\x00\x01'; head -c 15 /dev/zero; printf '\x00'
    printf '\xff\xc4\x00\x14\x10\x01'; head -c 15 /dev/zero; printf '\x00'
    printf '\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00'
    head -c $(( (blocks * 2 + 7) / 8 )) /dev/zero
    printf '\xff\xd9'
  } > "$out"
}

printf '%-14s %8s %10s %12s %s\n' picture seconds "peak MiB" "files MiB" "left in TMPDIR"
for size in 4096x4096 8000x8000 11300x11300 16384x16384; do
  grey_jpeg "${size%x*}" "${size#*x}" "$work/source.jpg"
  rm -f "$work/out"/*
  TMPDIR=$work/tmpdir /usr/bin/time -f "%e %M" -o "$work/time" \
    "$build/pvw32con" "$work/source.jpg" -w --jh --o "$work/out/res.bmp" --c256 --r90 >/dev/null 2>&1 &
  pid=$!
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    now=$(find "$work/out" -name 'magick-*' -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
    [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.05
  done
  wait "$pid"
  read -r seconds kbytes < <(tail -n 1 "$work/time")
  printf '%-14s %8s %10d %12d %s\n' "$size" "$seconds" $((kbytes / 1024)) $((peak >> 20)) "$(ls -A "$work/tmpdir" | wc -l)"
done
