#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest; then the
# same tests once more in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer. Prints how long each phase took.
set -euo pipefail
cd "$(dirname "$0")/.."

phases=()
# Runs a phase and notes its time: phase NAME COMMAND...
phase() {
  local name=$1
  shift
  local started=$SECONDS
  "$@"
  phases+=("$(printf '%-28s %5d s' "$name" $((SECONDS - started)))")
}
report_phases() {
  echo "Phase times:"
  printf '  %s\n' "${phases[@]}"
}
trap report_phases EXIT

phase "install" scripts/install-deps.sh
jobs=$(nproc)
phase "layers" python3 scripts/check_layers.py

phase "build (plain)" scripts/build.sh build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRELO_BUILD_TESTS=ON -DVIRELO_BUILD_BENCH=ON -DVIRELO_WERROR=ON
phase "test (plain)" ctest --test-dir build-test --output-on-failure -j "$jobs"

phase "build (sanitizers)" scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVIRELO_SANITIZE=ON -DVIRELO_BUILD_TESTS=ON -DVIRELO_BUILD_BENCH=OFF -DVIRELO_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
phase "test (sanitizers)" ctest --test-dir build-asan --output-on-failure -j "$jobs"
echo "All tests passed (plain and sanitizer builds)."
