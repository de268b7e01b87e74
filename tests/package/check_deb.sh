#!/usr/bin/env bash
# Checks the Debian packages that `make package` built, when it has: the
# client's package holds both programs, the menu entry, the icons and the
# AppStream data and never the simulated key library, which only the demo
# package carries.
#
# usage: check_deb.sh PACKAGE_FOLDER   (exit 77: no packages built, skipped)
set -euo pipefail

folder=$1
client=$(ls "$folder"/tovalu_*.deb 2>/dev/null | head -n 1 || true)
demo=$(ls "$folder"/tovalu-demo_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$client" ] || [ -z "$demo" ]; then
  echo "no packages in $folder: run make package to check them"
  exit 77
fi

fail() {
  echo "check_deb: $*" >&2
  exit 1
}

client_files=$(dpkg-deb -c "$client" | awk '{print $NF}')
for expected in \
  ./usr/bin/tovalu \
  ./usr/bin/tovalu-service \
  ./usr/share/applications/cn.tovalu.Tovalu.desktop \
  ./usr/share/metainfo/cn.tovalu.Tovalu.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/cn.tovalu.Tovalu.svg \
  ./usr/share/icons/hicolor/16x16/apps/cn.tovalu.Tovalu.png \
  ./usr/share/icons/hicolor/48x48/apps/cn.tovalu.Tovalu.png \
  ./usr/share/icons/hicolor/256x256/apps/cn.tovalu.Tovalu.png; do
  grep -qxF "$expected" <<<"$client_files" || fail "$client lacks $expected"
done
if grep -q 'libNT88' <<<"$client_files"; then
  fail "$client carries the simulated key library"
fi
dpkg-deb -c "$demo" | awk '{print $NF}' | grep -qxF ./usr/lib/tovalu/libNT88.so ||
  fail "$demo lacks the simulated key library"

# Dependencies found by shlibdeps, not a hand list: Qt's libraries appear.
depends=$(dpkg-deb -f "$client" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the Qt libraries: $depends"
grep -q 'libsqlite3' <<<"$depends" || fail "Depends lacks SQLite: $depends"

if command -v desktop-file-validate >/dev/null; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  dpkg-deb -x "$client" "$tmp"
  desktop-file-validate "$tmp/usr/share/applications/cn.tovalu.Tovalu.desktop"
fi
echo "packages checked: $client $demo"
