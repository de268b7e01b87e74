#!/usr/bin/env bash
# Double-clicks 立即充值 right after typing a number, as a hurried agent does,
# while the service takes 2.5 s to look numbers up: the clicks wait for the
# lookup, and one 充值确认 opens. Closing it (by Escape, or by confirming)
# opens no second one. Three gaps between the two clicks.
#
# usage: double_click.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly SUBMIT_X=121 SUBMIT_Y=230
readonly PASSWORD_X=173 PASSWORD_Y=187

# Types number $2 into 充值号码 of main window $1 and double-clicks 立即充值
# with $3 seconds between the clicks; prints the id of the 充值确认 that opens.
# The promotion "Marbel活动" opens once, at a random moment after start-up,
# and takes the focus from the window: a round it interrupts is done again.
double_click_submit() {
  local attempt
  for attempt in 1 2; do
    try_double_click "$@" && return 0
    window_id Marbel活动 1 >/dev/null || break
  done
  fail "立即充值 double-clicked $3 s apart opened no confirmation"
}

try_double_click() {
  local looked_up
  looked_up=$(requests_to /api/item/mbdetail.asp)
  curl -s -X POST "http://$host/_admin/faults?path=/api/item/mbdetail.asp&kind=slow&delay_ms=2500" |
    grep -q '"ok":true' || fail "the slow fault could not be armed"
  click_in "$1" "$MOBILE_X" "$MOBILE_Y"
  key_in "$1" ctrl+a BackSpace
  type_in "$1" "$2"
  xdotool mousemove --window "$1" "$SUBMIT_X" "$SUBMIT_Y" click 1 sleep "$3" click 1
  window_id 充值确认 10 || return 1
  [ "$(requests_to /api/item/mbdetail.asp)" -eq $((looked_up + 1)) ] ||
    fail "the number was not looked up exactly once before the confirmation"
}

# Fails when a 充值确认 opens within two seconds.
no_second_confirmation() {
  if window_id 充值确认 2 >/dev/null; then
    snap "second-confirmation-$1"
    fail "a second 充值确认 opened after the first was closed ($1)"
  fi
}

session() {
  start_client
  local main confirm gap number=13912345670
  main=$(close_notice_of_the_day)

  for gap in 0.12 0.25; do
    number=$((number + 1))
    confirm=$(double_click_submit "$main" "$number" "$gap")
    snap "confirmation-$gap"
    key_in "$confirm" Escape
    no_second_confirmation "closed, $gap s apart"
  done

  # Confirmed: the order goes out once.
  confirm=$(double_click_submit "$main" 13912345678 0.6)
  click_in "$confirm" "$PASSWORD_X" "$PASSWORD_Y"
  type_in "$confirm" 123456
  key_in "$confirm" Return
  wait_for_request /api/order/submit.asp 10 || fail "the confirmed order was not submitted"
  no_second_confirmation "confirmed, 0.6 s apart"
  [ "$(requests_to /api/order/submit.asp)" -eq 1 ] || fail "the double click submitted $(requests_to /api/order/submit.asp) orders"
  snap submitted
  stop_client
}

e2e_main "$@"
