#!/usr/bin/env bash
# Usage: scripts/fuzz.sh [seconds]
# Builds the fuzz targets (clang; build-fuzz/ or $ORVANE_FUZZ_BUILD_DIR) and runs every one with its seed corpus
# (Fuzz/Corpus/<target>/), dictionary (Fuzz/Dictionaries/<target>.dict) and own options
# (Fuzz/Options/<target>.options), as many at once as there are processors, for [seconds] seconds
# each. Without [seconds] the whole run gets one budget of about six minutes of wall time, whatever
# the number of processors and targets: each target runs
# max(1, min(30, 360 x processors / targets - 1)) seconds (its start and its seed corpus take about a
# second of its share). Prints the time each target gets, then each target's final coverage line.
# Inputs found on the way go to build-fuzz/fuzz-corpus/<target>/; an input that crashes a target is
# copied into its seed corpus as regression-<name> (commit it once the fault is mended) and the run
# fails.
set -euo pipefail
seconds=${1:-}
if [ -n "$seconds" ] && ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh [seconds]  (seconds: a whole number above zero, not '$seconds')" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build=${ORVANE_FUZZ_BUILD_DIR:-build-fuzz}

# A folder configured before (the test script's sanitizer build, say) keeps its own settings.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DORVANE_FUZZ=ON > /dev/null
fi
cmake --build "$build" --target orvane_fuzzers

results=$build/fuzz-results
rm -rf "$results"
mkdir -p "$results" "$build/fuzz-corpus" "$build/fuzz-artifacts"

run_target() {
  local exe=$1 seconds=$2 root=$3 build=$4
  local name
  name=$(basename "$exe")
  local seeds=$root/Fuzz/Corpus/$name
  local found=$build/fuzz-corpus/$name
  local dict=$root/Fuzz/Dictionaries/$name.dict
  local log=$build/fuzz-results/$name.log
  mkdir -p "$seeds" "$found"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
                 -artifact_prefix="$build/fuzz-artifacts/$name-")
  [ -f "$dict" ] && options+=(-dict="$dict")
  # A target's own options (Fuzz/Options/<target>.options: one per line, # starts a comment).
  local own=$root/Fuzz/Options/$name.options
  [ -f "$own" ] && while read -r option; do [ -n "$option" ] && options+=("$option"); done < <(sed 's/#.*//' "$own")
  local status=0
  "$exe" "${options[@]}" "$found" "$seeds" > "$log" 2>&1 || status=$?
  local final
  final=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)
  [ -n "$final" ] || final=$(grep -E '^#[0-9]+.*cov:' "$log" | tail -1 || true)
  if [ "$status" -ne 0 ]; then
    for crash in "$build/fuzz-artifacts/$name-"*; do
      [ -f "$crash" ] && cp "$crash" "$seeds/regression-$(basename "$crash" | sed "s/^$name-//")"
    done
    printf '%-24s FAILED (exit %d): %s\n' "$name" "$status" "$final"
    grep -E 'ERROR|SUMMARY|==[0-9]+==' "$log" | head -20 || tail -20 "$log"
    return 1
  fi
  printf '%-24s %s\n' "$name" "$final"
}
export -f run_target

mapfile -t targets < <(find "$build/Fuzz" -type f -perm -u+x -name '*Fuzzer' | sort)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets were built in $build/Fuzz" >&2
  exit 1
fi
processors=$(nproc)
if [ -z "$seconds" ]; then
  seconds=$(( 6 * 60 * processors / ${#targets[@]} - 1 ))
  if [ "$seconds" -gt 30 ]; then seconds=30; fi
  if [ "$seconds" -lt 1 ]; then seconds=1; fi
  echo "Fuzzing ${#targets[@]} targets on $processors processors for $seconds s each" \
       "(budget of 6 minutes: max(1, min(30, 360 x $processors / ${#targets[@]} - 1)))"
else
  echo "Fuzzing ${#targets[@]} targets on $processors processors for $seconds s each"
fi
printf '%s\n' "${targets[@]}" |
  xargs -P "$processors" -I{} bash -c 'run_target "$@"' _ {} "$seconds" "$root" "$build"
