#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, -fsanitize=fuzzer,address,undefined)
# and runs each for SECONDS (default 20) with a fixed seed, starting from its seed corpus
# in tests/fuzz/corpus/<name>/. Fails on a crash, a broken property, a hang (one input
# taking over 10 s), a leak or running out of memory (2 GB); the input that did it and the
# run's log are left in build-fuzz/findings/.
#   tools/fuzz.sh [SECONDS] [TARGET...]        e.g. tools/fuzz.sh 1800 save level
#   FUZZ_PARALLEL=4 tools/fuzz.sh              runs four targets at a time
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
jobs=${FUZZ_BUILD_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
parallel=${FUZZ_PARALLEL:-1}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target clovo_fuzz -j"$jobs" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi
mkdir -p build-fuzz/findings

run_one() {
  local t=$1 work=build-fuzz/corpus/$1 # new inputs go here; the seeds in the repo stay as they are
  mkdir -p "$work"
  local status=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/fuzz/${t}_fuzz" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/${t}-" \
    "$work" "tests/fuzz/corpus/$t" > "build-fuzz/findings/$t.log" 2>&1 || status=$?
  local runs
  runs=$(grep -o 'Done [0-9]* runs' "build-fuzz/findings/$t.log" | tail -1 || true)
  if [ "$status" -ne 0 ]; then
    echo "fuzz $t: FAILED (exit $status), see build-fuzz/findings/$t.log" >&2
    grep -E '^(fuzz property|SUMMARY|==[0-9]+==ERROR)' "build-fuzz/findings/$t.log" >&2 || true
    return 1
  fi
  echo "fuzz $t: ${seconds}s, ${runs:-no runs}, no findings"
}

failed=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
