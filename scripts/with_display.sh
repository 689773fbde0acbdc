#!/usr/bin/env bash
# Runs a command with an X display: the caller's, or a private Xvfb started for it.
# A private display outlives its command: a stop signal is passed on to the
# command and waited for before the display goes, so the program never loses
# its X server while it runs.
set -euo pipefail
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec "$@"
fi
# Xvfb picks a free display number itself and writes it once it accepts
# connections: runs started at the same moment (other test runs on this
# machine) never share a server, so one run's exit cannot take another's
# display away, and the command never starts before its server is up.
number_file=$(mktemp)
# Its own session: a signal to this process group (timeout sends one) must not reach it.
# A 1920 x 1080 screen: the program's window tests play fullscreen at that size.
# -noreset: by default the server starts itself afresh whenever its last client
# disconnects, and refuses connections meanwhile; a test that closes its
# window and opens another (SDL opens and closes a connection just to probe
# the server) then and again found "x11 not available".
setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true; rm -f "$number_file"' EXIT
number=
for _ in $(seq 1 600); do  # a loaded machine may take a while to start it
  if read -r number <"$number_file" && [ -n "$number" ]; then break; fi
  number=
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$number" ]; then
  echo "with_display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":${number}"
# SDL draws on this server or fails: without it SDL would fall back to its
# offscreen driver and a window test would silently test no window.
export SDL_VIDEODRIVER=x11
"$@" <&0 &
command_pid=$!
trap 'kill -TERM $command_pid 2>/dev/null || true' TERM INT HUP
status=0
# wait returns early when a trapped signal arrives: wait again until the command has ended.
while kill -0 "$command_pid" 2>/dev/null; do
  wait "$command_pid" && status=0 || status=$?
done
exit "$status"
