#!/usr/bin/env bash
# Starts tovalu-service and the real tovalu under Xvfb with the demo account
# set to log in automatically, waits until the login has run its last step,
# and keeps a screenshot of the main window.
#
# usage: main_window.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

session() {
  start_client
  snap main-window
  stop_client
}

after_session() {
  # Only a successful login goes on to the account information and the balance.
  local path
  for path in /api/user/login.asp /api/user/information.asp /api/user/balance.asp; do
    [ "$(requests_to "$path")" -gt 0 ] || fail "no request to $path"
  done
  [ -s "$artifacts/main-window.png" ] || fail "no screenshot"
  echo "e2e: the main window after login is in $artifacts/main-window.png"
}

e2e_main "$@"
