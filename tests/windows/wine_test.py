#!/usr/bin/env python3
"""The Windows build under Wine, beside the Linux build.

    wine_test.py PHASE --win-build DIR --linux-build DIR

PHASE is one of:
  prefix    a fresh Wine prefix inside the Windows build folder, with the
            virtual desktop on (run once before the others)
  info      the DLL exports only "main" and imports system DLLs only; the
            cross-built host loads it (LoadLibraryW, "main") and prints
            what the plug-in reports: the Linux build's answers
  audio     the demo signal and a sweep through every program give the
            Linux build's output within 1e-6 of full scale
  registry  the plug-in's registry values and the settings autoload go
            through Wine's registry
  editor    the editor in a real window: a click on a knob changes its
            parameter; a screenshot goes to the Linux build folder. Each
            of its programs starts once the X server shows the virtual
            desktop's window and the session's start-up has ended
            (Wine.start_desktop)

Every phase runs Wine on an Xvfb of its own and waits for the Wine server
to end before it returns. --test-limit is the phase's time limit as a test
(VELBRIN_TEST_TIMEOUT): its waits end a while before it.
"""
import argparse
import ctypes
import ctypes.util
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib


def hang_margin():
    """The tests' one margin for a hang, and what a test keeps of its time
    limit to report once its waits have ended (tests/common/hang_limit.h)."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common", "hang_limit.h")) as f:
        text = f.read()
    return (float(re.search(r"kHangSeconds = ([0-9.]+);", text).group(1)),
            float(re.search(r"kReportTime\{([0-9]+)\}", text).group(1)))


HANG_S, REPORT_S = hang_margin()
# When the phase's waits end (main sets it from --test-limit).
waits_end = time.monotonic() + HANG_S


def hang_timeout():
    """What a wait that starts now is given: a program still running after it
    hangs. The hang margin, but never past the phase's waits' end."""
    return max(1.0, min(HANG_S, waits_end - time.monotonic()))


class Failure(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failure(text)


class Xvfb:
    """An X server on a display number it picks itself."""

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as pipe:
            number = pipe.readline().strip()
        check(number, "Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=hang_timeout())


class XServer:
    """What the X server itself answers about its windows (libX11 through ctypes)."""

    class Attributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                    ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                    ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                    ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                    ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    IS_VIEWABLE = 2

    def __init__(self, display):
        x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                 ctypes.POINTER(ctypes.c_uint)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_void_p)]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XServer.Attributes)]
        x.XFree.argtypes = [ctypes.c_void_p]
        # A window that goes between the listing and the look at it is an
        # error the server sends; Xlib's default handler would end the test.
        self.on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda *_: 0)
        x.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        x.XSetErrorHandler(ctypes.cast(self.on_error, ctypes.c_void_p))
        self.x = x
        self.display = x.XOpenDisplay(display.encode())
        check(self.display, "cannot open the X display " + display)

    def close(self):
        self.x.XCloseDisplay(self.display)

    def viewable_top_names(self):
        """The names of the root's viewable children, as the server has them now."""
        x, d = self.x, self.display
        root, parent, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_uint()
        children = ctypes.POINTER(ctypes.c_ulong)()
        if not x.XQueryTree(d, x.XDefaultRootWindow(d), ctypes.byref(root), ctypes.byref(parent),
                            ctypes.byref(children), ctypes.byref(count)):
            return []
        names = []
        for i in range(count.value):
            attributes, name = XServer.Attributes(), ctypes.c_void_p()
            if not x.XGetWindowAttributes(d, children[i], ctypes.byref(attributes)):
                continue
            if attributes.map_state == XServer.IS_VIEWABLE and x.XFetchName(d, children[i], ctypes.byref(name)):
                names.append(ctypes.string_at(name.value).decode("utf-8", "replace"))
                x.XFree(name)
        if children:
            x.XFree(children)
        return names


# What the virtual desktop's window is named ("Default - Wine desktop").
DESKTOP_TITLE = "Wine desktop"


