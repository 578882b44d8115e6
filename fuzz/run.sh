#!/usr/bin/env bash
# Runs every fuzz target for a while: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
#
# Each target starts from its corpus kept in fuzz/corpus/<target>/ (read only)
# and writes what it finds to BUILD_DIR/corpus/<target>/; a crashing input goes
# to BUILD_DIR/artifacts/. Any single allocation above 64 MB counts as a finding:
# the targets bound their inputs far below that, and libFuzzer then names the
# size at once instead of running out of memory minutes later. Prints the
# executions of each target and fails when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}
seconds=${2:?usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]}
shift 2
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  # Every target the build made (fuzz_camsim_files only where Aravis is).
  for built in "$build_dir"/fuzz_*; do
    [[ -f $built && -x $built ]] && targets+=("$(basename "$built")")
  done
fi

export TEVRA_PROVIDERS=sim
mkdir -p "$build_dir/artifacts"
failed=0
for target in "${targets[@]}"; do
  mkdir -p "$build_dir/corpus/$target" "fuzz/corpus/$target"
  log="$build_dir/$target.log"
  status=0
  "$build_dir/$target" "$build_dir/corpus/$target" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -malloc_limit_mb=64 -print_final_stats=1 \
    -artifact_prefix="$build_dir/artifacts/$target-" \
    >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -1 || true)
  if [[ $status -eq 0 ]]; then
    echo "fuzz: $target: ${runs:-?} executions in ${seconds} s, ${coverage:-cov: ?}, no findings"
  else
    echo "fuzz: $target: FAILED (exit $status) after ${runs:-?} executions; log $log" >&2
    tail -n 40 "$log" >&2
    failed=1
  fi
done
exit $failed
