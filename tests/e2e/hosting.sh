#!/usr/bin/env bash
# Starts and stops the offline hosting of the demo shop with 离线托管 on the
# main window: a keyword typed over the stored one, the transaction password,
# 启动托管, the service's message, then "已托管" and the service hosting the
# shop; 停止托管 ends it. Screenshots of each step are kept.
#
# usage: hosting.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly KEYWORD=huafei
# Places inside the hosting window, in pixels.
readonly KEYWORD_X=175 KEYWORD_Y=108
readonly PASSWORD_X=175 PASSWORD_Y=135
readonly SWITCH_X=310 SWITCH_Y=135

# The service's hosting state of the account, asked as the hosting window asks it.
hosting_state() {
  ask_as_client /api/monitor/third.asp
}

session() {
  start_client
  local main hosting message
  main=$(close_notice_of_the_day)
  click_in "$main" "$HOSTING_X" "$TOOL_Y"
  hosting=$(window_id 离线托管 10) || fail "离线托管 did not open the hosting window"
  wait_for_request /api/monitor/offlist.asp 10 || fail "the hosting window read no records"
  sleep 0.5
  snap 1-not-hosting

  click_in "$hosting" "$KEYWORD_X" "$KEYWORD_Y"
  key_in "$hosting" ctrl+a
  type_in "$hosting" "$KEYWORD"
  click_in "$hosting" "$PASSWORD_X" "$PASSWORD_Y"
  type_in "$hosting" 123456
  click_in "$hosting" "$SWITCH_X" "$SWITCH_Y"
  message=$(window_id 提示 10) || fail "启动托管 showed no message"
  snap 2-started
  key_in "$message" Return
  sleep 0.5
  snap 3-hosting
  hosting_state | grep -q '<ostatus>1</ostatus>' || fail "the service does not host the shop"
  hosting_state | grep -q "<mainkey>$KEYWORD</mainkey>" || fail "the service did not keep the keyword"

  click_in "$hosting" "$SWITCH_X" "$SWITCH_Y"
  wait_for_request /api/monitor/runoff.asp 10 1 || fail "停止托管 sent nothing"
  sleep 0.5
  snap 4-stopped
  hosting_state | grep -q '<ostatus>0</ostatus>' || fail "the service still hosts the shop"
  key_in "$hosting" Escape
  stop_client
}

after_session() {
  local switches
  switches=$(grep '"path":"/api/monitor/runoff.asp"' "$work/requests.jsonl")
  echo "$switches" | sed -n 1p | grep -q "openid=TB10001&mainkey=$KEYWORD&switch=1&.*&paypass=hidden-16-58fc264a" ||
    fail "the start did not carry the shop, keyword and password digest"
  echo "$switches" | sed -n 2p | grep -q "openid=1&mainkey=$KEYWORD&switch=0&" || fail "the stop did not send shop 1"
  echo "e2e: the hosting's screenshots are in $artifacts"
}

e2e_main "$@"
