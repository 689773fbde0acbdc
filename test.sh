#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: a normal build (g++)
# with every test and a smoke run of the benchmarks, then one clang tree with
# AddressSanitizer + UndefinedBehaviorSanitizer that runs every test again and
# every fuzz target for a short bounded fuzz run.
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
jobs=$(nproc)

scripts/install_deps.sh

# Tests write settings and saves into the per-user folder: keep them out of the real home.
XDG_DATA_HOME=$(mktemp -d)
export XDG_DATA_HOME

# The tests that failed once under the sanitizers and passed when run again,
# named last whatever the outcome: such a test is flaky and is to be looked at.
report_retries() {
  [ -d build/sanitize ] || return 0
  local retried
  retried=$(scripts/retried_tests.sh build/sanitize)
  [ -n "$retried" ] || return 0
  echo "== passed only on their second try (flaky: their first try's output is above)"
  sed 's/^/   /' <<<"$retried"
}
trap 'report_retries; rm -rf "$XDG_DATA_HOME"' EXIT

build() {  # build <dir> <cmake options...>
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Each stage ends with its wall-clock and CPU time (user + system of everything it ran).
TIMEFORMAT='   stage time: %R s wall, %U s user, %S s system'

run_tests() {  # run_tests <dir> [ctest options...]
  local dir=$1; shift
  (cd "$dir" && "$root/scripts/with_display.sh" ctest --output-on-failure -j "$jobs" --timeout 600 "$@")
}

# Every tree is built once from nothing: GoogleTest's header is compiled once
# per tree, debug information is line tables only (backtraces keep file and
# line; the compiler and the linker write a fraction of the bytes), and lld links.
# The test programs' own code is not optimised: it checks, it does not do the
# work; the code under test keeps the tree's optimisation. Optimising the tests
# cost a third of g++'s time on them and more than half of clang's with the
# sanitizers.
fast_build=(-DZEMBROLIA_TEST_PCH=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DZEMBROLIA_TEST_OPTIMIZATION=-O0)

echo "== normal build"
time build build/normal -DCMAKE_BUILD_TYPE=RelWithDebInfo "${fast_build[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
echo "== normal tests"
time run_tests build/normal

echo "== benchmarks (smoke run)"
# Under one display: the frame benchmarks draw in a real window (they skip without one).
time scripts/with_display.sh bash -c 'set -e
  for bench in build/normal/bench/bench_*; do
    [ -x "$bench" ] || continue
    "$bench" --benchmark_min_time=0.01 >/dev/null
  done'

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
# The leak checker's tracer crashed at the exit of GL test processes after every
# check passed ("Tracer caught signal 11") while it scanned a dynamic TLS block
# the sanitizer had misread; the sanitizer trees now start without that record
# (platform/sanitizer/sanitizer_default_options.cpp). A failed test still runs
# once more, so only a failure that repeats fails the run, and the tests that
# needed the second try are named at the end: each is a fault to look at.
# One clang tree for the sanitizers: every test and the fuzz targets, built
# together over libraries with ASan, UBSan and the fuzzer's coverage. At -O1,
# as the sanitizers advise: unoptimised, the tests that mix a minute of sound
# ran past their timeout, and the fuzz targets try more inputs in their time.
echo "== address + undefined sanitizer build (clang: tests and fuzz targets)"
time build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DZEMBROLIA_SANITIZE=ON -DZEMBROLIA_FUZZ=ON \
  "${fast_build[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only"
echo "== address + undefined sanitizer tests"
time run_tests build/sanitize --repeat until-pass:2

echo "== bounded fuzz run"
time scripts/run_fuzzers.sh build/sanitize/fuzz 60
