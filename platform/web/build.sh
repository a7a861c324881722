#!/usr/bin/env bash
# Builds the browser game into build/web/site (game.js, game.wasm, the page, style and glue).
set -euo pipefail
cd "$(dirname "$0")/../.."
# Emscripten's optimising JS passes need Debian's acorn.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
if [ ! -f build/web/build.ninja ]; then
  emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/web -j "${CAPER_JOBS:-8}"
