#!/usr/bin/env bash
# The notification icon under a real tray (trayer) and window manager
# (openbox), driven while a modal window is open, as a busy agent does: its
# menu opens over 系统设置 and 切换帐号 closes the settings for the login; a
# double click over the About box brings the hidden main window back; and
# 退出系统 over the About box ends the client.
#
# usage: tray.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

# The tray stands in the screen's top right corner and holds the client's icon alone.
readonly ICON_X=1012 ICON_Y=12
# 登录 inside the login window, in pixels.
readonly LOGIN_X=156 LOGIN_Y=174

# Right-clicks the icon and chooses from its menu with the keys $@.
tray_menu() {
  xdotool mousemove "$ICON_X" "$ICON_Y" click 3
  sleep 0.7
  xdotool key "$@"
  sleep 1
}

session() {
  command -v trayer >/dev/null || fail "trayer is missing (scripts/install-deps)"
  start_window_manager
  trayer --edge top --align right --widthtype request --height 24 --transparent false >"$work/trayer.out" 2>&1 &
  local tray=$!
  trap 'kill '"$tray"' '"$wm_pid"' 2>/dev/null || true' EXIT
  sleep 1
  start_client
  local main settings about logins
  main=$(close_notice_of_the_day)

  # 切换帐号 over 系统设置.
  click_in "$main" "$SETTINGS_X" "$TOOL_Y"
  settings=$(window_id 系统设置 10) || fail "系统设置 did not open"
  tray_menu Down Down Return
  snap 1-change-account
  window_id 客户端登录 5 >/dev/null || fail "切换帐号 from the icon's menu over 系统设置 opened no login"
  wait_gone "$settings" || fail "切换帐号 left 系统设置 open"

  # The login remembers the password.
  logins=$(requests_to /page/common/noticelist.asp)
  click_in "$(window_id 客户端登录 1)" "$LOGIN_X" "$LOGIN_Y"
  wait_for_request /page/common/noticelist.asp 20 "$logins" || fail "logging in again did not finish"
  sleep 1
  main=$(close_notice_of_the_day)

  # Hidden in the tray, the About box open: a double click on the icon brings the main window back.
  xdotool windowminimize "$main"
  wait_gone "$main" || fail "the minimised main window did not go to the tray"
  tray_menu Down Return
  about=$(window_id 关于 5) || fail "关于Tovalu did not open the About box"
  xdotool mousemove "$ICON_X" "$ICON_Y" click --repeat 2 --delay 120 1
  window_id "$MAIN_WINDOW" 5 >/dev/null || fail "a double click on the icon over the About box did not bring the main window back"
  snap 2-restored

  # 退出系统 over the About box.
  tray_menu Up Return
  local i
  for ((i = 0; i < 100; i++)); do kill -0 "$client_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$client_pid" 2>/dev/null && { snap 3-still-running; fail "退出系统 from the icon's menu over the About box did not end the client"; }
  wait "$client_pid" || fail "the client ended with status $? after 退出系统"
}

e2e_main "$@"
