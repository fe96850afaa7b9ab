#!/usr/bin/env bash
# What make bench relies on: the runner fails on a benchmark's "ERROR OCCURRED" as on its exit
# status, and runs the rest first; NIMBREL_BENCH_ONCE shortens a benchmark only when it is 1.
# Usage: run_benchmarks_test.sh SOURCE_DIR [BENCH_STARTUP_PROGRAM]
set -uo pipefail
runner=$1/scripts/run-benchmarks.sh
startup=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

fake() { # NAME OUTPUT STATUS
  printf '#!/bin/sh\necho "%s"\nexit %s\n' "$2" "$3" >"$work/$1"
  chmod +x "$work/$1"
}

fake bench_a "BM_Fine 10 ns" 0
bash "$runner" "$work" >/dev/null 2>&1 || fail "a folder of good benchmarks failed the run"

# One failing by its exit status, the next by its words, the last fine: each runs.
fake bench_b "" 3
fake bench_c "BM_Broken ERROR OCCURRED: 'no window'" 0
fake bench_d "BM_Fine 12 ns" 0
out=$(bash "$runner" "$work" 2>&1) && fail "a benchmark's ERROR OCCURRED or exit status passed the run"
echo "$out" | grep -q "^== $work/bench_c$" || fail "the benchmarks after one that exited with a failure did not run"
echo "$out" | grep -q "^== $work/bench_d$" || fail "the benchmarks after one that said ERROR OCCURRED did not run"
echo "$out" | grep -q "failed: bench_b (exit status 3) bench_c (ERROR OCCURRED)$" ||
  fail "the failed benchmarks were not named: $out"

empty=$(mktemp -d -p "$work")
bash "$runner" "$empty" >/dev/null 2>&1 && fail "a folder without benchmarks passed the run"

if [ -n "$startup" ]; then
  iterations() {
    NIMBREL_BENCH_ONCE=$1 "$startup" --benchmark_format=json 2>/dev/null |
      sed -n 's/.*"iterations": *\([0-9]*\).*/\1/p' | head -n 1
  }
  [ "$(iterations 1)" = 1 ] || fail "NIMBREL_BENCH_ONCE=1 did not run one iteration"
  n=$(iterations 0)
  [ -n "$n" ] && [ "$n" -gt 1 ] || fail "NIMBREL_BENCH_ONCE=0 shortened the benchmark to ${n:-nothing}"
fi
echo "run-benchmarks: all checks passed"