class Wine:
    def __init__(self, win_build, display, tmp):
        self.win_build = win_build
        self.prefix = os.path.join(win_build, "wine")
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": self.prefix,
            # The Wine server's folder and the sound library's go to the
            # temporary folder, which the phase removes when it ends.
            "TMPDIR": tmp,
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            # No .NET or HTML engine to install, no sound driver (there are
            # no sound devices here), and no menu entries, file types or
            # icons made on the desktop for the prefix's programs.
            "WINEDLLOVERRIDES": "mscoree,mshtml,winealsa.drv,winepulse.drv,winemenubuilder.exe=",
            "DISPLAY": display,
        })
        # What Wine and the libraries it loads keep in a home goes to one in
        # the temporary folder, never the user's.
        home = os.path.join(tmp, "home")
        self.env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "XDG_RUNTIME_DIR": os.path.join(home, ".runtime"),
        })
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.host = os.path.join(win_build, "tools", "vsthost", "vsthost.exe")
        self.plugin = os.path.join(win_build, "plugins", "Talvio_vst2win", "Velbrin_vstwin_x64.dll")

    def session_starting(self):
        """Whether the session's start-up (its wineboot.exe) still runs in
        this prefix, as the system's process list shows."""
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    program = f.read().split(b"\0")[0].decode("utf-8", "replace")
                if not program.lower().endswith("wineboot.exe"):
                    continue
                with open("/proc/%s/environ" % pid, "rb") as f:
                    if ("WINEPREFIX=" + self.prefix).encode() in f.read().split(b"\0"):
                        return True
            except OSError:
                continue  # gone, or another user's
        return False

    def start_desktop(self):
        """The virtual desktop's explorer.exe, started as Wine starts it for
        a program's first window, and waited for until the X server shows
        its window and the session's start-up has ended. The Wine server
        tells a desktop's owner to close it (WM_CLOSE, a second after a
        thread leaves the desktop) when the threads left on it number as
        many as the owner runs, a count meant as "only explorer.exe is
        left". While a program and explorer.exe start and the session's
        wineboot.exe ends, that count can meet: explorer.exe closes, its X
        window with it, and the program makes its window inside the window
        that is gone: BadWindow (X_CreateWindow) and the program ends. A
        program started once the desktop shows and the start-up has ended
        is the only program beside explorer.exe on the desktop, which stays
        up until the session's last program ends."""
        # By its path, as Wine starts it: by its name alone the loader would
        # run it below start.exe /exec, a program that keeps the session up.
        explorer = subprocess.Popen(["wine", "C:\\windows\\system32\\explorer.exe", "/desktop"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        server = XServer(self.env["DISPLAY"])
        try:
            started = time.monotonic()
            end = started + hang_timeout()
            while (not any(DESKTOP_TITLE in name for name in server.viewable_top_names()) or
                   self.session_starting()):
                check(explorer.poll() is None, "explorer.exe /desktop ended (exit %r) before the X server showed "
                      "its window and the session's start-up ended" % explorer.returncode)
                check(time.monotonic() < end, "the X server showed no window named %r, or the session's "
                      "wineboot.exe still ran, after %.0f s" % (DESKTOP_TITLE, end - started))
                time.sleep(0.05)
        except BaseException:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=hang_timeout())
            explorer.wait(timeout=hang_timeout())
            raise
        finally:
            server.close()
        return explorer

    def run(self, args, check_status=True, desktop=False):
        """Runs a program under Wine (with `desktop`, once the virtual
        desktop shows and the session's start-up has ended), then waits for
        the Wine server to end."""
        explorer = self.start_desktop() if desktop else None
        try:
            done = subprocess.run(["wine"] + args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=hang_timeout())
        finally:
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=hang_timeout())
            if explorer:
                explorer.wait(timeout=hang_timeout())
        out = done.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if check_status and done.returncode != 0:
            raise Failure("wine %s: exit %d\n%s\n%s" % (" ".join(args), done.returncode, out,
                                                      done.stderr.decode("utf-8", "replace")[-3000:]))
        return out

    def vsthost(self, *args, desktop=False):
        return self.run([self.host] + list(args), desktop=desktop)


