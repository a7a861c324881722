#!/usr/bin/env bash
# Builds `caper` optimised with the compiler's profile feedback: an instrumented build plays
# autoplay seed 1 to zone 13 and 600 s of plain play, then the same build directory is rebuilt
# using the branch and call counts that run recorded. Floating point is untouched (the build
# keeps -ffp-contract=off and no fast-math), so every result stays bit for bit the same.
# Training uses seed 1 so that bench/whole_game.sh, which plays seed 2, measures an unseen run.
#
#   bash scripts/build_release_pgo.sh        -> build/release-pgo/caper
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build/release-pgo
profiles="$PWD/$dir/profiles"
jobs="${CAPER_JOBS:-8}"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCAPER_TESTS=OFF -DCAPER_BENCH=OFF -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON)

rm -rf "$profiles"
cmake -S . -B "$dir" "${common[@]}" \
  -DCMAKE_CXX_FLAGS="-fprofile-generate -fprofile-update=single -fprofile-dir=$profiles" >/dev/null
cmake --build "$dir" -j "$jobs" --target caper
"$dir/caper" play --autoplay --until zone13 --seed 1 >/dev/null
"$dir/caper" play --seconds 600 >/dev/null

# The same directory keeps the object paths the recorded profiles are named after.
cmake -S . -B "$dir" "${common[@]}" \
  -DCMAKE_CXX_FLAGS="-fprofile-use -fprofile-dir=$profiles -Wno-missing-profile" >/dev/null
cmake --build "$dir" -j "$jobs" --target caper
echo "built $dir/caper"
