#!/usr/bin/env python3
"""test_headers_out_of_reach.py --compile-commands <json> --headers <folder>

Fails when a source of the product (every compile of the build outside
tests/, bench/ and the tests' library itself) could include one of the tests'
headers (the .h files of <folder>): such a source could call a test hook and
keep it alive through the shipped programs' --gc-sections. Each distinct set
of a product compile's include flags asks the compiler whether any header is
within reach. The tests' compiles must reach every one, or the check is blind.
"""
import argparse
import json
import os
import shlex
import subprocess
import sys

# Flags that decide what an #include finds, with or without a separate value.
JOINED = ("-I", "-iquote", "-isystem", "-idirafter", "-std=", "-D", "-U", "--sysroot")
SEPARATE = {"-I", "-iquote", "-isystem", "-idirafter", "-D", "-U", "--sysroot"}
TEST_SIDE = ("tests/", "bench/")
TESTS_LIBRARY = "/CMakeFiles/win32_testing.dir/"


def include_flags(words):
    """The compiler and the flags of one compile that decide what it includes."""
    if os.path.basename(words[0]) == "ccache":
        words = words[1:]
    flags = []
    i = 1
    while i < len(words):
        word = words[i]
        if word in SEPARATE and i + 1 < len(words):
            flags += [word, words[i + 1]]
            i += 2
            continue
        if word.startswith(JOINED) or word.startswith("-nostdinc"):
            flags.append(word)
        i += 1
    return words[0], tuple(flags)


def probe(compiler, flags, directory, source):
    """The #error lines of compiling `source` with these flags; None when it compiled."""
    result = subprocess.run([compiler, *flags, "-fsyntax-only", "-x", "c++", "-"], input=source, cwd=directory,
                            capture_output=True, text=True, check=False)
    if result.returncode == 0:
        return None
    return result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--compile-commands", required=True)
    parser.add_argument("--headers", required=True)
    args = parser.parse_args()

    headers = sorted(name for name in os.listdir(args.headers) if name.endswith(".h"))
    if not headers:
        print(f"FAIL: no header in {args.headers}: the check has nothing to look for", file=sys.stderr)
        return 1
    seen_probe = "".join(f'#if __has_include("{h}")\n#error "within reach: {h}"\n#endif\n' for h in headers)
    unseen_probe = "".join(f'#if !__has_include("{h}")\n#error "out of reach: {h}"\n#endif\n' for h in headers)

    with open(args.compile_commands, encoding="utf-8") as file:
        entries = json.load(file)
    product = {}
    test_side = {}
    for entry in entries:
        words = shlex.split(entry["command"])
        output = words[words.index("-o") + 1] if "-o" in words else ""
        if TESTS_LIBRARY in "/" + output:
            continue
        key = include_flags(words)
        side = test_side if output.startswith(TEST_SIDE) else product
        side.setdefault(key, (entry["directory"], output))

    status = 0
    for (compiler, flags), (directory, output) in sorted(product.items()):
        errors = probe(compiler, flags, directory, seen_probe)
        if errors is not None:
            print(f"FAIL: the compile of {output} reaches the tests' headers:\n{errors}", file=sys.stderr)
            status = 1
    if status == 0:
        print(f"ok: {len(product)} sets of the product's include flags reach none of {len(headers)} tests' headers")

    for (compiler, flags), (directory, output) in sorted(test_side.items()):
        if probe(compiler, flags, directory, unseen_probe) is None:
            print(f"ok: the compile of {output} reaches every tests' header")
            break
    else:
        print(f"FAIL: none of {len(test_side)} sets of the tests' include flags reaches all of {headers}: "
              "the check cannot see them", file=sys.stderr)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
