#!/usr/bin/env bash
# Builds and runs the physics benchmark side by side with Bullet (a collision-only world) and
# Box2D 2.4, installing their Debian packages first. Extra arguments go to the benchmark
# (for example --benchmark_filter=1000).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/bench-physics"
bash "$root/scripts/setup.sh" pkg-config libbullet-dev libbox2d-dev
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCAPER_TESTS=OFF -DCAPER_PHYSICS_REFERENCE=ON >&2
cmake --build "$build" --target caper_physics_side_by_side -j "${CAPER_JOBS:-8}" >&2
exec "$build/bench/physics_reference/caper_physics_side_by_side" "$@"
