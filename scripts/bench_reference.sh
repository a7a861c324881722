#!/usr/bin/env bash
# Builds and runs the side-by-side benchmarks: our engine against the reference libraries
# (Debian packages, installed here; the game and its tests never link them).
# Usage: bash scripts/bench_reference.sh   (prints a Markdown table per program)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh librecast-dev
cmake -S . -B build/reference -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAPER_TESTS=OFF -DCAPER_BENCH_REFERENCE=ON >/dev/null
cmake --build build/reference -j "${JOBS:-8}" --target caper_nav_versus
build/reference/caper_nav_versus
