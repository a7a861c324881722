#!/usr/bin/env bash
# Builds the fuzz targets (CMake preset "fuzz": clang 14, libFuzzer, address and undefined-
# behaviour sanitizers) and runs each for SECONDS (default 30), seeded with the scenes, the
# fixtures and the scenarios, and with every regression input under fuzz/regressions/.
# A crash, a leak, a sanitizer report or a failed property stops the run with its input saved
# in build/fuzz/findings/TARGET/.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true

bash scripts/setup.sh clang-14 libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${CAPER_JOBS:-8}" >&2

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene scenario settings store_decode touches)

# Seeds: what the game and the tool read in ordinary use.
seeds_for() {
  case "$1" in
    scene) echo scenes tests/web/fixtures tests/native/fixtures ;;
    scenario) echo tests/scenarios tests/native/fixtures ;;
    touches) echo fuzz/seeds/touches ;;
    *) echo fuzz/seeds/"$1" ;;
  esac
}

for t in "${targets[@]}"; do
  bin=build/fuzz/fuzz/fuzz_$t
  work=build/fuzz/corpus/$t
  findings=build/fuzz/findings/$t
  mkdir -p "$work" "$findings" "fuzz/regressions/$t"
  dirs=("$work" "fuzz/regressions/$t")
  for d in $(seeds_for "$t"); do [ -d "$d" ] && dirs+=("$d"); done
  echo "== fuzz: $t for ${seconds} s" >&2
  # -timeout: one input that runs for 20 s is a finding (a hang); -rss_limit_mb: so is 2 GB.
  "$bin" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -dict=fuzz/json.dict \
    -artifact_prefix="$findings/" -print_final_stats=1 "${dirs[@]}" 2>"build/fuzz/$t.log" ||
    { tail -n 40 "build/fuzz/$t.log" >&2; echo "fuzz: $t found a problem; the input is in $findings/" >&2; exit 1; }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^Done' "build/fuzz/$t.log" | tr '\n' ' ' >&2
  echo >&2
done
