# Shared steps of the end-to-end scripts: the real tovalu-service, the real
# client in a folder of its own with the demo account logging in by itself,
# an X server, and the agent's clicks and keys through xdotool.
#
# A script sources this file, defines session() (run inside the X server with
# $work, $host and $artifacts set) and ends with: e2e_main "$@"
# Its arguments are: TOVALU TOVALU_SERVICE ARTIFACT_DIR [service options...]

fail() {
  echo "e2e: $*" >&2
  # Inside the X server, the screen as it was when the step failed.
  if [ -n "${DISPLAY:-}" ] && [ -n "${artifacts:-}" ]; then
    mkdir -p "$artifacts" && import -window root "$artifacts/failed.png" 2>/dev/null || true
  fi
  exit 1
}

# Waits up to $2 seconds until file $1 holds a line matching $3.
wait_for() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    grep -q -- "$3" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Counts the requests to path $1 in the service's request log.
requests_to() {
  grep -c "\"path\":\"$1\"" "$work/requests.jsonl" 2>/dev/null || true
}

# Posts to path $1 as the client's account (demo) and prints the service's
# reply (GBK bytes). The request log keeps the client's own token masked, so
# the account signs in for a session of its own.
ask_as_client() {
  local login userid token
  login=$(curl -s "http://$host/api/user/login.asp?loginname=demo&password=49ba59abbe56e057&ver=167")
  userid=$(echo "$login" | LC_ALL=C sed -nE 's/.*<userid>([^<]*)<.*/\1/p')
  token=$(echo "$login" | LC_ALL=C sed -nE 's/.*<token>([^<]*)<.*/\1/p')
  curl -s --data "userid=$userid&token=$token" "http://$host$1"
}

# Waits up to $2 seconds until the request log holds more than $3 requests to path $1.
wait_for_request() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ "$(requests_to "$1")" -gt "${3:-0}" ] && return 0
    sleep 0.1
  done
  return 1
}

# The id of the visible top-level window titled $1, waiting up to $2 seconds.
window_id() {
  local i id
  for ((i = 0; i < ${2:-10} * 10; i++)); do
    # xdotool's own name search does not match Chinese, so names are compared here.
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && { echo "$id"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds (default 10) for window $1 (an id) to be gone from the screen.
wait_gone() {
  local i
  for ((i = 0; i < ${2:-10} * 10; i++)); do
    xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.1
  done
  return 1
}

# Starts openbox, for the scripts that try the client under a real window
# manager; its process id is wm_pid.
start_window_manager() {
  command -v openbox >/dev/null || fail "openbox is missing (scripts/install-deps)"
  openbox --sm-disable >"$work/openbox.out" 2>&1 &
  wm_pid=$!
  sleep 1
}

# Clicks at ($2, $3) pixels inside window $1.
click_in() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
  sleep 0.3
}

# Gives window $1 the keyboard focus. With no window manager, keys sent to a
# window by name are synthetic and Qt ignores them, so keys always go through
# the X server's test extension to the focused window.
focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
}

# Types text $2 into the focused control of window $1.
type_in() {
  focus "$1"
  xdotool type --delay 40 "$2"
  sleep 0.2
}

# Presses the keys $2... in window $1.
key_in() {
  local window=$1
  shift
  focus "$window"
  xdotool key "$@"
  sleep 0.3
}

# Keeps a screenshot of the whole screen as $artifacts/$1.png.
snap() {
  mkdir -p "$artifacts"
  import -window root "$artifacts/$1.png"
}

readonly MAIN_WINDOW=Tovalu智能充值系统
# Places inside the main window, in pixels; the layout is fixed. The tool bar
# along the bottom, and the phone-credit number field.
readonly TOOL_Y=491 SEARCH_X=33 NOTICES_X=83 HOSTING_X=133 SETTINGS_X=183 SERVICE_X=283
readonly MOBILE_X=144 MOBILE_Y=145

# Closes the notice of the day, which opens over the main window after the
# login, and prints the main window's id.
close_notice_of_the_day() {
  local notice
  notice=$(window_id 系统公告 10) || fail "the notice of the day did not open"
  key_in "$notice" Escape
  sleep 1
  window_id "$MAIN_WINDOW" || fail "no main window"
}

# Types phone number $2 into 充值号码 of main window $1 and leaves the field,
# which looks it up and shows its amounts and purchase price.
look_up_number() {
  local looked_up
  looked_up=$(requests_to /api/item/mbdetail.asp)
  click_in "$1" "$MOBILE_X" "$MOBILE_Y"
  type_in "$1" "$2"
  key_in "$1" Tab
  wait_for_request /api/item/mbdetail.asp 10 "$looked_up" || fail "leaving the number did not look it up"
  sleep 1
}

# Starts the client in $work/client and waits until its login has run its last
# request (the notice of the day), so the main window is filled.
start_client() {
  LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8 XDG_RUNTIME_DIR="$work" "$work/client/tovalu" >"$work/client.out" 2>&1 &
  client_pid=$!
  wait_for "$work/requests.jsonl" 30 '"path":"/page/common/noticelist.asp"' ||
    fail "the client did not log in: $(cat "$work/client.out")"
  sleep 1
}

