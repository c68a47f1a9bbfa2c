#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz/, AddressSanitizer and UBSan)
# and runs each over its seed corpus for a bounded time, as many at once as there
# are processors. Any crash, hang, leak or
# sanitizer report fails the script; the input that caused it is left in
# build-fuzz/findings/<target>/.
#
#   scripts/fuzz.sh [target...]          every target (fuzz/*.cpp) or the ones named
#   KORVATH_FUZZ_SECONDS=600 scripts/fuzz.sh options    a longer run
#
# The seeds in fuzz/corpus/<target>/ are read only; what a run learns is kept in
# build-fuzz/corpus/<target>/ and read again by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${KORVATH_FUZZ_SECONDS:-30}
# Absolute paths: the targets work in a folder of their own.
dir=$PWD/build-fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVATH_FUZZ=ON -DKORVATH_TESTS=OFF -DKORVATH_BENCH=OFF >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=(--target "fuzz_$t"); done
cmake --build "$dir" -j"$(nproc)" "${build_targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sandbox=$(mktemp -d "$( [ -w /dev/shm ] && echo /dev/shm || echo /tmp )/korvath-fuzz.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
export KORVATH_FUZZ_SANDBOX=$sandbox
summary="$dir/fuzz-summary.txt"
: >"$summary"
# One target per processor at a time.
run_target() {
  local t=$1
  local corpus="$dir/corpus/$t" findings="$dir/findings/$t" log="$dir/fuzz-$t.log"
  mkdir -p "$corpus" "$findings"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -detect_leaks=1
                 -print_final_stats=1 -close_fd_mask=3 -artifact_prefix="$findings/")
  [ -f "fuzz/$t.dict" ] && options+=(-dict="$PWD/fuzz/$t.dict")
  "$dir/fuzz/fuzz_$t" "${options[@]}" "$corpus" "$PWD/fuzz/corpus/$t" >"$log" 2>&1
}
jobs_max=$(nproc)
declare -A pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs_max" ]; do wait -n || true; done
  echo "== fuzz $t (${seconds} s)"
  run_target "$t" &
  pids[$t]=$!
done
failed=()
for t in "${targets[@]}"; do
  log="$dir/fuzz-$t.log"
  if wait "${pids[$t]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "   $t: ${runs:-?} inputs, no fault"
    echo "$t ${runs:-0}" >>"$summary"
  else
    echo "   $t FAILED: see $log and $dir/findings/$t/" >&2
    grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -20 >&2 || true
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: faults in ${failed[*]}" >&2
  exit 1
fi
