#!/usr/bin/env bash
# Browser end-to-end test: builds the web game, serves it on a free local port and drives it
# in headless Chromium on a phone-sized touch screen (tests/web/e2e.mjs). Installs what it
# needs first. Exits non-zero when any check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

packages=(emscripten nodejs chromium fonts-noto-color-emoji node-acorn)
# npm comes with some Node.js builds; Debian's own package only where there is none.
command -v npm >/dev/null 2>&1 || packages+=(npm)
bash scripts/setup.sh "${packages[@]}"

echo "== web: npm ci (tests/web)" >&2
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >&2)

echo "== web: configure and build" >&2
bash platform/web/build.sh >&2

log=$(mktemp)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -f "$log"
}
trap cleanup EXIT

# Port 0: the system picks a free port, which the server prints.
node platform/web/serve.mjs build/web/site --host 127.0.0.1 --port 0 >"$log" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 1 100); do
  url=$(grep -o 'http://127\.0\.0\.1:[0-9]*/' "$log" | head -n 1 || true)
  [ -n "$url" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then cat "$log" >&2; echo "web_e2e: the server did not start" >&2; exit 1; fi
  sleep 0.1
done
[ -n "$url" ] || { cat "$log" >&2; echo "web_e2e: the server printed no address" >&2; exit 1; }

# Every tests/web/e2e*.mjs file is one browser test; each ends with "N passed, M failed".
passed=0; failed=0; status=0
for test in tests/web/e2e*.mjs; do
  echo "== web: $test on $url" >&2
  out=$(mktemp)
  node "$test" --url "$url" --out "$root/build/web" | tee "$out" || status=1
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$out" | tail -n 1 || true)
  if [ -n "$line" ]; then
    passed=$((passed + $(echo "$line" | cut -d' ' -f1)))
    failed=$((failed + $(echo "$line" | cut -d' ' -f3)))
  else
    echo "web_e2e: $test printed no closing count" >&2; failed=$((failed + 1)); status=1
  fi
  rm -f "$out"
done
echo "browser: $passed passed, $failed failed"
exit $status
