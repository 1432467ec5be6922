#!/usr/bin/env python3
"""Runs a program with a /tmp of its own and lists what it left there.

    private_tmp.py [--keep PATH]... LEFT PROGRAM [ARG...]

The program runs in a mount namespace of its own (with a user namespace of
its own where the caller is not root), on an empty tmpfs mounted at /tmp that
no other process sees: what it writes into a fixed /tmp path, ignoring
TMPDIR, is found there when it has ended, whatever the processes beside it
do meanwhile. LEFT gets one line per path left below /tmp, relative to it;
where no namespace can be made, a single line "unchecked: <reason>" instead.
The exit status is the program's. X clients still reach the display through
its abstract socket.

What the run needs that lies below the machine's /tmp stays where it was:
the folders given with --keep, the working folder, the program's folder,
TMPDIR and VELBRIN_WORLD are bound back at their places in the new /tmp
(from the old one, still reached through a descriptor taken before the
tmpfs covers it), and LEFT is opened before. Those places and the folders
leading to them are not listed as left; anything else written beside them
is.
"""
import ctypes
import os
import shutil
import subprocess
import sys

CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
MS_BIND = 4096
MS_REC = 0x4000
MS_PRIVATE = 1 << 18
MNT_DETACH = 2
# The tmpfs's source name, by which a program may tell it runs on it.
SOURCE = b"velbrin-private-tmp"


def below_tmp(paths):
    """The folders of `paths` that lie below /tmp, relative to it, none
    inside another."""
    tmp = os.path.realpath("/tmp")
    found = set()
    for path in paths:
        if not path or not os.path.exists(path):
            continue
        real = os.path.realpath(path)
        if not os.path.isdir(real):
            real = os.path.dirname(real)
        if real.startswith(tmp + "/"):
            found.add(os.path.relpath(real, tmp))
    kept = []
    for rel in sorted(found):
        if not any(rel.startswith(k + "/") for k in kept):
            kept.append(rel)
    return kept


def private_tmp(keep):
    """Enters a mount namespace with an empty tmpfs at /tmp, the folders
    `keep` (relative to /tmp) bound back in it; "" or why not."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.mount.argtypes = [ctypes.c_char_p] * 3 + [ctypes.c_ulong, ctypes.c_char_p]
    uid, gid = os.getuid(), os.getgid()
    flags = CLONE_NEWNS if uid == 0 else CLONE_NEWNS | CLONE_NEWUSER
    if libc.unshare(flags) != 0:
        return "no mount namespace of its own: " + os.strerror(ctypes.get_errno())
    if uid != 0:
        # The same user inside as outside: the program sees its own ids.
        try:
            with open("/proc/self/setgroups", "w") as f:
                f.write("deny")
            with open("/proc/self/uid_map", "w") as f:
                f.write("%d %d 1" % (uid, uid))
            with open("/proc/self/gid_map", "w") as f:
                f.write("%d %d 1" % (gid, gid))
        except OSError as e:
            return "no user namespace of its own: " + str(e)
    if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        return "the mounts cannot be made private: " + os.strerror(ctypes.get_errno())
    # Taken in this namespace: a bind mount's source must be one of its own.
    old_tmp = os.open("/tmp", os.O_PATH | os.O_DIRECTORY)
    try:
        if libc.mount(SOURCE, b"/tmp", b"tmpfs", 0, b"mode=1777") != 0:
            return "no tmpfs at /tmp: " + os.strerror(ctypes.get_errno())
        for rel in keep:
            at = os.path.join("/tmp", rel)
            why = ""
            try:
                os.makedirs(at, 0o755, exist_ok=True)
            except OSError as e:
                why = str(e)
            source = "/proc/self/fd/%d/%s" % (old_tmp, rel)
            if not why and libc.mount(os.fsencode(source), os.fsencode(at), None, MS_BIND | MS_REC, None) != 0:
                why = os.strerror(ctypes.get_errno())
            if why:
                libc.umount2(b"/tmp", MNT_DETACH)
                return "%s cannot be kept reachable in a /tmp of its own: %s" % (at, why)
    finally:
        os.close(old_tmp)
    return ""


def left_below_tmp(keep):
    """Every path below /tmp but the kept folders and the folders leading
    to them, relative to /tmp."""
    kept = set(keep)
    leading = set()
    for rel in keep:
        while rel:
            rel = os.path.dirname(rel)
            leading.add(rel)
    left = []
    for folder, names, files in os.walk("/tmp"):
        base = os.path.relpath(folder, "/tmp")
        base = "" if base == "." else base
        for name in sorted(names + files):
            rel = os.path.join(base, name)
            if rel not in kept and rel not in leading:
                left.append(rel)
        names[:] = [n for n in names if os.path.join(base, n) not in kept]
    return left


def main():
    args = sys.argv[1:]
    extra = []
    while len(args) >= 2 and args[0] == "--keep":
        extra.append(args[1])
        args = args[2:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    left_file, command = args[0], args[1:]
    program = shutil.which(command[0]) or command[0]
    keep = below_tmp(extra + [os.getcwd(), program, os.environ.get("TMPDIR"), os.environ.get("VELBRIN_WORLD")])
    here = os.getcwd()
    with open(left_file, "w") as out:
        why = private_tmp(keep)
        # The working folder as bound back, not the covered one.
        os.chdir(here)
        status = subprocess.run(command).returncode
        if why:
            out.write("unchecked: %s\n" % why)
        else:
            for rel in left_below_tmp(keep):
                out.write(rel + "\n")
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
