#!/usr/bin/env bash
# Runs every test: the optimised build with warnings as errors, then the sanitizer build, a short
# run of each fuzz target, and the browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=${CAPER_JOBS:-$(nproc)}

for preset in ci asan; do
  echo "== $preset: configure and build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests" >&2
  ctest --preset "$preset" -j "$jobs"
done

# Each fuzz target for 25 s: with five targets the fuzz step stays under three minutes.
echo "== fuzz: a short run of each target" >&2
bash scripts/fuzz.sh 25

echo "== web: browser end-to-end test" >&2
bash scripts/web_e2e.sh
