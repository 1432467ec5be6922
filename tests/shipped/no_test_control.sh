#!/usr/bin/env bash
# no_test_control.sh --shipped <file>... --test-build <file>...
# Fails when a shipped file holds a symbol of the tests' library or of the
# stand-in's hooks for the tests (win32test::, win32::seams::, as `nm -C`
# shows them) or the name of a kill tests' switch (as
# `strings` shows it), and when a test build holds no switch: the check
# itself would then be blind.
set -euo pipefail

# Every switch the installer's test build reads
# (platform/win32/testing/step_switches.cpp).
switches=(VELBRIN_EXIT_AT VELBRIN_STOP_AT VELBRIN_EXIT_NAMED VELBRIN_STOP_NAMED
          VELBRIN_FORCE_EXDEV VELBRIN_FORCE_TRASH_COPY VELBRIN_STEP_TRACE)
pattern=$(IFS='|'; echo "(${switches[*]})")
status=0
shipped=()
test_builds=()
while [ $# -gt 0 ]; do
  case "$1" in
    --shipped) shipped+=("$2"); shift 2 ;;
    --test-build) test_builds+=("$2"); shift 2 ;;
    *) echo "no_test_control.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
done

for file in "${shipped[@]}"; do
  clean=0
  if [ ! -f "$file" ]; then
    echo "FAIL: $file is not built" >&2
    status=1
    continue
  fi
  symbols=$(nm -C "$file" | grep -E 'win32test::|win32::seams::' || true)
  if [ -n "$symbols" ]; then
    echo "FAIL: $file holds symbols of the tests' library:" >&2
    head -20 <<<"$symbols" >&2
    clean=1
  fi
  found=$(strings "$file" | grep -E -o "$pattern" | sort -u || true)
  if [ -n "$found" ]; then
    echo "FAIL: $file names test switches:" $found >&2
    clean=1
  fi
  if [ "$clean" -eq 0 ]; then echo "ok: $file carries no test control"; else status=1; fi
done

for file in "${test_builds[@]}"; do
  if [ ! -f "$file" ]; then
    echo "FAIL: the test build $file is not built" >&2
    status=1
    continue
  fi
  # A build that names no switch at all is the case this check is for: grep
  # finding nothing must not end the script before it says so.
  found=$( { strings "$file" | grep -E -o "$pattern" || true; } | sort -u | wc -l)
  if [ "$found" -ne ${#switches[@]} ]; then
    echo "FAIL: the test build $file names $found of the ${#switches[@]} switches: the check cannot see them" >&2
    status=1
  fi
done
exit "$status"
