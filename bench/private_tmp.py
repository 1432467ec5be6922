#!/usr/bin/env python3
"""Runs a program with a /tmp of its own and lists what it left there.

    private_tmp.py LEFT PROGRAM [ARG...]

The program runs in a mount namespace of its own (with a user namespace of
its own where the caller is not root), on an empty tmpfs mounted at /tmp that
no other process sees: what it writes into a fixed /tmp path, ignoring
TMPDIR, is found there when it has ended, whatever the processes beside it
do meanwhile. LEFT gets one line per path left below /tmp, relative to it;
where no namespace can be made, a single line "unchecked: <reason>" instead.
The exit status is the program's. X clients still reach the display through
its abstract socket.
"""
import ctypes
import os
import subprocess
import sys

CLONE_NEWNS = 0x00020000
CLONE_NEWUSER = 0x10000000
MS_REC = 0x4000
MS_PRIVATE = 1 << 18


def private_tmp():
    """Enters a mount namespace with an empty tmpfs at /tmp; "" or why not."""
    libc = ctypes.CDLL(None, use_errno=True)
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
    if libc.mount(b"tmpfs", b"/tmp", b"tmpfs", 0, b"mode=1777") != 0:
        return "no tmpfs at /tmp: " + os.strerror(ctypes.get_errno())
    return ""


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    left_file, command = sys.argv[1], sys.argv[2:]
    why = private_tmp()
    status = subprocess.run(command).returncode
    with open(left_file, "w") as out:
        if why:
            out.write("unchecked: %s\n" % why)
        else:
            for folder, names, files in os.walk("/tmp"):
                for name in sorted(names + files):
                    out.write(os.path.relpath(os.path.join(folder, name), "/tmp") + "\n")
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main())
