#!/usr/bin/env python3
"""Runs a command as if its build lay in a folder only root may enter.

    closed_build.py [--close FOLDER]... -- COMMAND [ARG...]

In a mount namespace of its own, each FOLDER is covered by an empty tmpfs of
mode 0700 in which every entry the folder had is bound back at its place
(from the folder as it was, reached through a descriptor taken before): for
root every path stays the same and leads where it did, while any other user
is stopped at FOLDER, as in a clone in root's own home. A folder inside
another one given is closed with it. The exit status is the command's;
where the machine cannot do it (not root, no mount namespace) the command
does not run and "skipped: <reason>" is printed, with status 0; a folder
that cannot be closed as told fails with status 1.
"""
import ctypes
import os
import subprocess
import sys

CLONE_NEWNS = 0x00020000
MS_BIND = 4096
MS_REC = 0x4000
MS_PRIVATE = 1 << 18


class CannotClose(Exception):
    pass


def close_folders(folders):
    """Enters a mount namespace with `folders` closed; "" or why the machine
    cannot (CannotClose where a folder could not be closed)."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.mount.argtypes = [ctypes.c_char_p] * 3 + [ctypes.c_ulong, ctypes.c_char_p]
    if os.getuid() != 0:
        return "a folder closed to other users needs root"
    if libc.unshare(CLONE_NEWNS) != 0:
        return "no mount namespace of its own: " + os.strerror(ctypes.get_errno())
    if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        return "the mounts cannot be made private: " + os.strerror(ctypes.get_errno())
    for folder in folders:
        names = sorted(os.listdir(folder))
        # Taken in this namespace: a bind mount's source must be one of its own.
        was = os.open(folder, os.O_PATH | os.O_DIRECTORY)
        try:
            if libc.mount(b"velbrin-closed-build", os.fsencode(folder), b"tmpfs", 0, b"mode=0700") != 0:
                raise CannotClose("no tmpfs at %s: %s" % (folder, os.strerror(ctypes.get_errno())))
            for name in names:
                source = "/proc/self/fd/%d/%s" % (was, name)
                at = os.path.join(folder, name)
                if os.path.islink(source):
                    os.symlink(os.readlink(source), at)
                    continue
                if os.path.isdir(source):
                    os.mkdir(at, 0o755)
                else:
                    open(at, "w").close()
                if libc.mount(os.fsencode(source), os.fsencode(at), None, MS_BIND | MS_REC, None) != 0:
                    raise CannotClose("%s cannot be bound back: %s" % (at, os.strerror(ctypes.get_errno())))
        finally:
            os.close(was)
    return ""


def main():
    args = sys.argv[1:]
    folders = []
    while len(args) >= 2 and args[0] == "--close":
        folders.append(os.path.realpath(args[1]))
        args = args[2:]
    if not args or args[0] != "--" or len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    command = args[1:]
    outer = []
    for folder in sorted(set(folders)):
        if not any(folder.startswith(o + "/") for o in outer):
            outer.append(folder)
    here = os.getcwd()
    try:
        why = close_folders(outer)
    except (CannotClose, OSError) as e:
        print("closed_build.py: %s" % e, file=sys.stderr)
        return 1
    if why:
        print("skipped: " + why)
        return 0
    # The working folder as bound back, not the covered one.
    os.chdir(here)
    status = subprocess.run(command).returncode
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
