#!/usr/bin/env bash
# Types a number into 充值号码 and clicks 立即充值 at once while the number
# lookup gets no answer (the service cannot be reached): the agent is told so
# ("失败"), and the click that left the field is not replayed into the
# misleading "归属地未获取到".
#
# usage: unreachable_lookup.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly NUMBER=13912345678
readonly SUBMIT_X=121 SUBMIT_Y=230

session() {
  start_client
  local main failure
  main=$(close_notice_of_the_day)
  curl -s -X POST "http://$host/_admin/faults?path=/api/item/mbdetail.asp&kind=drop&count=5" |
    grep -q '"ok":true' || fail "the drop fault could not be armed"

  click_in "$main" "$MOBILE_X" "$MOBILE_Y"
  type_in "$main" "$NUMBER"
  xdotool mousemove --window "$main" "$SUBMIT_X" "$SUBMIT_Y" click 1
  failure=$(window_id 失败 10) || fail "an unanswered lookup was not told"
  snap unreachable
  key_in "$failure" Return
  sleep 1
  if window_id 警告 2 >/dev/null; then
    fail "the click was replayed into a check of the missing region"
  fi
  if window_id 充值确认 1 >/dev/null; then
    fail "a confirmation opened for a number that was not looked up"
  fi
  stop_client
}

e2e_main "$@"
