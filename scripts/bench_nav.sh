#!/usr/bin/env bash
# Builds and runs the navigation side-by-side benchmark: our engine against Recast, Detour and
# DetourCrowd (Debian package librecast-dev, installed here; the game and its tests never link it).
# Usage: bash scripts/bench_nav.sh   (prints a Markdown table)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh librecast-dev
cmake -S . -B build/nav_reference -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAPER_TESTS=OFF -DCAPER_NAV_REFERENCE=ON >/dev/null
cmake --build build/nav_reference -j "${CAPER_JOBS:-8}" --target caper_nav_versus
build/nav_reference/caper_nav_versus
