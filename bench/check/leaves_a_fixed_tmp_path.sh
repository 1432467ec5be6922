#!/bin/sh
# A benchmark program that writes into a fixed /tmp path, ignoring TMPDIR,
# for the check of the benchmarks' leftovers (run_once.cmake) to find. It
# writes only into a /tmp of its own (empty as it starts), never the
# machine's.
[ -z "$(ls -A /tmp)" ] && echo left >/tmp/velbrin-bench-fixed-path
echo '{"benchmarks": [{"name": "fixed_tmp_path"}]}'
