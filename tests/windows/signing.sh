#!/usr/bin/env bash
# scripts/windows/sign, as the Windows build uses it, with a throwaway
# code-signing certificate: a signed program and library verify, a file
# changed after signing does not, nothing is signed without a certificate;
# and, where makensis is installed, the client's installer script signs the
# installer and the uninstaller it carries.
#
# usage: signing.sh SOURCE_DIR VERSION
set -euo pipefail
command -v osslsigncode >/dev/null || { echo "osslsigncode not installed (scripts/install-deps windows)"; exit 77; }

source_dir=$1
version=$2
sign=$source_dir/scripts/windows/sign
triplet=x86_64-w64-mingw32
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
verifies() { osslsigncode verify -CAfile "$tmp/cert.pem" -in "$1" >"$tmp/verify.log" 2>&1; }

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tovalu test signing" \
  -addext "extendedKeyUsage=codeSigning" -addext "keyUsage=digitalSignature" \
  -keyout "$tmp/key.pem" -out "$tmp/cert.pem" 2>/dev/null
export SIGN_CERT=$tmp/cert.pem SIGN_KEY=$tmp/key.pem

# A small program and a small library for Windows.
printf 'int main(void) { return 0; }\n' >"$tmp/program.c"
printf '__declspec(dllexport) int answer(void) { return 42; }\n' >"$tmp/library.c"
$triplet-gcc-posix -O2 -o "$tmp/program.exe" "$tmp/program.c"
$triplet-gcc-posix -O2 -shared -o "$tmp/library.dll" "$tmp/library.c"
cp "$tmp/program.exe" "$tmp/unsigned.exe"

# Without a certificate nothing is signed.
if SIGN_CERT= "$sign" "$tmp/unsigned.exe" 2>"$tmp/refusal"; then
  fail "signed without a certificate"
fi
grep -q SIGN_CERT "$tmp/refusal" || fail "the refusal does not say what is missing: $(cat "$tmp/refusal")"
cmp -s "$tmp/program.exe" "$tmp/unsigned.exe" || fail "the refused file was changed"
verifies "$tmp/unsigned.exe" && fail "an unsigned program verifies"

"$sign" "$tmp/program.exe" "$tmp/library.dll"
for file in program.exe library.dll; do
  verifies "$tmp/$file" || fail "$file does not verify: $(tail -5 "$tmp/verify.log")"
  # One byte of the code changed after signing.
  cp "$tmp/$file" "$tmp/changed-$file"
  offset=$(( $(stat -c %s "$tmp/$file") / 4 ))
  byte=$(od -An -tu1 -j "$offset" -N1 "$tmp/$file" | tr -d ' ')
  printf "\\$(printf %03o $(( (byte + 1) % 256 )))" |
    dd of="$tmp/changed-$file" bs=1 seek="$offset" conv=notrunc 2>/dev/null
  verifies "$tmp/changed-$file" && fail "$file changed after signing still verifies"
  grep -q "MISMATCH" "$tmp/verify.log" || fail "$file changed: not refused for its digest: $(tail -5 "$tmp/verify.log")"
done

# The installer script's hooks sign the installer and, before it is packed
# into the installer, the uninstaller; a stand-in for the sign script keeps
# a copy of what it signed.
if command -v makensis >/dev/null; then
  staging=$tmp/staging
  mkdir -p "$staging"
  cp "$tmp/program.exe" "$staging/tovalu.exe"
  convert -size 32x32 xc:red "$staging/tovalu.ico"
  echo '  File "/oname=tovalu.exe" "'"$staging"'/tovalu.exe"' >"$tmp/install-files.nsh"
  echo '  Delete "$INSTDIR\tovalu.exe"' >"$tmp/uninstall-files.nsh"
  sed "s/@PROJECT_VERSION@/$version/g" "$source_dir/packaging/windows/tovalu.nsi.in" >"$tmp/tovalu.nsi"
  cat >"$tmp/keeping-sign" <<EOF
#!/bin/sh
"$sign" "\$1" && cp "\$1" "$tmp/signed-\$(date +%s%N).exe"
EOF
  chmod +x "$tmp/keeping-sign"
  makensis -V2 -DSTAGING="$staging" -DFILELISTS="$tmp" -DOUTFILE="$tmp/setup.exe" \
    -DSIGN="$tmp/keeping-sign" "$tmp/tovalu.nsi" >"$tmp/makensis.log" 2>&1 ||
    fail "makensis failed: $(tail -5 "$tmp/makensis.log")"
  verifies "$tmp/setup.exe" || fail "the installer does not verify: $(tail -5 "$tmp/verify.log")"
  shopt -s nullglob
  kept=("$tmp"/signed-*.exe)
  [ ${#kept[@]} -eq 2 ] || fail "the hooks signed ${#kept[@]} files, not the uninstaller and the installer"
  verifies "${kept[0]}" || fail "the uninstaller does not verify: $(tail -5 "$tmp/verify.log")"
  cmp -s "${kept[1]}" "$tmp/setup.exe" || fail "the second file signed is not the installer"
else
  echo "makensis not installed (scripts/install-deps windows): the installer's signing is not tried"
fi

[ "$failures" -eq 0 ] && echo "signed files verify; changed or unsigned ones do not"
exit $((failures > 0))
