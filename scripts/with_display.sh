#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or a private Xvfb started for it.
# A private display outlives its command: a stop signal is passed on to the
# command and waited for before the display goes, so the program never loses
# its X server while it runs.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
for number in $(seq 91 120); do
  if [ ! -e "/tmp/.X${number}-lock" ]; then
    # Its own session: a signal to this process group (timeout sends one) must not reach it.
    setsid Xvfb ":${number}" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X${number}" ] && break
      sleep 0.1
    done
    export DISPLAY=":${number}"
    "$@" <&0 &
    command_pid=$!
    trap 'kill -TERM $command_pid 2>/dev/null || true' TERM INT HUP
    status=0
    # wait returns early when a trapped signal arrives: wait again until the command has ended.
    while kill -0 "$command_pid" 2>/dev/null; do
      wait "$command_pid" && status=0 || status=$?
    done
    exit "$status"
  fi
done
echo "with_display: no free display number" >&2
exit 1
