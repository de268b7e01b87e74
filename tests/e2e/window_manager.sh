#!/usr/bin/env bash
# The receipt under a real window manager (openbox), which draws the caption
# in a font and beside buttons of its own and may cut "打印小票(双击窗体打印)":
# the window says its instruction below the paper, a double click there
# prints, and the printed PDF's text is the characters printed.
#
# usage: window_manager.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

readonly ROW_X=50 ROW_Y=292   # the first order of the list: today's, successful
readonly PRINT=4              # 订单打印 in the list's menu
readonly HINT_HEIGHT=20       # the instruction's strip below the paper

session() {
  start_window_manager
  start_private_cups
  trap 'kill "$(cat "$work/cups/cupsd.pid" 2>/dev/null)" 2>/dev/null || true; kill '"$wm_pid"' 2>/dev/null || true' EXIT
  start_client
  local main receipt width height
  main=$(close_notice_of_the_day)
  receipt=$(menu_open "$main" "$ROW_X" "$ROW_Y" "$PRINT" "打印小票(双击窗体打印)") || fail "the receipt did not open"
  sleep 0.5
  snap 1-receipt
  eval "$(xdotool getwindowgeometry --shell "$receipt")"
  width=$WIDTH height=$HEIGHT
  xdotool mousemove --window "$receipt" $((width / 2)) $((height - HINT_HEIGHT / 2)) click --repeat 2 --delay 80 1
  wait_for "$work/cups/out/receipt.pdf" 30 . || fail "a double click on the instruction did not print"
  sleep 1
  cp "$work/cups/out/receipt.pdf" "$artifacts/receipt.pdf"
  local text
  text=$(pdftotext "$work/cups/out/receipt.pdf" -)
  grep -q "充值金额:" <<<"$text" || fail "the printed PDF does not read 充值金额: ($text)"
  grep -q "技术支持" <<<"$text" || fail "the printed PDF does not read 技术支持 ($text)"
  if grep -q "双击" <<<"$text"; then fail "the instruction was printed"; fi
  stop_client
}

E2E_EXTRA_SETTINGS="PrinterName=Receipts,Local Raw Printer," e2e_main "$@"
