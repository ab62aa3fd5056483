#!/usr/bin/env bash
# Installs what is missing and runs every test once, each kind where it belongs: the normal build
# (build/) compiles the libraries, programs, benchmarks, GPU tests and program-run tests and runs
# those; the sanitizer build (build-asan/) compiles every unit test program and runs it under
# AddressSanitizer and UndefinedBehaviorSanitizer; the thread-stress tests run again under
# ThreadSanitizer; then every fuzz target of the sanitizer build runs within one time budget.
# Ends with one line per step and its wall time (also after a failure, which names its step).
# Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
jobs=$(nproc)

step_names=()
step_times=()
step=""
step_start=0
begin_step() {
  end_step
  step=$1
  step_start=$SECONDS
}
end_step() {
  if [ -n "$step" ]; then
    step_names+=("$step")
    step_times+=($((SECONDS - step_start)))
    step=""
  fi
}
print_steps() {
  local failed=$step
  end_step
  echo
  echo "Step times:"
  local i seconds mark total=0
  for i in "${!step_names[@]}"; do
    seconds=${step_times[$i]}
    total=$((total + seconds))
    mark=""
    if [ "${step_names[$i]}" = "$failed" ]; then mark="  (failed)"; fi
    printf '  %-24s %3d min %02d s%s\n' "${step_names[$i]}" $((seconds / 60)) $((seconds % 60)) "$mark"
  done
  printf '  %-24s %3d min %02d s\n' "total" $((total / 60)) $((total % 60))
}
# Every ctest run's output is kept here, so the run can end with its slowest tests.
test_times=$(mktemp)
run_ctest() {
  local dir=$1
  shift
  (cd "$dir" && "$@") 2>&1 | tee -a "$test_times"
}
print_slowest_tests() {
  # ctest's result lines: "  5/92 Test  #12: Name ......   Passed  119.23 sec".
  local lines
  lines=$(sed -n 's/^ *[0-9]*\/[0-9]* *Test *#[0-9]*: *\([^ ]*\) .* \([0-9][0-9]*\.[0-9]*\) sec$/\2 \1/p' "$test_times" |
    sort -rn | head -10)
  rm -f "$test_times"
  [ -n "$lines" ] || return 0
  echo
  echo "Slowest tests:"
  printf '%s\n' "$lines" | while read -r seconds name; do
    printf '  %-64s %8s s\n' "$name" "$seconds"
  done
}
on_exit() {
  print_slowest_tests
  print_steps
}
trap on_exit EXIT

begin_step "install"
scripts/install-deps.sh

# The normal build leaves the unit test programs out (ORVANE_UNIT_TESTS_IN_NORMAL_BUILD is off).
begin_step "normal build"
scripts/build.sh

# The project's own data must define no model, tree or animation twice and hold nothing the game
# would reject: the model check over SampleData (its log in the build folder).
begin_step "sample model check"
build/Tools/ModelWriter/Y3DDump --model-check SampleData build/sample-model-check.log

# Every GPU test starts a virtual X server of its own (Tests/Support/own_display.sh), so they run
# beside each other; the rest of the run goes under one as well (1024 x 768, big enough for the
# largest test window: a window past the screen's edge cannot be read back). The unit tests (label
# "unit") run in the sanitizer build below; the long multi-process matches (label "net-e2e-full")
# and the long single-process runs (label "long") are left out: run them with ctest -L net-e2e-full or -L long.
# Two more tests than processors run at once, as ninja builds: the network matches keep to the game's
# frame rate and leave the processors mostly idle.
begin_step "normal tests"
run_ctest build xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure -j$((jobs + 2)) --timeout 600 -LE '^(unit|net-e2e-full|long)$'

# Every unit test under AddressSanitizer and UndefinedBehaviorSanitizer (clang, in its own build
# folder, sharing ccache); GPU tests, program runs and multi-process matches run only in the normal
# build above, and their programs are not built here. Any sanitizer report (a leak included) ends
# the test program with a failure. The same build holds the fuzz targets.
begin_step "sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVANE_SANITIZE=ON -DORVANE_BENCHMARKS=OFF > /dev/null
cmake --build build-asan

begin_step "sanitizer tests"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_ctest build-asan ctest --output-on-failure -j"$jobs" --timeout 600 -L '^unit$'

# The thread-stress tests (label "tsan") under ThreadSanitizer, in their own build folder: only the
# programs carrying the label are built.
begin_step "thread-sanitizer step"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVANE_TSAN=ON -DORVANE_BENCHMARKS=OFF > /dev/null
tsan_targets=$(cd build-tsan && ctest -N -L tsan | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build build-tsan --target $tsan_targets
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest build-tsan ctest --output-on-failure -L tsan --timeout 600

# Every fuzz target with its seed corpus, within the fuzz script's time budget (about six minutes
# of wall time whatever the number of processors and targets).
begin_step "fuzz"
ORVANE_FUZZ_BUILD_DIR=build-asan scripts/fuzz.sh
end_step
