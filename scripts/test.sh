#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; runs the unit tests again under
# the sanitizers; then runs each fuzz target of that sanitizer build briefly (30 seconds from eight
# processors up). Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
jobs=$(nproc)

scripts/build.sh
# GPU tests need a display: the whole run goes under a virtual X server.
# The long multi-process matches (label "net-e2e-full") are left out; run them with ctest -L net-e2e-full.
(cd build && xvfb-run -a -s "-screen 0 640x480x24" ctest --output-on-failure -j"$jobs" --timeout 600 -LE net-e2e-full)

# Every unit test again under AddressSanitizer and UndefinedBehaviorSanitizer (clang, in its own
# build folder, sharing ccache); GPU tests run only in the normal build above. Any sanitizer report
# (a leak included) ends the test program with a failure. The same build holds the fuzz targets.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVANE_SANITIZE=ON -DORVANE_BENCHMARKS=OFF > /dev/null
cmake --build build-asan
(cd build-asan && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 600 -LE 'gpu|fuzz|net-e2e')

# The thread-stress tests (label "tsan") under ThreadSanitizer, in their own build folder: only the
# programs carrying the label are built.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVANE_TSAN=ON -DORVANE_BENCHMARKS=OFF > /dev/null
tsan_targets=$(cd build-tsan && ctest -N -L tsan | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build build-tsan --target $tsan_targets
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --output-on-failure -L tsan --timeout 600)

# Every fuzz target with its seed corpus, as many at once as there are processors; each prints its
# final coverage line. 30 seconds each from eight processors up; a smaller machine gives each four
# seconds per processor (at least 10), so the whole run stays within its time on two cores.
fuzz_seconds=$(( jobs * 4 ))
if [ "$fuzz_seconds" -gt 30 ]; then fuzz_seconds=30; fi
if [ "$fuzz_seconds" -lt 10 ]; then fuzz_seconds=10; fi
ORVANE_FUZZ_BUILD_DIR=build-asan scripts/fuzz.sh "$fuzz_seconds"
