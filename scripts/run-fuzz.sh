#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while, several at once.
# Usage: run-fuzz.sh BUILD_DIR SECONDS JOBS
# Each target runs for SECONDS of wall time on its own corpus (BUILD_DIR/corpus/NAME) and writes
# BUILD_DIR/NAME.log. Running JOBS of them side by side gives each as much processor time as one
# after another would, in a fraction of the wall time. Prints a line per target; when one finds
# a failure, prints the end of its log and exits 1 once the others are done.
set -uo pipefail

build=$1
seconds=$2
jobs=$3

run_one() {
  local binary=$1 seconds=$2 build=$3
  local name
  name=$(basename "$binary")
  mkdir -p "$build/corpus/$name"
  if ! "$binary" -max_total_time="$seconds" -print_final_stats=1 "$build/corpus/$name" > "$build/$name.log" 2>&1; then
    tail -40 "$build/$name.log"
    echo "fuzz: $name found a failure ($build/$name.log)"
    return 1
  fi
  local runs
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$name.log" | grep -o '[0-9]*$')
  echo "fuzz: $name $runs runs, clean"
}
export -f run_one

targets=("$build"/fuzz/fuzz_*)
if [ ! -x "${targets[0]}" ]; then
  echo "fuzz: no targets in $build/fuzz"
  exit 1
fi
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2" "$3"' _ {} "$seconds" "$build"
status=$?
if [ $status -ne 0 ]; then
  exit 1
fi
