#!/usr/bin/env bash
# Sets up, builds and runs every test, runs the fuzz targets briefly, then checks the
# generated data files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
cmake --preset release
cmake --build --preset release -j"$jobs"
# The window tests need a display: without one, give them a virtual X server (they skip
# themselves when there is none at all).
run=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null && xvfb-run -a true 2>/dev/null; then
  run=(xvfb-run -a -s "-screen 0 1280x800x24")
fi
"${run[@]}" ctest --preset release -j"$jobs"
# Every fuzz target for 20 s with a fixed seed: a crash, hang or leak fails the run.
FUZZ_BUILD_JOBS=$jobs FUZZ_PARALLEL=4 bash tools/fuzz.sh 20
if [ -x ../shared/tools/check-assets ]; then
  ../shared/tools/check-assets build/resources --quiet
fi
