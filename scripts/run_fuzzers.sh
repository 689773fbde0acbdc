#!/usr/bin/env bash
# Runs every fuzz target for a share of a fixed time budget, from its seed corpus.
set -euo pipefail
dir=$1
budget=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
# Undefined behaviour stops a target like a crash does, however the runner is
# started; leaks are checked with the project's suppressions.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp}"
targets=()
for target in "$dir"/*_fuzz; do
  [ -x "$target" ] && targets+=("$target")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
each=$(( budget / ${#targets[@]} ))
[ "$each" -lt 5 ] && each=5
for target in "${targets[@]}"; do
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds="$root/fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  # Targets that start the whole engine for each input run some fifteen inputs
  # a second: three shares give them enough runs past start-up.
  seconds=$each
  case "$name" in classic_script_fuzz|classic_savegame_load_fuzz) seconds=$(( each * 3 )) ;; esac
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" >"$work.log" 2>&1 || {
    tail -n 60 "$work.log"
    echo "fuzz target $name failed"
    exit 1
  }
  rm -rf "$work" "$work.log"
done
echo "fuzz run passed"
