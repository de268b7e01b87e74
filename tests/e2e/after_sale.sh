#!/usr/bin/env bash
# After the sale, as an agent does it with clicks and keys: search today's
# order by number and day, open its details and change its remark, print its
# receipt on a virtual printer, add its number to the phone book, close the
# phone book and open it again. Screenshots of each step are kept.
#
# usage: after_sale.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly NUMBER=13912345678   # today's successful order of the demo account: only those print

# Places inside the windows, in pixels; the layouts are fixed.
readonly NUMBER_X=96 NUMBER_Y=433          # the search's 号码
readonly DAY_X=228 DAY_Y=433               # the search's 日期
readonly FIND_X=288 FIND_Y=433             # 查
readonly ROW_X=50 ROW_Y=292                # the first order of the list
readonly REMARK_X=146 REMARK_Y=320         # 订单备注 in 订单详情
readonly CHANGE_X=233 CHANGE_Y=320         # its 改
readonly NAME_X=95 NAME_Y=284              # 客户名 in 常用电话簿
readonly ADD_X=96 ADD_Y=318                # 添加
readonly BOOK_X=258 BOOK_Y=145             # the phone book beside 充值号码
# The context menu's items.
readonly ADD_TO_BOOK=1 DETAILS=3 PRINT=4

# The day's cell in the picker: the month's days in rows of seven from its
# first place, 26 pixels apart.
pick_day() {
  local picker=$1 day=$2
  click_in "$picker" $((18 + 26 * ((day - 1) % 7))) $((45 + 26 * ((day - 1) / 7)))
}

session() {
  start_private_cups
  trap 'kill "$(cat "$work/cups/cupsd.pid" 2>/dev/null)" 2>/dev/null || true' EXIT
  start_client
  local main picker details receipt book
  main=$(close_notice_of_the_day)

  click_in "$main" "$SEARCH_X" "$TOOL_Y"
  click_in "$main" "$NUMBER_X" "$NUMBER_Y"
  type_in "$main" "$NUMBER"
  click_in "$main" "$DAY_X" "$DAY_Y"
  picker=$(window_id 日期设置 10) || fail "the date picker did not open"
  wait_for_request /api/order/listcount.asp 10 || fail "the picker did not load the month's order counts"
  snap 1-date-picker
  pick_day "$picker" "$(date +%-d)"
  local before
  before=$(requests_to /api/order/list.asp)
  click_in "$main" "$FIND_X" "$FIND_Y"
  wait_for_request /api/order/list.asp 10 "$before" || fail "查 did not search"
  sleep 1
  snap 2-found

  details=$(menu_open "$main" "$ROW_X" "$ROW_Y" "$DETAILS" 订单详情) || fail "订单详情 did not open"
  click_in "$details" "$REMARK_X" "$REMARK_Y"
  type_in "$details" "cash"
  click_in "$details" "$CHANGE_X" "$CHANGE_Y"
  wait_for_request /api/order/remark.asp 10 || fail "the remark was not sent"
  sleep 0.5
  snap 3-details
  key_in "$details" Escape

  receipt=$(menu_open "$main" "$ROW_X" "$ROW_Y" "$PRINT" "打印小票(双击窗体打印)") || fail "the receipt did not open"
  snap 4-receipt
  xdotool mousemove --window "$receipt" 60 60 click --repeat 2 --delay 80 1
  wait_for "$work/cups/out/receipt.pdf" 30 . || fail "the receipt did not reach the printer"

  book=$(menu_open "$main" "$ROW_X" "$ROW_Y" "$ADD_TO_BOOK" 常用电话簿) || fail "添至号簿 did not open the phone book"
  click_in "$book" "$NAME_X" "$NAME_Y"
  type_in "$book" "Zhang"
  click_in "$book" "$ADD_X" "$ADD_Y"
  snap 5-phone-book
  key_in "$book" Escape
  sleep 1
  click_in "$main" "$BOOK_X" "$BOOK_Y"
  window_id 常用电话簿 10 >/dev/null || fail "the phone book did not open again"
  snap 6-phone-book-again
  stop_client
}

after_session() {
  grep '"path":"/api/order/list.asp"' "$work/requests.jsonl" | tail -n 1 |
    grep -q "account=$NUMBER&starttime=$(date +%Y-%m-%d)+00%3A00%3A00" ||
    fail "the search did not ask for the number on the chosen day"
  grep '"path":"/api/order/remark.asp"' "$work/requests.jsonl" | grep -q '&remark=cash"' ||
    fail "the remark change did not carry the new remark"
  pdftotext "$work/cups/out/receipt.pdf" - | grep -q "$NUMBER" || fail "the printed receipt does not show the number"
  cp "$work/cups/out/receipt.pdf" "$artifacts/receipt.pdf"
  # pb.db is one line, ended by CR LF.
  [ "$(tr -d '\r\n' <"$work/client/pb.db")" = "Zhang/$NUMBER" ] || fail "pb.db holds '$(cat "$work/client/pb.db")'"
  echo "e2e: the after-sale screenshots and the receipt are in $artifacts"
}

E2E_EXTRA_SETTINGS="PrinterName=Receipts,Local Raw Printer," e2e_main "$@"
