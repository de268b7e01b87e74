#!/usr/bin/env bash
# Hides the purchase prices with 系统设置: a number looked up shows its price,
# 默认隐藏充值进价 ticked and 应用 pressed hide it on the main window at once,
# and 取消 then keeps what was applied. Screenshots of each step are kept.
#
# usage: settings.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Places inside the settings dialog, in pixels.
readonly HIDE_PRICE_X=122 HIDE_PRICE_Y=67
readonly APPLY_X=440 APPLY_Y=322 CANCEL_X=360 CANCEL_Y=322
# The purchase price beside "进价:" on the main window: width, height, left, top.
readonly PRICE_AREA=(70 24 200 192)

# The price area of main window $1 cut from screenshot $2.
price_area() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  convert "$artifacts/$2.png" -crop "${PRICE_AREA[0]}x${PRICE_AREA[1]}+$((X + PRICE_AREA[2]))+$((Y + PRICE_AREA[3]))" \
    +repage "$work/$2-price.png"
}

session() {
  start_client
  local main dialog changed
  main=$(close_notice_of_the_day)
  look_up_number "$main" 13912345678
  snap 1-price-shown

  click_in "$main" "$SETTINGS_X" "$TOOL_Y"
  dialog=$(window_id 系统设置 10) || fail "系统设置 did not open the settings"
  click_in "$dialog" "$HIDE_PRICE_X" "$HIDE_PRICE_Y"
  click_in "$dialog" "$APPLY_X" "$APPLY_Y"
  snap 2-applied
  grep -q '^ShowPrice=1' "$work/client/config.ini" || fail "应用 did not save 默认隐藏充值进价"
  click_in "$dialog" "$CANCEL_X" "$CANCEL_Y"
  window_id 系统设置 1 >/dev/null && fail "取消 did not close the settings"
  snap 3-price-hidden

  price_area "$main" 1-price-shown
  price_area "$main" 3-price-hidden
  changed=$(compare -metric AE "$work/1-price-shown-price.png" "$work/3-price-hidden-price.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt 20 ] || fail "the price on the main window did not change after 应用"
  grep -q '^ShowPrice=1' "$work/client/config.ini" || fail "取消 undid what was applied"
  stop_client
}

after_session() {
  echo "e2e: the settings' screenshots are in $artifacts"
}

e2e_main "$@"
