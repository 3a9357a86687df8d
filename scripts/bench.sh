#!/usr/bin/env bash
# Builds in release mode and runs the benchmarks: all of them, or the one
# named with those whose names continue it (scripts/bench.sh readdata runs
# readdata and readdata_client side by side). Every benchmark ends with
# lines "BENCH <name> <value> <unit>".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DVIRELO_BUILD_TESTS=OFF -DVIRELO_BUILD_BENCH=ON
status=0
for bench in build-release/bin/bench_*; do
  name=${bench##*/bench_}
  if [ $# -gt 0 ] && [ "$name" != "$1" ] && [ "${name#"$1"_}" = "$name" ]; then
    continue
  fi
  echo "== $name"
  "$bench" || status=1
done
exit $status