def windows_path(path):
    """A Linux path as Wine's drive Z: shows it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def linux_host(linux_build, *args):
    host = os.path.join(linux_build, "tools", "vsthost", "vsthost")
    env = dict(os.environ)
    # A world of its own, so the Linux run reads no registry left behind.
    with tempfile.TemporaryDirectory(prefix="velbrin-linux-world-") as world:
        env["VELBRIN_WORLD"] = world
        done = subprocess.run([host] + list(args), env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=hang_timeout())
    check(done.returncode == 0, "vsthost %s: exit %d\n%s" % (" ".join(args), done.returncode,
                                                           done.stderr.decode("utf-8", "replace")))
    return done.stdout.decode("utf-8", "replace")


def linux_plugin(linux_build):
    return os.path.join(linux_build, "plugins", "Talvio_vst2win", "Velbrin_vstwin_x64.so")


# --- WAV files ---------------------------------------------------------------

def write_wav16(path, rate, channels):
    frames = len(channels[0])
    data = bytearray()
    for f in range(frames):
        for ch in channels:
            data += struct.pack("<h", max(-32768, min(32767, int(round(ch[f] * 32767.0)))))
    n = len(channels)
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 1, n, rate, rate * n * 2, n * 2, 16)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


def read_wav_float(path):
    """The planar channels of a 32-bit float WAV (what vsthost writes)."""
    with open(path, "rb") as f:
        raw = f.read()
    check(raw[:4] == b"RIFF" and raw[8:12] == b"WAVE", path + ": not a WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(raw):
        tag, size = raw[pos:pos + 4], struct.unpack("<I", raw[pos + 4:pos + 8])[0]
        body = raw[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            data = body
        pos += 8 + size + (size & 1)
    check(fmt is not None and data is not None, path + ": no format or data")
    code, nbr_chn, _, _, _, bits = fmt
    check(code in (3, 0xFFFE) and bits == 32, path + ": not 32-bit float")
    samples = struct.unpack("<%df" % (len(data) // 4), data)
    return [samples[c::nbr_chn] for c in range(nbr_chn)]


def compare_audio(name, linux_path, windows_path_, tolerance=1e-6):
    lin, win = read_wav_float(linux_path), read_wav_float(windows_path_)
    check(len(lin) == len(win), "%s: %d channels on Linux, %d on Windows" % (name, len(lin), len(win)))
    worst, where, loudest = 0.0, None, 0.0
    for c, (a, b) in enumerate(zip(lin, win)):
        check(len(a) == len(b), "%s: %d frames on Linux, %d on Windows" % (name, len(a), len(b)))
        for i, (x, y) in enumerate(zip(a, b)):
            loudest = max(loudest, abs(x))
            d = abs(x - y)
            if not d <= worst:  # a NaN on either side counts as the worst
                worst, where = (d if d == d else float("inf")), (c, i)
    check(loudest > 0.01, "%s: the output is (nearly) silent" % name)
    if worst > tolerance:
        raise Failure("%s: differs by %g at channel %d, frame %d" % (name, worst, where[0], where[1]))
    print("%s: %d channels x %d frames, largest difference %g" % (name, len(lin), len(lin[0]), worst))


# --- phases ------------------------------------------------------------------

def phase_prefix(args, wine):
    shutil.rmtree(wine.prefix, ignore_errors=True)
    wine.run(["wineboot", "-i"])
    # Windows open inside one desktop window of the X server: no window
    # manager to wait for. A crash prints its backtrace instead of waiting
    # in a dialog for a person.
    import_reg(wine, "desktop.reg",
               "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n\"Desktop\"=\"Default\"\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer\\Desktops]\r\n\"Default\"=\"1024x768\"\r\n\r\n"
               "[HKEY_CURRENT_USER\\Software\\Wine\\WineDbg]\r\n\"ShowCrashDialog\"=dword:00000000\r\n")
    with open(os.path.join(wine.prefix, "user.reg"), encoding="utf-8", errors="replace") as f:
        check('"Default"="1024x768"' in f.read(), "the virtual desktop is not set in the prefix")


# DLLs every Windows x64 system has: the plug-in needs nothing beside it.
SYSTEM_DLLS = {"advapi32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
               "shell32.dll", "shlwapi.dll", "user32.dll", "winmm.dll"}


def module_table(path):
    """The names a PE module exports and the DLLs it imports."""
    done = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], stdout=subprocess.PIPE, check=True,
                          timeout=hang_timeout())
    text = done.stdout.decode("utf-8", "replace")
    dlls = sorted(set(m.lower() for m in re.findall(r"^\s*DLL Name: (\S+)$", text, re.M)))
    names = []
    table = text.split("[Ordinal/Name Pointer] Table", 1)
    if len(table) == 2:
        for line in table[1].splitlines()[1:]:
            m = re.match(r"^\s*\[\s*\d+\] (\S+)$", line)
            if not m:
                break
            names.append(m.group(1))
    return names, dlls


def phase_info(args, wine):
    for module, exports in ((wine.plugin, ["main"]), (wine.host, [])):
        names, dlls = module_table(module)
        check(names == exports, "%s exports %r" % (module, names))
        check(set(dlls) <= SYSTEM_DLLS, "%s imports %r" % (module, sorted(set(dlls) - SYSTEM_DLLS)))
    lin = linux_host(args.linux_build, "info", linux_plugin(args.linux_build))
    win = wine.vsthost("info", windows_path(wine.plugin))
    check(lin == win, "the Windows build answers otherwise:\n--- Linux\n%s--- Windows\n%s" % (lin, win))
    check("effect:      Velbrin" in win and "parameters:  8" in win, "unexpected answers:\n" + win)
    print(win, end="")


def phase_audio(args, wine):
    work = os.path.join(args.win_build, "audio")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # The demo signal: the host's own saw sweep through its demo program.
    lin_demo, win_demo = os.path.join(work, "demo-linux.wav"), os.path.join(work, "demo-windows.wav")
    linux_host(args.linux_build, "demo", "--out", lin_demo, "--plugin", linux_plugin(args.linux_build))
    wine.vsthost("demo", "--out", windows_path(win_demo), "--plugin", windows_path(wine.plugin))
    compare_audio("demo", lin_demo, win_demo)
    # A program sweep: a short signal through each program in turn, at an
    # odd block size.
    rate, frames = 44100, 11025
    left, right, seed = [], [], 12345
    for f in range(frames):
        seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
        noise = (seed / 0x7FFFFFFF - 0.5) * 0.2
        saw = ((f * 220.0 / rate) % 1.0) - 0.5
        left.append(0.6 * saw + noise)
        right.append(0.4 * saw - noise)
    source = os.path.join(work, "sweep-in.wav")
    write_wav16(source, rate, [left, right])
    lin_out, win_out = os.path.join(work, "sweep-linux.wav"), os.path.join(work, "sweep-windows.wav")
    linux_host(args.linux_build, "process", linux_plugin(args.linux_build), source, lin_out, "--sweep",
               "--block", "300")
    wine.vsthost("process", windows_path(wine.plugin), windows_path(source), windows_path(win_out), "--sweep",
                 "--block", "300")
    compare_audio("program sweep", lin_out, win_out)


def reg_text(text):
    return text.replace("\\", "\\\\").replace('"', '\\"')


def import_reg(wine, name, body):
    path = os.path.join(wine.win_build, name)
    # The Unicode form (UTF-16 with its mark): a path with letters beyond
    # the code page reaches the registry whole.
    with open(path, "w", encoding="utf-16", newline="") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n" + body)
    wine.run(["regedit", "/S", windows_path(path)])


def user_hive_values(wine, key):
    """The values of a current-user key as the Wine server saved them."""
    with open(os.path.join(wine.prefix, "user.reg"), encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    header = "[" + key.replace("\\", "\\\\") + "]"
    values, inside = {}, False
    for line in lines:
        if line.startswith("["):
            inside = line.split("]")[0] + "]" == header
        elif inside:
            m = re.match(r'^"((?:[^"\\]|\\.)*)"="((?:[^"\\]|\\.)*)"$', line)
            if m:
                values[reg_unescape(m.group(1))] = reg_unescape(m.group(2))
    return values


def reg_unescape(text):
    """A name or value as the Wine server saved it, its escapes undone (a
    letter beyond ASCII is saved as \\x and its hexadecimal number)."""
    def one(m):
        escape = m.group(1)
        if escape.startswith("x") and len(escape) > 1:
            return chr(int(escape[1:], 16))
        return {"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(escape, escape)
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|.)", one, text)


def swapped_first_parameters(info):
    """What info shows with host parameters 0 and 1 exchanged."""
    lines = info.split("\n")
    first = next(i for i, line in enumerate(lines) if line.startswith("parameters:")) + 1
    a, b = lines[first], lines[first + 1]
    lines[first], lines[first + 1] = a[:5] + b[5:], b[:5] + a[5:]
    return "\n".join(lines)


def phase_registry(args, wine):
    baseline = linux_host(args.linux_build, "info", linux_plugin(args.linux_build))
    work = os.path.join(args.win_build, "registry")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # A settings file that exchanges the first two parameters, and the
    # registry values that have the plug-in load it at its set-up.
    settings = os.path.join(work, "reorder_cfg.txt")
    with open(settings, "w", encoding="utf-8", newline="") as f:
        f.write("Velbrin_config_section =\r\n{\r\n   version = 1.60\r\n"
                "   parameter_reorder_map = { 1_Resonance 0_Cutoff 2_a 3_b 4_c 5_d 6_e 7_f }\r\n}\r\n")
    autoload = "HKEY_CURRENT_USER\\Software\\Tarvel\\Velbrin\\Autoload"
    import_reg(wine, "autoload-on.reg",
               "[-HKEY_CURRENT_USER\\Software\\Tarvel]\r\n\r\n[%s]\r\n\"LatestConfigFile\"=\"%s\"\r\n"
               "\"LatestConfigAutoload\"=\"1\"\r\n" % (autoload, reg_text(windows_path(settings))))
    check(user_hive_values(wine, "Software\\Tarvel") == {}, "the maker's key was not cleared")
    win = wine.vsthost("info", windows_path(wine.plugin))
    expected = swapped_first_parameters(baseline)
    check(win == expected, "the autoloaded settings were not applied:\n--- expected\n%s--- Windows\n%s" % (expected, win))
    # The plug-in's options, written with their defaults where it found none;
    # the autoload values stay as they were.
    maker = user_hive_values(wine, "Software\\Tarvel")
    plugin = user_hive_values(wine, "Software\\Tarvel\\Velbrin")
    kept = user_hive_values(wine, "Software\\Tarvel\\Velbrin\\Autoload")
    check(maker.get("Autobind Mode") == "1", "Autobind Mode in the registry: %r" % maker)
    check(plugin.get("NRPN Compatibility") == "1", "NRPN Compatibility in the registry: %r" % plugin)
    check(kept == {"LatestConfigFile": windows_path(settings), "LatestConfigAutoload": "1"},
          "the autoload values changed: %r" % kept)
    # With autoload off the file stays unread.
    import_reg(wine, "autoload-off.reg", "[%s]\r\n\"LatestConfigAutoload\"=\"0\"\r\n" % autoload)
    win = wine.vsthost("info", windows_path(wine.plugin))
    check(win == baseline, "with autoload off the answers differ:\n--- Linux\n%s--- Windows\n%s" % (baseline, win))
    print("autoload on: parameters 0 and 1 exchanged; off: as on Linux; options written: %r %r" % (maker, plugin))


def read_png_rgb(path):
    """Width, height and rows of (r, g, b) of an 8-bit RGB or RGBA PNG without interlace."""
    with open(path, "rb") as f:
        raw = f.read()
    check(raw[:8] == b"\x89PNG\r\n\x1a\n", path + ": not a PNG file")
    pos, idat, head = 8, b"", None
    while pos + 8 <= len(raw):
        size, tag = struct.unpack(">I4s", raw[pos:pos + 8])
        body = raw[pos + 8:pos + 8 + size]
        if tag == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + size
    width, height, depth, colour, _, _, interlace = head
    check(depth == 8 and colour in (2, 6) and interlace == 0, path + ": not 8-bit RGB")
    bpp = 3 if colour == 2 else 4
    data, stride = zlib.decompress(idat), width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = data[y * (stride + 1)], bytearray(data[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], (prev[i - bpp] if i >= bpp else 0)
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p_ = a + b - c
                pa, pb, pc = abs(p_ - a), abs(p_ - b), abs(p_ - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def phase_editor(args, wine):
    # The editor as the Linux build shows it (headless), and as Windows shows
    # it in a real window, side by side in the Linux build folder.
    lin_png = os.path.join(args.linux_build, "velbrin-editor.png")
    win_png = os.path.join(args.linux_build, "velbrin-editor-windows.png")
    linux_host(args.linux_build, "editor", linux_plugin(args.linux_build), "--png", lin_png)
    out = wine.vsthost("editor", windows_path(wine.plugin), "--png", windows_path(win_png), desktop=True)
    check("written to" in out, "no screenshot:\n" + out)
    lw, lh, lrows = read_png_rgb(lin_png)
    ww, wh, wrows = read_png_rgb(win_png)
    check((lw, lh) == (ww, wh), "the editor is %dx%d on Linux, %dx%d on Windows" % (lw, lh, ww, wh))
    differ = sum(1 for y in range(lh) for x in range(lw) if lrows[y][x] != wrows[y][x])
    check(differ == 0, "%d of %d pixels differ between %s and %s" % (differ, lw * lh, lin_png, win_png))
    # A drag up on the cutoff knob, made through the system's input queue.
    out = wine.vsthost("editor", windows_path(wine.plugin), "--drag", "150,213,150,173", "--png",
                       windows_path(os.path.join(args.win_build, "editor-after-drag.png")), desktop=True)
    changed = re.search(r"^vsthost: parameter 0 \(Cutoff Freq\): (\S+) -> (\S+)$", out, re.M)
    check(changed is not None, "the drag changed no cutoff:\n" + out)
    check(float(changed.group(2)) > float(changed.group(1)), "the cutoff did not go up:\n" + out)
    edits = re.search(r"^vsthost: edits: (.*)$", out, re.M)
    check(edits is not None and edits.group(1).startswith("B0 A0") and
          set(edits.group(1).split()) <= {"B0", "A0", "E0"}, "the host heard otherwise:\n" + out)
    print("the editor shows the Linux picture (%dx%d); %s" % (ww, wh, changed.group(0)))


PHASES = {"prefix": phase_prefix, "info": phase_info, "audio": phase_audio, "registry": phase_registry,
          "editor": phase_editor}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("phase", choices=sorted(PHASES))
    parser.add_argument("--win-build", required=True)
    parser.add_argument("--linux-build", required=True)
    parser.add_argument("--test-limit", type=float, required=True)
    args = parser.parse_args()
    global waits_end
    waits_end = time.monotonic() + args.test_limit - REPORT_S
    args.win_build, args.linux_build = os.path.abspath(args.win_build), os.path.abspath(args.linux_build)
    for path, what in ((os.path.join(args.win_build, "tools", "vsthost", "vsthost.exe"), "the Windows build"),
                       (os.path.join(args.linux_build, "tools", "vsthost", "vsthost"), "the Linux build")):
        if not os.path.exists(path):
            print("wine_test: %s is not built (%s missing): run ./velbrin test" % (what, path))
            return 1
    if args.phase != "prefix" and not os.path.exists(os.path.join(args.win_build, "wine", "system.reg")):
        print("wine_test: no Wine prefix in %s: run the prefix phase first" % args.win_build)
        return 1
    try:
        with Xvfb() as x, tempfile.TemporaryDirectory(prefix="velbrin-wine-") as tmp:
            PHASES[args.phase](args, Wine(args.win_build, x.display, tmp))
    except Failure as failure:
        print("wine_test %s: FAILED: %s" % (args.phase, failure))
        return 1
    print("wine_test %s: passed" % args.phase)
    return 0


if __name__ == "__main__":
    sys.exit(main())
