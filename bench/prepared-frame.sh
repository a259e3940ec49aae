#!/bin/bash
# The frame the JPEG road hands to the encoders, against the reference of
# bench/picture-quality (the same camera-like JPEG scaled by ffmpeg's Lanczos
# with MPEG-2's chroma siting): PSNR (dB, all planes) per sample photo, made
# as the conversion makes it (pvw32con's two passes, then jpeg2yuv), for each
# build given, side by side.
#
#   bench/prepared-frame.sh BUILD [OTHER_BUILD ...] [-- WIDTH HEIGHT]
#
# Needs python3-skimage (its sample photos) and ffmpeg; bench/picture-quality
# installs both.
set -euo pipefail
photos=/usr/lib/python3/dist-packages/skimage/data
builds=() width=720 height=576
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then width=$2 height=$3; break; fi
  builds+=("$1"); shift
done
work=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-frame.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf "%-10s" photo; for build in "${builds[@]}"; do printf " %12s" "$(basename "$(dirname "$build/.")")"; done; echo
for photo in astronaut coffee grass rocket text; do
  src=$photos/$photo.png
  [ -f "$src" ] || src=$photos/$photo.jpg
  ffmpeg -nostdin -v error -y -i "$src" -q:v 2 "$work/$photo.jpg"
  ffmpeg -nostdin -v error -y -i "$work/$photo.jpg" -vf "scale=$width:$height:flags=lanczos:out_h_chr_pos=0:out_v_chr_pos=128,format=yuv420p" -frames:v 1 "$work/ref.y4m"
  printf "%-10s" "$photo"
  for build in "${builds[@]}"; do
    "$build/pvw32con" "$work/$photo.jpg" -w --jh --o "$work/jpg_res.bmp" --24 "--S$width,$height"
    "$build/pvw32con" "$work/jpg_res.bmp" -j --jq100 --o "$work/jpg_res.jpg" "--X$width" "--Y$height"
    "$build/jpeg2yuv" -Ip -L0 -n1 -v0 -f25 -j "$work/jpg_res.jpg" >"$work/frame.y4m"
    psnr=$(ffmpeg -nostdin -i "$work/frame.y4m" -i "$work/ref.y4m" -lavfi psnr -f null - 2>&1 | sed -n 's/.*average:\([0-9.inf]*\).*/\1/p' | tail -1)
    printf " %12s" "$psnr"
  done
  echo
done
