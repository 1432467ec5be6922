#!/usr/bin/env bash
# cpu_hog.sh [SECONDS] [PROCESSES]: keeps every core busy for a while, to run
# the tests beside a loaded machine: one busy process per core (or
# PROCESSES), each ending by itself after SECONDS (default 600), all ended
# at once when this script is interrupted or killed.
#
#   tools/cpu_hog.sh 900 &          # the load
#   (cd build && ctest -j 16)       # the tests beside it
#   kill %1                         # or let it run out
set -euo pipefail

seconds=${1:-600}
processes=${2:-$(nproc)}
case "$seconds$processes" in
  *[!0-9]*) echo "usage: cpu_hog.sh [SECONDS] [PROCESSES]" >&2; exit 2 ;;
esac

pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop EXIT
trap 'exit 130' INT TERM

for _ in $(seq 1 "$processes"); do
  # A shell loop of its own that reads the time only now and then: busy
  # nearly all of the time, and over after the bound even if orphaned.
  bash -c 'end=$((SECONDS + '"$seconds"')); while [ $SECONDS -lt $end ]; do
             for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do :; done
           done' &
  pids+=("$!")
done
wait