stop_client() {
  kill -0 "$client_pid" 2>/dev/null || fail "the client ended by itself: $(cat "$work/client.out")"
  kill "$client_pid"
  wait "$client_pid" 2>/dev/null || true
}

e2e_main() {
  if [ "${1:-}" = "--session" ]; then
    work=$2 artifacts=$3
    host=$(sed -n 's/^listening //p' "$work/service.out" | head -n 1)
    session
    exit
  fi

  local client=$1 service=$2
  artifacts=$3
  shift 3
  work=$(mktemp -d)
  service_pid=
  trap 'if [ -n "$service_pid" ]; then kill "$service_pid" 2>/dev/null; fi; wait 2>/dev/null; rm -rf "$work"' EXIT

  "$service" --listen 127.0.0.1:0 --request-log "$work/requests.jsonl" "$@" \
    >"$work/service.out" 2>"$work/service.err" &
  service_pid=$!
  wait_for "$work/service.out" 10 '^listening ' || fail "the service did not start"
  host=$(sed -n 's/^listening //p' "$work/service.out" | head -n 1)

  # The client reads config.ini beside its executable, so it runs from a folder of its own.
  mkdir "$work/client"
  cp "$client" "$work/client/tovalu"
  cat >"$work/client/config.ini" <<INI
[Setting]
PrimaryApiHost=$host
BackupApiHost=$host
PortalHost=$host
AuxApiHost=$host
LoginName=demo
PassWord=49ba59abbe56e057
SavePass=1
AutoLogin=1
NoSafeInfo=1
SkinName=116.she
INI
  [ -n "${E2E_EXTRA_SETTINGS:-}" ] && printf '%s\n' "$E2E_EXTRA_SETTINGS" >>"$work/client/config.ini"

  xvfb-run -a -s "-screen 0 1024x768x24" "$0" --session "$work" "$artifacts" || exit 1
  after_session
}

# What a script checks once the client has gone; it may redefine this.
after_session() { :; }

# A private CUPS scheduler whose default queue "Receipts" (entry
# "Receipts,Local Raw Printer,") writes each job's document to
# $work/cups/out/receipt.pdf. Sets CUPS_SERVER for the client; the scheduler's
# process id is in $work/cups/cupsd.pid.
start_private_cups() {
  local root=$work/cups sub
  mkdir -p "$root"/{spool,tmp,cache,state,log,bin/backend,out}
  # The backend runs as the scheduler's user lp, which must reach out/.
  chmod o+x "$work"
  chmod 1777 "$root/out"
  for sub in daemon filter notifier cgi-bin; do ln -s "/usr/lib/cups/$sub" "$root/bin/$sub"; done
  cat >"$root/bin/backend/pdfout" <<'SH'
#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct pdfout "Unknown" "Receipt PDF"'; exit 0; fi
out=${DEVICE_URI#pdfout:}
if [ $# -ge 6 ]; then cat "$6" >"$out.part"; else cat >"$out.part"; fi
mv "$out.part" "$out"
SH
  chmod 755 "$root/bin/backend/pdfout"
  cat >"$root/cupsd.conf" <<CONF
Listen $root/cups.sock
LogLevel warn
DefaultAuthType None
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$root/cups-files.conf" <<CONF
ServerRoot $root
RequestRoot $root/spool
TempDir $root/tmp
CacheDir $root/cache
StateDir $root/state
ServerBin $root/bin
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
DataDir /usr/share/cups
User lp
Group lp
SystemGroup root
CONF
  export CUPS_SERVER=$root/cups.sock CUPS_SERVERROOT=$root
  /usr/sbin/cupsd -f -c "$root/cupsd.conf" -s "$root/cups-files.conf" >"$root/log/cupsd.out" 2>&1 &
  echo $! >"$root/cupsd.pid"
  local i
  for ((i = 0; i < 100; i++)); do [ -S "$root/cups.sock" ] && break; sleep 0.1; done
  [ -S "$root/cups.sock" ] || fail "the private cupsd did not start: $(cat "$root/log/cupsd.out")"
  lpadmin -p Receipts -v "pdfout:$root/out/receipt.pdf" -E && lpadmin -d Receipts ||
    fail "the private print queue could not be set up"
}

# Right-clicks at ($2, $3) in window $1, picks item $4 (0 for the first) of
# the context menu that opens there, and prints the id of the window titled
# $5 that the item opens. A menu item reacts only once the pointer has moved
# over it, and a click that comes too soon is lost, so it tries three times.
menu_open() {
  local attempt id
  for attempt in 1 2 3; do
    xdotool mousemove --window "$1" "$2" "$3" click 3
    sleep 0.8
    xdotool mousemove_relative 5 5
    sleep 0.3
    xdotool mousemove_relative 45 $((9 + 25 * $4))
    sleep 0.5
    xdotool click 1
    id=$(window_id "$5" 3) && { echo "$id"; return 0; }
    xdotool key Escape
  done
  return 1
}
