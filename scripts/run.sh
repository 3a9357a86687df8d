#!/usr/bin/env bash
# Installs what is missing, builds, and starts virelo4. The device server
# VX310E serves simulated plant signals unless VX310E_SOURCE (or VX310E.conf
# beside the program) names another source.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIRELO_BUILD_TESTS=OFF -DVIRELO_BUILD_BENCH=OFF
exec build/bin/virelo4 "$@"
