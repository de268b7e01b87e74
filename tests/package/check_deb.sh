#!/usr/bin/env bash
# Checks the Debian packages that `make package` built, when it has: the
# client's package holds both programs with their manual pages, the menu
# entry, the icons and the AppStream data and never the simulated key
# library, which only the demo package carries; each package describes
# itself; and lintian, Debian's own checker, finds no error and no warning.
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

files_of() { dpkg-deb -c "$1" | awk '{print $NF}'; }
client_files=$(files_of "$client")
for expected in \
  ./usr/bin/tovalu \
  ./usr/bin/tovalu-service \
  ./usr/share/man/man1/tovalu.1.gz \
  ./usr/share/man/man1/tovalu-service.1.gz \
  ./usr/share/doc/tovalu/copyright \
  ./usr/share/doc/tovalu/changelog.gz \
  ./usr/share/applications/cn.tovalu.Tovalu.desktop \
  ./usr/share/metainfo/cn.tovalu.Tovalu.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/cn.tovalu.Tovalu.svg \
  ./usr/share/icons/hicolor/16x16/apps/cn.tovalu.Tovalu.png \
  ./usr/share/icons/hicolor/48x48/apps/cn.tovalu.Tovalu.png \
  ./usr/share/icons/hicolor/256x256/apps/cn.tovalu.Tovalu.png; do
  grep -qxF "$expected" <<<"$client_files" || fail "$client lacks $expected"
done
grep -qE '^\./usr/lib/[^/]+/tovalu/tovalu-sound\.so$' <<<"$client_files" ||
  fail "$client lacks the sound library in its private folder"
if grep -q 'libNT88' <<<"$client_files"; then
  fail "$client carries the simulated key library"
fi
files_of "$demo" | grep -qE '^\./usr/lib/[^/]+/tovalu/libNT88\.so$' ||
  fail "$demo lacks the simulated key library in its private folder"

# Dependencies found by shlibdeps, not a hand list: Qt's libraries appear, and
# no plugin package of plugins the client never loads. Besides, what no linker
# records: the SVG plugins, the Chinese font and Qt's translations.
depends=$(dpkg-deb -f "$client" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || fail "Depends lacks the Qt libraries: $depends"
grep -q 'libsqlite3' <<<"$depends" || fail "Depends lacks SQLite: $depends"
grep -q 'libqt6svg6' <<<"$depends" || fail "Depends lacks the SVG plugins: $depends"
grep -q 'fonts-noto-cjk' <<<"$depends" || fail "Depends lacks a CJK font: $depends"
grep -q 'qt6-translations-l10n' <<<"$depends" || fail "Depends lacks Qt's translations: $depends"
if grep -qE 'qt6-qpa-plugins|qt6-image-formats-plugins' <<<"$depends"; then
  fail "Depends names plugin packages the client never loads: $depends"
fi

# Each package its own synopsis.
client_synopsis=$(dpkg-deb -f "$client" Description | head -n 1)
demo_synopsis=$(dpkg-deb -f "$demo" Description | head -n 1)
grep -qi 'client' <<<"$client_synopsis" || fail "the client's synopsis: $client_synopsis"
grep -qi 'simulated USB' <<<"$demo_synopsis" || fail "the demo package's synopsis: $demo_synopsis"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
dpkg-deb -x "$client" "$tmp"
desktop-file-validate "$tmp/usr/share/applications/cn.tovalu.Tovalu.desktop"
metainfo=$tmp/usr/share/metainfo/cn.tovalu.Tovalu.metainfo.xml
appstreamcli validate --no-net --pedantic "$metainfo"
# The release AppStream announces is the package's own version.
version=$(dpkg-deb -f "$client" Version)
grep -qE "<release version=\"$version\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"/>" "$metainfo" ||
  fail "the AppStream release is not version $version: $(grep '<release ' "$metainfo")"

# The switches the tests drive the client with stay out of a release.
! grep -q -- '--crash-for-test' "$tmp/usr/bin/tovalu" || fail "the released client has the test builds' crash switch"

lintian --pedantic --fail-on error,warning "$client" "$demo" || fail "lintian found errors or warnings"
echo "packages checked: $client $demo"
