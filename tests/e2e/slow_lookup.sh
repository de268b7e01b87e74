#!/usr/bin/env bash
# Types a number into 充值号码 and clicks 立即充值 at once, as an agent does,
# while the service takes 1.5 s to look numbers up: the click that left the
# field waits for the lookup and then opens 充值确认, without a second click.
#
# usage: slow_lookup.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly NUMBER=13912345678   # 上海移动
readonly SUBMIT_X=121 SUBMIT_Y=230

session() {
  start_client
  local main looked_up
  main=$(close_notice_of_the_day)
  curl -s -X POST "http://$host/_admin/faults?path=/api/item/mbdetail.asp&kind=slow&delay_ms=1500" |
    grep -q '"ok":true' || fail "the slow fault could not be armed"
  looked_up=$(requests_to /api/item/mbdetail.asp)

  click_in "$main" "$MOBILE_X" "$MOBILE_Y"
  type_in "$main" "$NUMBER"
  xdotool mousemove --window "$main" "$SUBMIT_X" "$SUBMIT_Y" click 1
  window_id 充值确认 10 >/dev/null || fail "立即充值 clicked right after typing did not open the confirmation"
  snap confirmation
  [ "$(requests_to /api/item/mbdetail.asp)" -eq $((looked_up + 1)) ] ||
    fail "the number was not looked up exactly once before the confirmation"
  key_in "$(window_id 充值确认)" Escape
  stop_client
}

e2e_main "$@"
