#!/usr/bin/env bash
# Checks that the shell's rooms include one way: a file in game/<room>/ includes
# only its own room and the rooms before it in the order below, never ui/,
# audio/, zindle/ or app/; and that nothing outside app/ includes app/ (the
# program's entry and the monkey run, app/monkey/, share its wiring there).
# Usage: check_shell_rooms.sh <repository root>
set -euo pipefail
cd "$1"
rooms=(tasks services text saves progress view input screen shell)
status=0
for i in "${!rooms[@]}"; do
  room=${rooms[$i]}
  later=("${rooms[@]:$((i + 1))}")
  pattern='#include "(ui|audio|zindle|app)/'
  if [ ${#later[@]} -gt 0 ]; then
    pattern="$pattern|#include \"game/($(IFS='|'; echo "${later[*]}"))/"
  fi
  if find game/"$room" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) -print0 | xargs -0 grep -nE "$pattern"; then
    echo "game/$room/ includes a room above it" >&2
    status=1
  fi
done
if grep -rnE '#include "app/' --include='*.h' --include='*.cpp' . | grep -v '^\./app/' | grep -v '^\./build'; then
  echo "only app/ may include app/" >&2
  status=1
fi
exit $status
