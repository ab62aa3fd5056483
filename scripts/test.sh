#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; then builds the fuzz targets with
# clang and runs each one for 30 seconds. Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
jobs=$(nproc)

scripts/build.sh
# GPU tests need a display: the whole run goes under a virtual X server.
(cd build && xvfb-run -a -s "-screen 0 640x480x24" ctest --output-on-failure -j"$jobs" --timeout 600)

# Every fuzz target with its seed corpus for 30 seconds, as many at once as there are processors;
# each prints its final coverage line.
scripts/fuzz.sh 30
