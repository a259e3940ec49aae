#!/bin/sh
# Builds the Debian package of the build directory with cpack and checks it
# as a distribution would: lintian reports no error, the desktop entry
# inside passes desktop-file-validate, the AppStream metadata names the
# project's licence and this release, the MIME type claims no file names,
# and the link to the mjpegtools program (yuvscaler) is relative.
#   package-test.sh BUILD_DIR VERSION [CPACK]
set -eu
build=$1
version=$2
cpack=${3:-cpack}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$build" && "$cpack" -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || fail "cpack: $(tail -5 "$work/cpack.log")"
deb=$(ls "$work"/out/*.deb)
[ -f "$deb" ] || fail "cpack made no .deb"

# Errors only: warnings and notes are the maintainer's to weigh.
lintian --tag-display-limit 0 "$deb" > "$work/lintian.out" 2>&1 || true
if grep -q '^E: ' "$work/lintian.out"; then
  fail "lintian reports errors:
$(grep '^E: ' "$work/lintian.out")"
fi

root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/mirvane.desktop" || fail "desktop-file-validate"
metainfo=$root/usr/share/metainfo/io.github.mirvane.Mirvane.metainfo.xml
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "AppStream: no GPL-3.0-or-later"
grep -q "<release version=\"$version\"" "$metainfo" || fail "AppStream: no release entry for $version"
[ "$(grep -c '<screenshot' "$metainfo")" -ge 1 ] || fail "AppStream: no screenshots"
if grep -q '<glob' "$root/usr/share/mime/packages/mirvane.xml"; then fail "the MIME type claims file names"; fi
if grep -q 'x-raw-disk-image' "$root/usr/share/applications/mirvane.desktop"; then
  fail "the desktop entry takes every raw disk image"
fi
for tool in yuvscaler; do
  target=$(readlink "$root/usr/libexec/mirvane/$tool") || fail "libexec/mirvane/$tool is no link"
  case $target in
    /*) fail "libexec/mirvane/$tool -> $target is absolute" ;;
  esac
  [ -x "$(realpath -m "/usr/libexec/mirvane/$target")" ] ||
    fail "libexec/mirvane/$tool -> $target leads to no program once installed"
done
dpkg-deb -f "$deb" Maintainer | grep -q '<.*@.*>' || fail "no maintainer address"
echo "package $(basename "$deb"): lintian without errors, desktop entry, AppStream, MIME and links passed"
