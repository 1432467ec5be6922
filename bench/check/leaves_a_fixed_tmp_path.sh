#!/bin/sh
# A benchmark program that writes into a fixed /tmp path, ignoring TMPDIR,
# for the check of the benchmarks' leftovers (run_once.cmake) to find. It
# writes only into a /tmp of its own (the tmpfs private_tmp.py mounts there,
# seen as the last mount at /tmp), never the machine's.
tmp=$(cd /tmp && pwd -P)
awk -v at="$tmp" '$5 == at' /proc/self/mountinfo | tail -n 1 | grep -q ' - tmpfs velbrin-private-tmp ' &&
  echo left >/tmp/velbrin-bench-fixed-path
echo '{"benchmarks": [{"name": "fixed_tmp_path"}]}'
