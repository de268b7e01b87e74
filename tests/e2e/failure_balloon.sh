#!/usr/bin/env bash
# The failure balloon under a real window manager (openbox). It takes no
# clicks: a double click on an order under it reaches the list, which orders
# that number again. It gives way to 订单查询: shown over the place where the
# panel opens, it goes when the panel opens, and a click where it stood
# reaches the panel's 号码, whose number the search then asks for.
#
# usage: failure_balloon.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# Places inside the main window, in pixels; the layout is fixed. The list's
# first and last orders (today's latest and yesterday's earliest) are made to
# fail; a failed order's balloon hangs below its row. The first one's covers
# the orders below it, the last one's the place of the search's 号码.
readonly ROW_X=50 FIRST_Y=292
readonly UNDER=18912345677 UNDER_Y=340   # yesterday's latest, the fourth order
readonly NUMBER=010-62345678 LAST_Y=388  # the seventh and last
readonly NUMBER_X=96 NUMBER_Y=433

# Fails the first and last orders of the demo account's list (yesterday's and today's).
fail_first_and_last_orders() {
  local orders orderid
  orders=$(ask_as_client /api/order/list.asp | LC_ALL=C grep -o '<orderid>[0-9]*' | cut -d '>' -f 2)
  [ "$(wc -l <<<"$orders")" -eq 7 ] || fail "the demo account's list does not hold 7 orders: $orders"
  for orderid in $(head -n 1 <<<"$orders") $(tail -n 1 <<<"$orders"); do
    curl -s --data "orderid=$orderid&status=3" "http://$host/_admin/orders/status" | grep -q '"ok":true' ||
      fail "order $orderid could not be made to fail"
  done
}

# Prints the id of a visible window of the client, other than main window $1,
# that stands over the place ($2, $3) of the main window; fails if there is none.
window_over() {
  local main=$1 x y id
  eval "$(xdotool getwindowgeometry --shell "$main")"
  x=$((X + $2)) y=$((Y + $3))
  for id in $(xdotool search --onlyvisible --pid "$client_pid" 2>/dev/null); do
    [ "$id" = "$main" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
    if ((X <= x && x < X + WIDTH && Y <= y && y < Y + HEIGHT)); then
      echo "$id"
      return 0
    fi
  done
  return 1
}

# Waits up to 3 s for a window of the client to stand over ($2, $3) of main window $1.
wait_over() {
  local i
  for ((i = 0; i < 30; i++)); do
    window_over "$@" >/dev/null && return 0
    sleep 0.1
  done
  return 1
}

session() {
  start_window_manager
  trap 'kill '"$wm_pid"' 2>/dev/null || true' EXIT
  fail_first_and_last_orders
  start_client
  local main
  main=$(close_notice_of_the_day)

  # Takes no clicks: a double click through it orders the number under it again.
  click_in "$main" "$ROW_X" "$FIRST_Y"
  wait_over "$main" "$ROW_X" "$UNDER_Y" || fail "a click on the failed first order showed no balloon over the orders below"
  snap 1-balloon
  local looked_up
  looked_up=$(requests_to /api/item/mbdetail.asp)
  xdotool mousemove --window "$main" "$ROW_X" "$UNDER_Y" click --repeat 2 --delay 80 1
  sleep 0.5
  key_in "$main" Tab
  wait_for_request /api/item/mbdetail.asp 10 "$looked_up" || fail "a double click on the order under the balloon did not reach the list"
  grep '"path":"/api/item/mbdetail.asp"' "$work/requests.jsonl" | tail -n 1 | grep -q "$UNDER" ||
    fail "the number looked up is not the one of the order under the balloon"
  snap 2-ordered-again

  # Gives way to 订单查询.
  click_in "$main" "$ROW_X" "$LAST_Y"
  wait_over "$main" "$NUMBER_X" "$NUMBER_Y" || fail "a click on the failed last order showed no balloon over the search's 号码"
  snap 3-balloon-over-search

  # The pointer leaves the list without crossing it; the balloon stays until the panel opens.
  xdotool mousemove --window "$main" "$SEARCH_X" "$TOOL_Y"
  sleep 0.5
  window_over "$main" "$NUMBER_X" "$NUMBER_Y" >/dev/null || fail "the balloon went before the panel opened"
  xdotool click 1
  sleep 0.5
  snap 4-search-panel
  if window_over "$main" "$NUMBER_X" "$NUMBER_Y" >/dev/null; then fail "the balloon stayed over the search panel"; fi

  local searched
  searched=$(requests_to /api/order/list.asp)
  click_in "$main" "$NUMBER_X" "$NUMBER_Y"
  type_in "$main" "$NUMBER"
  key_in "$main" Return
  wait_for_request /api/order/list.asp 10 "$searched" || fail "Return in 号码 did not search"
  sleep 1
  snap 5-found
  stop_client
}

after_session() {
  grep '"path":"/api/order/list.asp"' "$work/requests.jsonl" | tail -n 1 | grep -q "account=$NUMBER&" ||
    fail "the search did not ask for the number typed where the balloon stood"
  echo "e2e: the failure balloon's screenshots are in $artifacts"
}

e2e_main "$@"
