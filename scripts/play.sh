#!/usr/bin/env bash
# Installs what the browser game needs, builds it and serves it on 0.0.0.0:${PORT:-8080}.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(emscripten nodejs node-acorn)
bash scripts/setup.sh "${packages[@]}"

echo "== building the browser game" >&2
bash platform/web/build.sh >&2

port=${PORT:-8080}
echo "== open http://localhost:${port}/ (or this machine's address from a phone on the same network)" >&2
exec node platform/web/serve.mjs build/web/site --host 0.0.0.0 --port "$port"
