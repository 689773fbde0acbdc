#!/usr/bin/env bash
# Checks retried_tests.sh on a real ctest run: of a test that passes, one that
# fails on its first try only (by its exit status, a crash or its timeout) and
# one that always fails, it names exactly those that passed on the second try.
# Usage: retried_tests_test.sh <repository root>
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(retries NONE)
enable_testing()
set(mark ${CMAKE_BINARY_DIR}/mark)
add_test(NAME Steady.Passes COMMAND true)
add_test(NAME Flaky.FailsOnce COMMAND sh -c "[ -e ${mark}1 ] || { touch ${mark}1; exit 1; }")
add_test(NAME Flaky.CrashesOnce COMMAND sh -c "[ -e ${mark}2 ] || { touch ${mark}2; kill -SEGV $$; }")
add_test(NAME Flaky.TimesOutOnce COMMAND sh -c "[ -e ${mark}3 ] || { touch ${mark}3; sleep 60; }")
set_tests_properties(Flaky.TimesOutOnce PROPERTIES TIMEOUT 5)
add_test(NAME Broken.AlwaysFails COMMAND false)
CMAKE
cmake -S "$work" -B "$work/build" >/dev/null
(cd "$work/build" && ctest -j 2 --repeat until-pass:2 >/dev/null 2>&1) || true
found=$("$root/scripts/retried_tests.sh" "$work/build" | sort | tr '\n' ' ')
expected="Flaky.CrashesOnce Flaky.FailsOnce Flaky.TimesOutOnce "
if [ "$found" != "$expected" ]; then
  echo "named: '$found'; expected: '$expected'" >&2
  exit 1
fi
echo "the tests that passed on their second try are named"
