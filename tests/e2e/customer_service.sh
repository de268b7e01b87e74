#!/usr/bin/env bash
# Opens the customer-service panel with 在线客服 on the main window: the agents
# read from the service, each with the icon of its messenger and state. A
# screenshot of the panel is kept.
#
# usage: customer_service.sh TOVALU TOVALU_SERVICE ARTIFACT_DIR
set -euo pipefail
source "$(dirname "$0")/lib.sh"

session() {
  start_client
  local main
  main=$(close_notice_of_the_day)
  click_in "$main" "$SERVICE_X" "$TOOL_Y"
  wait_for_request /api/sys/kflist.asp 10 || fail "在线客服 did not read the agents"
  sleep 1
  snap agents
  stop_client
}

after_session() {
  [ "$(grep '"path":"/api/sys/kflist.asp"' "$work/requests.jsonl" | grep -c '"query":"sysid=2"')" = 1 ] ||
    fail "the agents were not read once with sysid=2"
  echo "e2e: the customer-service panel is in $artifacts/agents.png"
}

e2e_main "$@"
