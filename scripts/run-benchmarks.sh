#!/usr/bin/env bash
# Runs every benchmark program (bench_*) of a folder, one after another, its output shown as it
# comes, and fails when any of them failed. Google Benchmark reports a benchmark that could not
# measure with "ERROR OCCURRED" and still exits 0: those words fail the run as an exit status
# would, as they fail the benchmark's test in the test tree. The programs that failed are named
# at the end, after all have run.
#
# Usage: run-benchmarks.sh FOLDER
set -uo pipefail

folder=${1:?usage: run-benchmarks.sh FOLDER}
failed=()
ran=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for program in "$folder"/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  ran=$((ran + 1))
  echo "== $program"
  "$program" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    failed+=("$(basename "$program") (exit status $status)")
  elif grep -q "ERROR OCCURRED" "$log"; then
    failed+=("$(basename "$program") (ERROR OCCURRED)")
  fi
done
if [ "$ran" -eq 0 ]; then
  echo "run-benchmarks: no benchmark program in $folder" >&2
  exit 1
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "run-benchmarks: the benchmarks that failed: ${failed[*]}" >&2
  exit 1
fi
