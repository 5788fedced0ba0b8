#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side for the given seconds (default 600).
#
#   fuzz/run.sh [seconds] [target...]      targets by name (pipeline, telnet, ...); default all
#
# Each target starts from a copy of its committed corpus in a scratch folder, so the committed corpus
# does not grow. Prints executions and findings per target; the scratch folder (logs, grown corpora,
# crash inputs) is kept and named at the end. Environment: PELORIN_FUZZ_BUILD, the build folder
# (default build-fuzz); PELORIN_FUZZ_JOBS, targets run at the same time (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build=${PELORIN_FUZZ_BUILD:-build-fuzz}
jobs=${PELORIN_FUZZ_JOBS:-4}

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DPELORIN_FUZZ=ON -DPELORIN_QT=OFF \
  -DPELORIN_TESTS=OFF -DPELORIN_BENCH=OFF -DPELORIN_WERROR=ON >/dev/null
cmake --build "$build" -j 4
bin=$(realpath "$build")/fuzz

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelorin-fuzz-run-XXXXXX")
# The pipeline and command-line targets keep the application (its pool and key map) from one input
# to the next, which the leak check would take for a leak on every input.
declare -A extra=([pipeline]="-detect_leaks=0" [cmdline]="-detect_leaks=0")

run_one() {
  local name=$1 dir="$scratch/$1"
  mkdir -p "$dir/corpus"
  cp fuzz/corpus/"$name"/* "$dir/corpus/" 2>/dev/null || true
  (cd "$dir" && "$bin/pelorin_${name}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$dir/" -rss_limit_mb=4096 ${extra[$name]:-} corpus >"$dir/log.txt" 2>&1) || true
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
printf '%-10s %12s %10s %9s  %s\n' target executions exec/s corpus findings
for n in "${names[@]}"; do
  log="$scratch/$n/log.txt"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(find "$scratch/$n/corpus" -type f | wc -l)
  found=$(ls "$scratch/$n" | grep -cE '^(crash|leak|timeout|oom|slow-unit)-' || true)
  printf '%-10s %12s %10s %9s  %s\n' "$n" "${execs:-?}" "${rate:-?}" "$units" "$found"
  [ "$found" -eq 0 ] && [ -n "$execs" ] || status=1
done
echo "logs, corpora and findings: $scratch"
exit $status
