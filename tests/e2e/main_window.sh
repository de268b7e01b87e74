#!/usr/bin/env bash
# Starts tovalu-service and the real tovalu under Xvfb with the demo account
# set to log in automatically, waits until the login has run its last step,
# and keeps a screenshot of the main window.
#
# usage: main_window.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
# (inside the X server it runs itself as: main_window.sh --session WORK_DIR ARTIFACT_DIR)
set -euo pipefail

fail() {
  echo "e2e: $*" >&2
  exit 1
}

# Waits up to $2 seconds until file $1 holds a line matching $3.
wait_for() {
  for _ in $(seq $(($2 * 10))); do
    grep -q -- "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Inside the X server: the client, then the screenshot.
session() {
  local work=$1 artifacts=$2
  LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 XDG_RUNTIME_DIR="$work" "$work/client/tovalu" >"$work/client.out" 2>&1 &
  local client_pid=$!
  # The notice of the day is the login's last request; the panel is filled by then.
  if ! wait_for "$work/requests.jsonl" 30 '"path":"/page/common/noticelist.asp"'; then
    kill "$client_pid" 2>/dev/null || true
    return 1
  fi
  sleep 1.5
  mkdir -p "$artifacts"
  import -window root "$artifacts/main-window.png"
  kill -0 "$client_pid" 2>/dev/null || return 1
  kill "$client_pid"
}

if [ "${1:-}" = "--session" ]; then
  session "$2" "$3"
  exit
fi

client=$1
service=$2
artifacts=$3
work=$(mktemp -d)
service_pid=
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$service" --listen 127.0.0.1:0 --request-log "$work/requests.jsonl" >"$work/service.out" 2>"$work/service.err" &
service_pid=$!
wait_for "$work/service.out" 10 '^listening ' || fail "the service did not start"
host=$(sed -n 's/^listening //p' "$work/service.out" | head -n 1)

# The client reads config.ini beside its executable, so it runs from a folder of its own.
mkdir "$work/client"
cp "$client" "$work/client/tovalu"
cat >"$work/client/config.ini" <<INI
[Setting]
PrimaryApiHost=$host
BackupApiHost=$host
PortalHost=$host
AuxApiHost=$host
LoginName=demo
PassWord=49ba59abbe56e057
SavePass=1
AutoLogin=1
NoSafeInfo=1
SkinName=116.she
INI

xvfb-run -a -s "-screen 0 1024x768x24" "$0" --session "$work" "$artifacts" ||
  fail "the client did not log in: $(cat "$work/client.out" 2>/dev/null)"

# Only a successful login goes on to the account information and the balance.
for path in /api/user/login.asp /api/user/information.asp /api/user/balance.asp; do
  grep -q "\"path\":\"$path\"" "$work/requests.jsonl" || fail "no request to $path"
done
[ -s "$artifacts/main-window.png" ] || fail "no screenshot"
echo "e2e: the main window after login is in $artifacts/main-window.png"
