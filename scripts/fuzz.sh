#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-14 under AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-fuzz/) and runs each one, from the committed seed corpus, for the given number of
# seconds (default 20). Prints the executions of each target; fails when an input breaks a check.
# Such an input is kept in build-fuzz/crashes/<target>/: once its fault is fixed, commit it as
# fuzz/regressions/<target>/<name>, where the replay test runs it from then on.
#
#   scripts/fuzz.sh [seconds-per-target]
# RIREZUR2_WERROR=ON (as scripts/test.sh runs it) builds them with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
RIREZUR2_FUZZ=1 scripts/install-packages.sh

CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIREZUR2_FUZZ=ON \
  -DRIREZUR2_BUILD_TESTS=OFF -DRIREZUR2_WERROR="${RIREZUR2_WERROR:-OFF}" >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

# One target: its summary goes to build-fuzz/fuzz-<target>.result, its first word ok or failed.
fuzz_one() {
  local target=$1
  local work=build-fuzz/corpus/$target  # the seeds and what the fuzzer adds; fuzz/corpus stays as it is
  local crashes=build-fuzz/crashes/$target
  local log=build-fuzz/fuzz-$target.log
  rm -rf "$work"
  mkdir -p "$work" "$crashes"
  if build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "ok fuzz $target: ${runs:-?} executions in $seconds s, every check held"
  else
    echo "failed fuzz $target: an input broke a check (log: $log, input in $crashes/)"
    grep -E "^$target: |ERROR|SUMMARY" "$log" | head -n 5 || true
  fi >"build-fuzz/fuzz-$target.result"
}

# As many targets at a time as there are cores.
targets=(stage_set_file best_file mydata_file stage_number stage_code resume_file)
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || true; done
  fuzz_one "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  result=build-fuzz/fuzz-$target.result
  sed '1s/^[a-z]* //' "$result"
  head -n 1 "$result" | grep -q '^ok ' || status=1
done
exit $status
