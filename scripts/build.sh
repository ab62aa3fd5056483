#!/usr/bin/env bash
# Configures and builds the tree into build/ (or $ORVANE_BUILD_DIR). Arguments name the targets to
# build; without any it builds the default target: the libraries, programs, benchmarks, GPU tests
# and program-run tests, but not the unit test programs, which the sanitizer build of
# scripts/test.sh compiles and runs (name one to build it here, or configure with
# -DORVANE_UNIT_TESTS_IN_NORMAL_BUILD=ON).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build_dir=${ORVANE_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build_dir" --target "$@"
else
  cmake --build "$build_dir"
fi
