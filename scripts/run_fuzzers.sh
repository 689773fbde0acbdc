#!/usr/bin/env bash
# Runs every fuzz target for a share of a fixed time budget, from its seed
# corpus, as many at a time as there are processors (FUZZ_JOBS overrides).
# The budget is the run's on one processor: each target gets budget / targets
# seconds (at least 5), so more processors shorten the run, not the fuzzing.
set -euo pipefail
dir=$1
budget=${2:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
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
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# One target from a copy of its seeds; its log stays behind when it fails.
fuzz_one() {
  local target=$1 name work seconds
  name=$(basename "$target")
  work=$(mktemp -d)
  seeds="$root/fuzz/corpus/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
  # Targets that start the whole engine for each input run some fifteen inputs
  # a second: three shares give them enough runs past start-up.
  seconds=$each
  case "$name" in classic_script_fuzz|classic_savegame_load_fuzz) seconds=$(( each * 3 )) ;; esac
  echo "fuzzing $name for ${seconds}s"
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" >"$logs/$name.log" 2>&1; then
    # How far it got: the last status line's coverage, features, corpus and speed.
    echo "$name: $(grep -o 'cov: .*' "$logs/$name.log" | tail -n 1)"
    rm -f "$logs/$name.log"
  else
    touch "$logs/$name.failed"
  fi
  rm -rf "$work"
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait

status=0
for failed in "$logs"/*.failed; do
  [ -e "$failed" ] || continue
  name=$(basename "$failed" .failed)
  tail -n 60 "$logs/$name.log"
  echo "fuzz target $name failed"
  status=1
done
[ "$status" -eq 0 ] && echo "fuzz run passed"
exit "$status"
