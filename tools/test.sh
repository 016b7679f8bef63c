#!/usr/bin/env bash
# Sets up, builds and runs every test, then checks the generated data files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300
if [ -x ../shared/tools/check-assets ]; then
  ../shared/tools/check-assets build/resources --quiet
fi
