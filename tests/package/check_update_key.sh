#!/usr/bin/env bash
# The update-key guard of the build against keys in every form a release
# engineer could hand it: the development key however it is armoured never
# reaches a Release build, and only Ed25519 public keys configure at all.
#
# usage: check_update_key.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
dev="$here/../keys/update-test.pub.pem"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The variants, made at test time.
cp "$dev" "$tmp/dev.pem"
{ cat "$dev"; echo; } >"$tmp/dev-extra-newline.pem"
sed 's/$/\r/' "$dev" >"$tmp/dev-crlf.pem"
{ echo "Tovalu update key"; echo "-----BEGIN PUBLIC KEY-----";
  sed '1d;$d' "$dev" | fold -w 16; echo "-----END PUBLIC KEY-----"; } >"$tmp/dev-rewrapped.pem"
# The last base64 digit carries two bits no decoder reads: c (011100) and d
# (011101) decode to the same key.
sed '2s/c=$/d=/' "$dev" >"$tmp/dev-spare-bits.pem"
grep -q 'd=$' "$tmp/dev-spare-bits.pem"
cp "$here/../keys/update-test.pem" "$tmp/dev-private.pem"
openssl genpkey -algorithm ed25519 -out "$tmp/own-private.pem" 2>/dev/null
openssl pkey -in "$tmp/own-private.pem" -pubout -out "$tmp/own.pem"
sed 's/$/\r/' "$tmp/own.pem" >"$tmp/own-crlf.pem"
openssl genpkey -algorithm rsa -pkeyopt rsa_keygen_bits:1024 2>/dev/null |
  openssl pkey -pubout -out "$tmp/rsa.pem"
openssl genpkey -algorithm ec -pkeyopt ec_paramgen_curve:P-256 2>/dev/null |
  openssl pkey -pubout -out "$tmp/ec.pem"
openssl genpkey -algorithm ed448 2>/dev/null | openssl pkey -pubout -out "$tmp/ed448.pem"
openssl pkey -pubin -in "$tmp/own.pem" -outform DER -out "$tmp/own.der"
: >"$tmp/empty.pem"
{ cat "$tmp/own.pem" "$dev"; } >"$tmp/two-keys.pem"

own=$(sed '1d;$d' "$tmp/own.pem")
devbody=$(sed '1d;$d' "$dev")

failures=0
# expect BUILD_TYPE KEY accepted KEY_COMPILED_IN | expect BUILD_TYPE KEY refused REASON
expect() {
  local type=$1 key=$2 outcome=$3 detail=$4
  local name=${key##*/} out status=0 got=accepted
  out=$(cmake -DKEY="$key" -DBUILD_TYPE="$type" -P "$here/update_key.cmake" 2>&1) || status=$?
  [ "$status" -eq 0 ] || got=refused
  if [ "$got" != "$outcome" ]; then
    echo "FAIL: $type ${name:-(no key)}: $got, expected $outcome"
  elif [ "$got" = accepted ] && [ "$out" != "$detail" ]; then
    echo "FAIL: $type ${name:-(no key)}: compiled in $out, expected $detail"
  elif [ "$got" = refused ] && ! tr -s " \n" "  " <<<"$out" | grep -qF "$detail"; then
    echo "FAIL: $type ${name:-(no key)}: refused without saying \"$detail\""
  else
    echo "ok: $type ${name:-(no key)}: $got"
    return
  fi
  echo "$out" | sed 's/^/    /'
  failures=$((failures + 1))
}

expect Release "" refused "not the development key"
for variant in dev dev-extra-newline dev-crlf dev-rewrapped dev-spare-bits; do
  expect Release "$tmp/$variant.pem" refused "not the development key"
  expect MinSizeRel "$tmp/$variant.pem" refused "not the development key"
done
expect Release "$tmp/own.pem" accepted "$own"
expect Release "$tmp/own-crlf.pem" accepted "$own"
expect RelWithDebInfo "" accepted "$devbody"
expect Debug "$tmp/dev-rewrapped.pem" accepted "$devbody"
# Whatever the build, a key that could never verify an update stops it.
for type in Release Debug; do
  expect "$type" "$tmp/dev-private.pem" refused "is a private key"
  expect "$type" "$tmp/own-private.pem" refused "is a private key"
  expect "$type" "$tmp/rsa.pem" refused "is not an Ed25519 key"
  expect "$type" "$tmp/ec.pem" refused "is not an Ed25519 key"
  expect "$type" "$tmp/ed448.pem" refused "is not an Ed25519 key"
  expect "$type" "$tmp/own.der" refused "must hold one PEM public key"
  expect "$type" "$tmp/empty.pem" refused "must hold one PEM public key"
  expect "$type" "$tmp/two-keys.pem" refused "must hold one PEM public key"
  expect "$type" "$tmp/missing.pem" refused "does not exist"
done

[ "$failures" -eq 0 ] || { echo "$failures variants of the update key were judged wrongly"; exit 1; }
