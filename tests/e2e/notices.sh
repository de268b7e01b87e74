#!/usr/bin/env bash
# Opens the notices with 查看公告 on the main window, as an agent does after
# closing the notice of the day, and switches to the maintenance bulletins.
# Screenshots of both lists are kept.
#
# usage: notices.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# The bar 维护公告 at the bottom of the notice window, in pixels.
readonly BULLETINS_X=150 BULLETINS_Y=319

session() {
  start_client
  local main notice bulletins
  main=$(close_notice_of_the_day)
  bulletins=$(requests_to /api/sys/maintenance.asp)
  click_in "$main" "$NOTICES_X" "$TOOL_Y"
  notice=$(window_id 系统公告 10) || fail "查看公告 did not open the notices"
  # The lists are read once the window has faded in.
  wait_for_request /api/sys/maintenance.asp 10 "$bulletins" || fail "the notice window read no bulletins"
  sleep 1
  snap 1-notices
  click_in "$notice" "$BULLETINS_X" "$BULLETINS_Y"
  snap 2-bulletins
  key_in "$notice" Escape
  sleep 1
  window_id 系统公告 1 >/dev/null && fail "Escape did not close the notices"
  stop_client
}

after_session() {
  # The notice of the day and 查看公告 each read both lists.
  [ "$(grep '"path":"/page/common/noticelist.asp"' "$work/requests.jsonl" | grep -c '"query":"sysid=2&pagesize=5"')" = 2 ] ||
    fail "the notices were not read twice with sysid=2&pagesize=5"
  [ "$(grep '"path":"/api/sys/maintenance.asp"' "$work/requests.jsonl" | grep -c '"query":"matype=1"')" = 2 ] ||
    fail "the bulletins were not read twice with matype=1"
  echo "e2e: the notices' screenshots are in $artifacts"
}

e2e_main "$@"
