#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest; then the
# same tests once more in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
python3 scripts/check_layers.py

scripts/build.sh build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRELO_BUILD_TESTS=ON -DVIRELO_BUILD_BENCH=ON -DVIRELO_WERROR=ON
ctest --test-dir build-test --output-on-failure -j "$jobs"

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVIRELO_SANITIZE=ON -DVIRELO_BUILD_TESTS=ON -DVIRELO_BUILD_BENCH=OFF -DVIRELO_WERROR=ON
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$jobs"
echo "All tests passed (plain and sanitizer builds)."
