#!/usr/bin/env bash
# Names every test of the last ctest run in <build dir> that failed and then
# passed when run again (--repeat until-pass): the run passes, but such a test
# is flaky and is to be looked at. Prints nothing when there is none.
# Usage: retried_tests.sh <build dir>
set -euo pipefail
log=$1/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
# The log holds one block per try: "<n>/<total> Test: <name>" ... "Test Passed." or "Test Failed.".
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, " Test: ") + 7) }
  /^Test Failed\./ { failed[name] = 1 }
  /^Test Passed\./ { if (name in failed && !(name in told)) { print name; told[name] = 1 } }
' "$log"
