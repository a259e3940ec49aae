#!/bin/sh
# Installs the build into a temporary prefix and runs the installed
# mirvane-cli from another folder, without --tools: a JPEG replacement and
# two TGA exports (MPEG-2 and MPEG-4) on a copy of the demo firmware. Every
# external program must come from <prefix>/libexec/mirvane; decoys of the
# same names in the current folder must never run.
#   install-test.sh BUILD_DIR SOURCE_DIR VERSION [CMAKE]
set -eu
build=$1
source=$2
version=$3
cmake=${4:-cmake}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" > "$work/install.log" || fail "cmake --install"

# The layout.
tools=$prefix/libexec/mirvane
for program in bin/mirvane-cli libexec/mirvane/yuvtrim libexec/mirvane/mpeg2decode libexec/mirvane/mpeg4decode \
               libexec/mirvane/pvw32con libexec/mirvane/pvw32con-magick libexec/mirvane/xvid_encraw \
               libexec/mirvane/mpeg2enc libexec/mirvane/jpeg2yuv; do
  [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ] || fail "$program is not installed as a program"
done
if [ -e "$build/mirvane" ]; then
  [ -x "$prefix/bin/mirvane" ] || fail "bin/mirvane is not installed"
fi
for link in yuvscaler; do
  [ -L "$tools/$link" ] || fail "libexec/mirvane/$link is not a symbolic link"
  [ -x "$tools/$link" ] || fail "libexec/mirvane/$link leads to no program"
done
for file in share/applications/mirvane.desktop share/metainfo/io.github.mirvane.Mirvane.metainfo.xml \
            share/mime/packages/mirvane.xml share/icons/hicolor/scalable/apps/mirvane.svg \
            share/icons/hicolor/48x48/apps/mirvane.png share/icons/hicolor/256x256/apps/mirvane.png \
            share/man/man1/mirvane.1.gz share/man/man1/mirvane-cli.1.gz \
            share/doc/mirvane/copyright share/doc/mirvane/changelog.gz; do
  [ -s "$prefix/$file" ] || fail "$file is not installed"
done
gzip -dc "$prefix/share/man/man1/mirvane-cli.1.gz" | grep -q "Mirvane $version" ||
  fail "the manual page names no version $version"
grep -q "^License: GPL-3+" "$prefix/share/doc/mirvane/copyright" || fail "the copyright file states no licence"

# Another folder, holding decoys under every name a command starts.
elsewhere=$work/elsewhere
mkdir "$elsewhere" "$work/tmp"
for name in mpeg2decode mpeg4decode pvw32con pvw32con-magick jpeg2yuv yuvscaler mpeg2enc xvid_encraw yuvtrim; do
  printf '#!/bin/sh\ntouch "%s/ran-%s"\nexit 1\n' "$elsewhere" "$name" > "$elsewhere/$name"
  chmod +x "$elsewhere/$name"
done
cp "$build/demo/demo.bin" "$elsewhere/fw.bin"
cd "$elsewhere"
export TMP="$work/tmp"
cli=$prefix/bin/mirvane-cli

[ "$("$cli" --version)" = "mirvane-cli $version" ] || fail "mirvane-cli --version"

# Row 2 of the demo firmware: the NTSC MPEG-2 picture, replaced in place.
"$cli" replace fw.bin --picture 2 --source "$source/tests/data/photo_640x480.jpg" --no-spare > replace.out 2> replace.err ||
  fail "replace ended with status $?: $(cat replace.err)"
grep -q "All operations completed successfully!" replace.out || fail "replace: $(cat replace.out)"
if cmp -s fw.bin "$build/demo/demo.bin"; then fail "the firmware did not change"; fi
# With 256 colours the installed pvw32con hands the first pass to
# pvw32con-magick, found beside it.
"$cli" replace fw.bin --picture 3 --source "$source/tests/data/photo_640x480.jpg" --no-spare --colors 256 \
  > replace256.out 2> replace256.err || fail "replace --colors 256 ended with status $?: $(cat replace256.err)"
grep -q "All operations completed successfully!" replace256.out || fail "replace --colors 256: $(cat replace256.out)"

# 18-byte TGA header: bytes 12..15 are the width and height, little-endian.
tga_size() { od -An -tu2 -j12 -N4 "$1" | awk '{print $1 "x" $2}'; }

for picture in 2 3; do
  "$cli" tga fw.bin --picture $picture --output "picture$picture" > tga.out 2> tga.err ||
    fail "tga --picture $picture ended with status $?: $(cat tga.err)"
  grep -q "Original TGA picture #$picture saved." tga.out || fail "tga --picture $picture: $(cat tga.out)"
done
[ "$(tga_size picture2.tga)" = "720x480" ] || fail "picture2.tga is $(tga_size picture2.tga)"
[ "$(tga_size picture3.tga)" = "720x576" ] || fail "picture3.tga (MPEG-4) is $(tga_size picture3.tga)"

ran=$(ls "$elsewhere" | grep '^ran-' || true)
[ -z "$ran" ] || fail "programs of the current folder ran: $ran"
[ -z "$(ls -A "$work/tmp")" ] || fail "work files were left in TMP"
echo "installed mirvane-cli: JPEG replacement and TGA exports from another folder passed"
