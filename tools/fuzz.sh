#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, -fsanitize=fuzzer,address,undefined)
# and runs each for SECONDS (default 20) with a fixed seed, starting from its seed corpus
# in tests/fuzz/corpus/<name>/. Fails on the first crash, hang (an input taking over 10 s),
# leak or out-of-memory; the input that did it and the run's log are left in
# build-fuzz/findings/.
#   tools/fuzz.sh [SECONDS] [TARGET...]      e.g. tools/fuzz.sh 1800 save level
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi
mkdir -p build-fuzz/findings
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t # what the fuzzer finds; the seeds in the repo stay as they are
  mkdir -p "$work"
  echo "fuzz $t: ${seconds}s"
  set +e
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build-fuzz/fuzz/${t}_fuzz" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/${t}-" \
    "$work" "tests/fuzz/corpus/$t" > "build-fuzz/findings/$t.log" 2>&1
  status=$?
  set -e
  grep -E '^(fuzz property|SUMMARY|==[0-9]+==ERROR)|Done [0-9]+ runs' "build-fuzz/findings/$t.log" || true
  if [ "$status" -ne 0 ]; then
    echo "fuzz $t FAILED (exit $status); input in build-fuzz/findings/" >&2
    exit 1
  fi
done
