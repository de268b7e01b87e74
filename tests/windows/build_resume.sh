#!/usr/bin/env bash
# scripts/build-windows resumes an interrupted build of Qt or libcrypto for
# Windows when nothing its tree rests on has changed (from another checkout
# too), starts it anew when the options, the tool-chain file or the compiler
# have, and removes a tree only once its result is installed. Debian's tools, the compiler and the two
# builds are stand-ins that log what they are asked to do, so the hour-long
# build is never run.
#
# usage: build_resume.sh
set -euo pipefail

here=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A copy of the script beside stand-ins for the client's build and for the
# tools it calls.
mkdir -p "$tmp/repo/scripts/windows" "$tmp/repo/cmake" "$tmp/bin"
cp "$here/scripts/build-windows" "$tmp/repo/scripts/"
printf '#!/bin/sh\necho client >>"$LOG"\n' >"$tmp/repo/scripts/windows/build-client"
chmod +x "$tmp/repo/scripts/windows/build-client"
stub() { printf '#!/bin/bash\n%s\n' "$2" >"$tmp/bin/$1"; chmod +x "$tmp/bin/$1"; }
stub apt-cache 'echo "Version: 1.0-1"'
stub x86_64-w64-mingw32-gcc-posix 'echo 12-posix'
stub x86_64-w64-mingw32-g++-posix '# compiler build 1'
# A build is half done after its first part; INTERRUPT=<tree> stops it
# there, INTERRUPT=<tree>-configure stops its configuration.
build='name=$(basename "$PWD")
if [ -f half ]; then echo "$name finished" >>"$LOG"
else touch half; echo "$name started" >>"$LOG"; [ "${INTERRUPT:-}" = "$name" ] && exit 130; fi
echo "$name done" >>"$LOG"'
configure='echo "$(basename "$PWD") configured" >>"$LOG"
[ "${INTERRUPT:-}" = "$(basename "$PWD")-configure" ] && exit 1; true'
stub cmake 'case $1 in --build) '"$build"' ;; --install) echo "$(basename "$PWD") installed" >>"$LOG" ;; esac'
stub make 'case $* in *build_libs*) '"$build"' ;; install_dev) echo "$(basename "$PWD") installed" >>"$LOG" ;; esac'

export PATH="$tmp/bin:$PATH" LOG="$tmp/log" XDG_CACHE_HOME="$tmp/cache"
cache=$tmp/cache/tovalu-windows/qt-1.0-1-ssl-1.0-1-gcc-12-posix
for pkg in qt6-base openssl; do
  mkdir -p "$cache/src/$pkg"
  touch "$cache/src/$pkg/.unpacked"
done
printf '#!/bin/bash\n%s\n' "$configure" >"$cache/src/qt6-base/configure"
printf '#!/bin/bash\n%s\n' "$configure" >"$cache/src/openssl/Configure"
chmod +x "$cache/src/qt6-base/configure" "$cache/src/openssl/Configure"

checkout=$tmp/repo
run() { "$checkout/scripts/build-windows" "$tmp/out" >"$tmp/output" 2>&1; }
reset() {
  checkout=$tmp/repo
  rm -rf "$cache/prefix" "$cache/qtbase-build" "$cache/openssl-build" "$LOG"
  echo '# tool-chain 1' >"$tmp/repo/cmake/mingw-w64-x86_64.cmake"
  stub x86_64-w64-mingw32-g++-posix '# compiler build 1'
}

# interrupted  what changes before the second run  the second run's log
cases=(
  "qtbase-build|nothing|qtbase-build finished,qtbase-build done,qtbase-build installed,openssl-build configured"
  "qtbase-build|checkout|qtbase-build finished,qtbase-build done,qtbase-build installed,openssl-build configured"
  "qtbase-build|toolchain|qtbase-build configured,qtbase-build started"
  "qtbase-build|compiler|qtbase-build configured,qtbase-build started"
  "qtbase-build-configure|nothing|qtbase-build configured,qtbase-build started"
  "openssl-build|nothing|openssl-build finished,openssl-build done,openssl-build installed,client"
)
for c in "${cases[@]}"; do
  IFS='|' read -r interrupted change expected <<<"$c"
  name="interrupted in $interrupted, then $change changed"
  reset
  if INTERRUPT=$interrupted run; then
    fail "$name: the interrupted run succeeded"
    continue
  fi
  [ -d "$cache/${interrupted%-configure}" ] || fail "$name: the interrupted tree was removed"
  case $change in
    toolchain) echo '# tool-chain 2' >"$tmp/repo/cmake/mingw-w64-x86_64.cmake" ;;
    compiler) stub x86_64-w64-mingw32-g++-posix '# compiler build 2' ;;
    checkout) rm -rf "$tmp/other"; cp -a "$tmp/repo" "$tmp/other"; checkout=$tmp/other ;;
  esac
  : >"$LOG"
  run || { fail "$name: the second run failed: $(tail -3 "$tmp/output")"; continue; }
  second=$(paste -sd, "$LOG")
  [[ ",$second," == *",$expected,"* ]] || fail "$name: the second run did '$second', expected '$expected'"
  grep -q '^client$' "$LOG" || fail "$name: the client was not built"
  for tree in qtbase-build openssl-build; do
    [ ! -e "$cache/$tree" ] || fail "$name: $tree kept after its install"
  done
  [ -f "$cache/prefix/.qtbase" ] && [ -f "$cache/prefix/.openssl" ] || fail "$name: no installed marks"
done

# Installed, both are skipped: only the client is built.
: >"$LOG"
run || fail "a run after the install failed"
[ "$(paste -sd, "$LOG")" = client ] || fail "a run after the install did '$(paste -sd, "$LOG")'"

[ "$failures" -eq 0 ] && echo "build-windows resumes only unchanged trees"
exit $((failures > 0))
