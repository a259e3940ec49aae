#!/bin/sh
# The window on a hostile file: 8 MiB of sequence headers without an end
# code, which make about 700,000 log lines. Times the analysis in the desktop
# window (under Xvfb, through --screenshot, which opens the file, waits for
# the analysis and quits) side by side with mirvane-cli on the same file and
# with the window on the small demo firmware (the window's own start), and
# prints the maximum resident memory of each. Medians of RUNS runs.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
RUNS=${RUNS:-5}
cmake --build "$BUILD_DIR" --target mirvane mirvane-cli demo_firmware >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
python3 - "$WORK/hostile.bin" <<'PY'
import sys
header = bytes([0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF, 0xE0, 0x18])
size = 8 << 20
with open(sys.argv[1], "wb") as f:
    f.write((header * (size // len(header) + 1))[:size])
PY
cp "$BUILD_DIR/demo/demo.bin" "$WORK/demo.bin"
mkdir "$WORK/shots"

# measure LABEL WRAPPER COMMAND...: median wall seconds and median maximum
# resident memory of COMMAND alone (WRAPPER, such as xvfb-run, runs around
# the timing and is not counted; "-" for none). The window's screenshot run
# ends with status 1 on a file without pictures: only the times count.
measure() {
  label=$1
  wrapper=$2
  shift 2
  for run in $(seq "$RUNS"); do
    if [ "$wrapper" = - ]; then
      /usr/bin/time -f "%e %M" -o "$WORK/time.$run" "$@" >/dev/null 2>&1 || true
    else
      $wrapper /usr/bin/time -f "%e %M" -o "$WORK/time.$run" "$@" >/dev/null 2>&1 || true
    fi
  done
  seconds=$(for f in "$WORK"/time.*; do tail -n 1 "$f"; done | awk '{ print $1 }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  kbytes=$(for f in "$WORK"/time.*; do tail -n 1 "$f"; done | awk '{ print $2 }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf "%-34s %6.2f s %7.1f MB\n" "$label" "$seconds" "$(echo "$kbytes" | awk '{ print $1 / 1024 }')"
  rm -f "$WORK"/time.*
}

CLI="$BUILD_DIR/mirvane-cli"
WINDOW="$BUILD_DIR/mirvane"
echo "hostile.bin: 8 MiB, $("$CLI" analyze "$WORK/hostile.bin" | wc -l) log lines; medians of $RUNS runs"
measure "mirvane-cli analyze hostile.bin" - "$CLI" analyze "$WORK/hostile.bin"
measure "window, demo.bin (its own start)" "xvfb-run -a" "$WINDOW" --screenshot "$WORK/shots" "$WORK/demo.bin"
measure "window, hostile.bin" "xvfb-run -a" "$WINDOW" --screenshot "$WORK/shots" "$WORK/hostile.bin"
