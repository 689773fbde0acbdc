#!/usr/bin/env bash
# Checks the private display of with_display.sh: the server stays as it is
# when its last client disconnects (a reset between two windows of one test
# refuses the second its connection), so a mark left on the root window by one
# client is still there for the next, and a client alone on it that connects
# again at once always gets in.
# Usage: with_display_test.sh <repository root>
set -euo pipefail
root=$1
# Its own server, whatever display the test run has.
exec env -u DISPLAY "$root/scripts/with_display.sh" bash -c '
  set -euo pipefail
  xprop -root -f ZEM_DISPLAY_MARK 8s -set ZEM_DISPLAY_MARK kept
  if ! xprop -root ZEM_DISPLAY_MARK | grep -q "\"kept\""; then
    echo "the display started afresh once its last client left" >&2
    exit 1
  fi
  for i in $(seq 1 20); do
    if ! xdpyinfo >/dev/null 2>&1; then
      echo "connection $i to the display was refused" >&2
      exit 1
    fi
  done
  echo "the display kept its state between clients"'
