#!/usr/bin/env bash
# Sells phone credit as an agent does, with real key presses and clicks: the
# number typed into 充值号码 and looked up on leaving it, 立即充值, the
# transaction password in 充值确认, and the new row followed by the poll from
# "已提交" to "成功". Screenshots of each step are kept.
#
# usage: selling.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly NUMBER=13912345678   # 上海移动; a number ending in 8 succeeds

# Places inside the main window and the confirmation dialog, in pixels; the
# layout is fixed, so they stay where they are.
readonly SUBMIT_X=121 SUBMIT_Y=230
readonly PASSWORD_X=173 PASSWORD_Y=187

session() {
  start_client
  local main confirm
  main=$(close_notice_of_the_day)
  look_up_number "$main" "$NUMBER"
  snap 1-number-looked-up

  click_in "$main" "$SUBMIT_X" "$SUBMIT_Y"
  confirm=$(window_id 充值确认 10) || fail "立即充值 did not open the confirmation"
  snap 2-confirmation
  click_in "$confirm" "$PASSWORD_X" "$PASSWORD_Y"
  type_in "$confirm" 123456
  key_in "$confirm" Return
  wait_for_request /api/order/submit.asp 10 || fail "the order was not submitted"
  sleep 1
  snap 3-submitted

  # The poll runs at the first tick of its 30 s timer after the reply.
  wait_for_request /api/order/check.asp 45 || fail "the order was never polled"
  sleep 1
  snap 4-polled
  stop_client
}

after_session() {
  grep '"path":"/api/order/submit.asp"' "$work/requests.jsonl" |
    grep -q "account=$NUMBER&amount=10&seprice=10.00&partner=0&paypass=hidden-16-58fc264a" ||
    fail "the submission did not carry the number, amount, sell price and password digest"
  grep '"path":"/api/order/check.asp"' "$work/requests.jsonl" | grep -q '"body":"UserId = 10001' ||
    fail "the poll did not ask about the account's orders"
  # The account paid the purchase price of 10 yuan on Marbel快充: 9.85 of its 500.00.
  # The reply is GBK: read as bytes, so a Chinese message before the tag cannot stop the match.
  local balance
  balance=$(ask_as_client /api/user/balance.asp | LC_ALL=C sed -nE 's/.*<balance>([^<]*)<.*/\1/p')
  [ "$balance" = "490.15" ] || fail "the balance after the sale is '$balance', not 490.15"
  echo "e2e: the sale's screenshots are in $artifacts"
}

e2e_main "$@" --settle-ms 1000
