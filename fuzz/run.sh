#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side for the given seconds (default 600).
#
#   fuzz/run.sh [seconds] [target...]      targets by name (pipeline, tls, paste, ...); default all
#
# Each target starts from a copy of its committed corpus in a scratch folder, so the committed corpus
# does not grow, and runs on one core with the address, undefined-behaviour and leak sanitizers.
# Prints executions, their rate, coverage (edges "cov" and features "ft" as libFuzzer counts them),
# the grown corpus and the findings per target; the scratch folder (logs, grown corpora, finding
# inputs) is kept and named at the end. Environment: PELORIN_FUZZ_BUILD, the build folder (default
# build-fuzz); PELORIN_FUZZ_JOBS, targets run at the same time and cores the build takes (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build=${PELORIN_FUZZ_BUILD:-build-fuzz}
jobs=${PELORIN_FUZZ_JOBS:-4}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DPELORIN_FUZZ=ON -DPELORIN_QT=OFF \
  -DPELORIN_TESTS=OFF -DPELORIN_BENCH=OFF -DPELORIN_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
bin=$(realpath "$build")/fuzz

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelorin-fuzz-run-XXXXXX")

run_one() {
  local name=$1 dir="$scratch/$1"
  mkdir -p "$dir/corpus"
  cp fuzz/corpus/"$name"/* "$dir/corpus/" 2>/dev/null || true
  (cd "$dir" && "$bin/pelorin_${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/" -rss_limit_mb=4096 -timeout=30 corpus >"$dir/log.txt" 2>&1) || true
}

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do names+=("$(basename "$src" _fuzz.cpp)"); done
fi
running=0
for n in "${names[@]}"; do
  run_one "$n" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
printf '%-12s %12s %8s %6s %7s %7s %8s  %s\n' target executions exec/s cov ft corpus rss-MB findings
for n in "${names[@]}"; do
  log="$scratch/$n/log.txt"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  last=$(grep -a ' cov: ' "$log" | tail -1)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  units=$(find "$scratch/$n/corpus" -type f | wc -l)
  found=$(ls "$scratch/$n" | grep -cE '^(crash|leak|timeout|oom|slow-unit)-' || true)
  printf '%-12s %12s %8s %6s %7s %7s %8s  %s\n' "$n" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$units" \
    "${rss:-?}" "$found"
  [ "$found" -eq 0 ] && [ -n "$execs" ] || status=1
done
echo "logs, corpora and findings: $scratch"
exit $status
