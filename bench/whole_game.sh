#!/usr/bin/env bash
# The whole game headless, as a ratio against real time: plain play for 3,000 s of game time and
# the autoplay bot from an empty store to zone 13 (seed 2). Each run prints the frames it
# managed per wall-clock second; 60 frames are one second of game, so the ratio is that / 60.
# Prints the median of the runs with the lowest and highest as its spread. Given a second
# binary (an older build, say), runs the two in turn, so both see the same load on the machine.
#
#   bash bench/whole_game.sh [RUNS] [CAPER] [REFERENCE_CAPER]
#   bash bench/whole_game.sh 7 build/release/caper /tmp/caper_before
set -euo pipefail

runs="${1:-5}"
caper="${2:-build/release/caper}"
reference="${3:-}"
cd "$(dirname "$0")/.."

for binary in "$caper" $reference; do
  [[ -x "$binary" ]] || { echo "whole_game.sh: no program at $binary (build it first)" >&2; exit 2; }
done

# Frames per wall-clock second of one run of `caper play ARGS...`.
rate() {
  local binary="$1"
  shift
  "$binary" play "$@" 2>/dev/null | awk '/^frames per wall-clock second/ {print $NF}'
}

# "median (lowest to highest)" of the ratios against real time.
summary() {
  tr ' ' '\n' | grep . | sort -n | awk '{r[NR] = $1 / 60} END {
    m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
    printf "%.0fx real time (%.0fx to %.0fx, %d runs)", m, r[1], r[NR], NR }'
}

declare -A results
for ((i = 0; i < runs; ++i)); do
  for binary in "$caper" $reference; do
    results["$binary plain"]+=" $(rate "$binary" --seconds 3000)"
    results["$binary autoplay"]+=" $(rate "$binary" --autoplay --until zone13 --seed 2)"
  done
done

for binary in "$caper" $reference; do
  echo "$binary"
  echo "  plain play, 3000 s:        $(echo "${results["$binary plain"]}" | summary)"
  echo "  autoplay to zone 13, seed 2: $(echo "${results["$binary autoplay"]}" | summary)"
done
