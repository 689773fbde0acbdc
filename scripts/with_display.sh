#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or a private Xvfb started for it.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
for number in $(seq 91 120); do
  if [ ! -e "/tmp/.X${number}-lock" ]; then
    Xvfb ":${number}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X${number}" ] && break
      sleep 0.1
    done
    export DISPLAY=":${number}"
    "$@"
    exit $?
  fi
done
echo "with_display: no free display number" >&2
exit 1
