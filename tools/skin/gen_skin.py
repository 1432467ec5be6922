#!/usr/bin/env python3
"""Draws the plug-in editor's skin: every picture, the bitmap font strip and
the manifest the build reads, plus a contact sheet for people to judge the art.

    gen_skin.py [--out DIR] [--sheet PNG] [--no-sheet]

DIR defaults to plugins/Talvio_vst2win/skin of this checkout, the sheet to
build/skin_contact_sheet.png (a preview of the assembled editor at twice the
size is written beside it). Only the standard library is used; the art is
drawn here from shapes and the glyphs of glyphs.py, so the same script always
gives the same pictures.
"""

import argparse
import math
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import png_io  # noqa: E402
from glyphs import CELL_HEIGHT, TOP_ROW, glyph_rows, glyph_width  # noqa: E402
from raster import (PI, Canvas, atan2, bbox_of, blurred_alpha, clamp, cos, ipow, median_cut, mix, rgb,  # noqa: E402
                    sd_circle, sd_polygon, sd_ring, sd_round_rect, sd_segment, sin, text_width)

# -- the skin table: name, anchor, (width, height), kind, bits, marker ----------
# Kinds: 0 opaque, 1 with alpha, 2 one-colour font. Everything drawn over the
# background has alpha, except the load and save buttons, which are rectangles.
SKIN = []


def _add(name, anchor, size, kind, bits, marker=1):
    SKIN.append((name, anchor, size, kind, bits, marker))


_add("arw_littlesize", (12, 12), (25, 25), 1, 24)
_add("arw_middlesize", (18, 18), (37, 37), 1, 24)
_add("bkg_21_main", (0, 0), (300, 338), 0, 8)
for _n in ("ff_10_0", "ff_10_1", "ff_11_0", "ff_11_1"):
    _add(_n, (12, 8), (24, 16), 1, 24)
for _k in range(4):
    _add("kn_11_%d" % _k, (36, 36), (73, 73), 1, 24)
_add("kn_11_p", (43, 42), (87, 85), 1, 24)
_add("kn_11_spn", (0, 1), (13, 3), 1, 24)
KN12_FRAMES = [((19, 20), (39, 41)), ((20, 20), (41, 41)), ((20, 19), (41, 39))] + [((20, 20), (41, 41))] * 5
for _k, (_a, _s) in enumerate(KN12_FRAMES):
    _add("kn_12_%d" % _k, _a, _s, 1, 24)
_add("kn_12_p", (23, 23), (47, 47), 1, 24)
_add("kn_12_spn", (0, 1), (7, 3), 1, 24)
for _k in range(31, 39):
    _add("pb_%d_0" % _k, (8, 8), (16, 16), 1, 8)
    _add("pb_%d_1" % _k, (8, 8), (16, 16), 1, 8)
for _k in (39, 40):
    _add("pb_%d_0" % _k, (0, 0), (37, 16), 0, 24)
    _add("pb_%d_1" % _k, (0, 0), (37, 16), 0, 24)
_add("pb_55_0", (15, 15), (31, 31), 1, 8, -1)
_add("pb_55_1", (15, 15), (31, 31), 1, 8)
_add("fd_03", (5, 13), (11, 27), 1, 24)
_add("fd_07", (3, 9), (7, 19), 1, 24)
_add("sp_03_dwn_0", (9, -15), (18, 12), 1, 8)
_add("sp_03_dwn_1", (9, -15), (18, 12), 1, 8)
_add("sp_03_up_0", (9, 26), (18, 12), 1, 8)
_add("sp_03_up_1", (9, 26), (18, 12), 1, 8)
_add("sp_03_hnd_0", (13, 14), (27, 29), 1, 8)
_add("sp_03_hnd_1", (13, 14), (27, 29), 1, 8)
_add("tl_01_0", (5, 5), (11, 11), 1, 8)
_add("tl_01_1", (5, 5), (11, 11), 1, 8)
FONT = ("font_02", 2, 0, 1, (1926, 13))

# -- colours ---------------------------------------------------------------------
PANEL_TOP = rgb(0xEEE7D8)
PANEL_BOTTOM = rgb(0xE1D8C5)
INK = rgb(0x3A3125)
INK_SOFT = rgb(0x6E6352)
TEXT = rgb(0x231E16)
FIELD = rgb(0xF8F4EB)
FIELD_EDGE = rgb(0xA3967E)
FIELD_SHADE = rgb(0xD9D0BE)
BAR_TOP = rgb(0x3D362E)
BAR_BOTTOM = rgb(0x2A2520)
BAR_INK = rgb(0xE6DBC5)
ACCENT = rgb(0xE57A2E)
ACCENT_LIGHT = rgb(0xFFB878)
KEY_TOP = rgb(0xF1EADC)
KEY_BOTTOM = rgb(0xD3C8B3)
KEY_EDGE = rgb(0x7F745F)
DARK = rgb(0x242220)

# Light from the upper left, towards the viewer (x right, y down, z out).
_L = (-0.45, -0.65, 1.0)
_LN = math.sqrt(sum(c * c for c in _L))
LIGHT = tuple(c / _LN for c in _L)
_H = (LIGHT[0], LIGHT[1], LIGHT[2] + 1.0)
_HN = math.sqrt(sum(c * c for c in _H))
HALF = tuple(c / _HN for c in _H)

# -- editor layout (window coordinates; the main panel starts at y = 50) --------
MAIN_Y = 50
MEMORY = [(68 + 20 * i, 15) for i in range(8)]
KNOBS = {  # name: (kind, centre, number field origin)
    "cutoff": ("kn_11", (150, 163 + MAIN_Y), (144, 217 + MAIN_Y)),
    "resonance": ("kn_12", (40, 226 + MAIN_Y), (40, 263 + MAIN_Y)),
    "drive": ("kn_12", (260, 100 + MAIN_Y), (260, 147 + MAIN_Y)),
    "spacing": ("kn_12", (40, 100 + MAIN_Y), (40, 156 + MAIN_Y)),
    "evolution": ("kn_12", (260, 226 + MAIN_Y), (260, 263 + MAIN_Y)),
}
SPIN = (66, 50 + MAIN_Y)
BANDS_FIELD = (32, 41 + MAIN_Y)
ROUTING = (256, 40 + MAIN_Y)
SNAP = (147, 87 + MAIN_Y)
TONE = (100, 261 + MAIN_Y)
STORE = (232, 22)
LOAD = (63, 25)
SAVE = (183, 25)
FADE = (102, 33)
FADE_FIELD = (168, 28)
SETUP = (276, 20)

# Every control with its hit box (x1, y1, x2, y2 relative to its position).
HIT_BOXES = [("memory %d" % (i + 1), p, (-9, -9, 8, 8)) for i, p in enumerate(MEMORY)] + [
    ("store", STORE, (-12, -11, 12, 10)),
    ("load", LOAD, (0, 0, 37, 16)),
    ("save", SAVE, (0, 0, 37, 16)),
    ("fade", FADE, (-5, -12, 59, 17)),
    ("fade field", FADE_FIELD, (-12, 0, 12, 12)),
    ("setup", SETUP, (-15, -15, 16, 16)),
    ("cutoff", KNOBS["cutoff"][1], (-48, -48, 48, 48)),
    ("cutoff field", KNOBS["cutoff"][2], (-36, 0, 36, 12)),
    ("bands", SPIN, (-21, -32, 25, 34)),
    ("bands field", BANDS_FIELD, (-12, 0, 12, 12)),
    ("routing", ROUTING, (-12, -26, 16, 15)),
    ("tone", TONE, (-5, -14, 99, 17)),
    ("note snap", SNAP, (-12, -26, 16, 15)),
] + [(n, KNOBS[n][1], (-26, -26, 27, 27)) for n in ("resonance", "drive", "spacing", "evolution")] + [
    (n + " field", KNOBS[n][2], (-36, 0, 36, 12)) for n in ("resonance", "drive", "spacing", "evolution")]

# Text areas of the number fields: (x, y, width) in window coordinates, 12 rows.
FIELDS = [(KNOBS[n][2][0] - 36, KNOBS[n][2][1], 72) for n in KNOBS] + [
    (BANDS_FIELD[0] - 12, BANDS_FIELD[1], 24), (FADE_FIELD[0] - 12, FADE_FIELD[1], 24)]


# ===================================================================================
# Font strip
# ===================================================================================
NARROW = set("!',.:;|")
WIDE = set("MW")


def font_cells():
    """(width, art rows, x offset of the art) per character code 0..255."""
    cells = []
    for code in range(256):
        ch = chr(code)
        if code < 32:
            cells.append((5, [], 0))
        elif code < 127:
            width = 4 if ch in NARROW else 9 if ch in WIDE else 8
            rows = glyph_rows(ch)
            art_w = glyph_width(ch) if rows else 0
            offset = max(0, (width - art_w) // 2) if ch in NARROW else 1
            cells.append((width, rows, offset))
        elif code == 127:
            cells.append((8, ["#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####"], 1))
        else:
            cells.append((8, [], 0))
    assert sum(c[0] for c in cells) == 1926, sum(c[0] for c in cells)
    return cells


def font_strip():
    cells = font_cells()
    w, h = 1926, CELL_HEIGHT + 1
    pix = bytearray(w * h)
    x0 = 0
    for code, (width, rows, offset) in enumerate(cells):
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "#":
                    pix[(TOP_ROW + j) * w + x0 + offset + i] = 255
        # The marker row alternates from cell to cell: each run is one glyph.
        for i in range(width):
            pix[CELL_HEIGHT * w + x0 + i] = 255 if code % 2 == 0 else 0
        x0 += width
    return w, h, bytes(pix)


def draw_font_text(canvas, x, y, width, text, color, align=1):
    """Lays out text with the strip's cells as the editor's font does:
    centred (align 1) or left (0) in a field width pixels wide."""
    cells = font_cells()
    total = sum(cells[ord(c)][0] for c in text if ord(c) < 256)
    pen = x + ((width - total) // 2 if align == 1 else width - total if align == 2 else 0)
    for ch in text:
        width_c, rows, offset = cells[ord(ch)]
        for j, row in enumerate(rows):
            for i, c in enumerate(row):
                if c == "#":
                    canvas.blend(pen + offset + i, y + TOP_ROW + j, color, 1.0)
        pen += width_c


# ===================================================================================
# Knobs
# ===================================================================================
def _shade(nx, ny, base, ambient, diffuse, spec_amount, shininess):
    n = math.sqrt(nx * nx + ny * ny + 1.0)
    nx, ny, nz = nx / n, ny / n, 1.0 / n
    d = nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]
    if d < 0.0:
        d = 0.0
    s = nx * HALF[0] + ny * HALF[1] + nz * HALF[2]
    s = ipow(s, shininess) if s > 0.0 else 0.0
    k = ambient + diffuse * d
    return (base[0] * k + spec_amount * s, base[1] * k + spec_amount * s, base[2] * k + spec_amount * s)


class KnobLook:
    """A knob face seen from above: a cap of brushed metal inside a dark
    body whose rim carries `teeth` grips (or lobes). The geometry turns with
    the face; the light stays where it is."""

    def __init__(self, radius, teeth, tooth_depth, cap, ridge, bevel, lobes):
        self.radius = radius
        self.teeth = teeth
        self.tooth_depth = tooth_depth
        self.cap = cap
        self.ridge = ridge
        self.bevel = bevel
        self.lobes = lobes

    def shader(self, cx, cy, turns):
        R, N, depth, rc = self.radius, self.teeth, self.tooth_depth, self.cap
        phase = 2.0 * PI * turns
        body = rgb(0x2B2926)
        metal = rgb(0xC9C7C2)

        def f(x, y):
            dx, dy = x - cx, y - cy
            r = math.hypot(dx, dy)
            if r > R + 0.5:
                return None
            th = atan2(-dy, dx)
            tg = th - phase
            cn = cos(N * tg)
            edge = R - depth * (0.5 - 0.5 * cn)
            if r > edge:
                return None
            ur = (dx / r, dy / r) if r > 1e-6 else (0.0, 0.0)
            ut = (dy / r, -dx / r) if r > 1e-6 else (0.0, 0.0)
            alpha = clamp(edge - r + 0.5) if r > edge - 0.5 else 1.0
            if r < rc:
                # Domed cap with concentric brushing (a function of the radius
                # only, so it looks the same however the face turns) and a
                # sheen that stays with the light.
                hr = -0.22 * r / rc
                c = _shade(-hr * ur[0], -hr * ur[1], metal, 0.55, 0.45, 0.35, 30)
                brush = 0.035 * sin(r * 5.3) + 0.025 * sin(r * 11.9 + 1.3) + 0.015 * sin(r * 23.1)
                sheen = 0.10 * cos(2.0 * (th - 2.2))
                k = 1.0 + brush + sheen
                c = (c[0] * k, c[1] * k, c[2] * k)
                if r > rc - 1.0:
                    c = mix(c, (0.35, 0.34, 0.32), (r - (rc - 1.0)) * 0.6)
                return (clamp(c[0]), clamp(c[1]), clamp(c[2]), alpha)
            if r < rc + 1.1:
                return (0.09, 0.085, 0.08, alpha)
            # Body: a gentle slope outward, grips (or lobes), a rounded edge.
            sn = sin(N * tg)
            hr = -0.18
            ht = 0.0
            if not self.lobes:
                ht = -self.ridge * N * sn
            w = self.bevel
            t = r - (edge - w)
            if t > 0.0:
                de = 2.0 * 1.8 * t / (w * w)
                hr -= de
                ht += de * (-depth * 0.5 * N * sn)
            gx = hr * ur[0] + ht / r * ut[0]
            gy = hr * ur[1] + ht / r * ut[1]
            c = _shade(-gx, -gy, body, 0.45, 1.0, 0.45, 18)
            return (clamp(c[0]), clamp(c[1]), clamp(c[2]), alpha)
        return f


KN11 = KnobLook(radius=35.4, teeth=32, tooth_depth=1.1, cap=24.0, ridge=0.55, bevel=2.6, lobes=False)
KN12 = KnobLook(radius=19.2, teeth=7, tooth_depth=2.8, cap=10.5, ridge=0.0, bevel=3.6, lobes=True)


def knob_face(look, size, anchor, turns):
    c = Canvas(*size)
    c.supersample(look.shader(anchor[0] + 0.5, anchor[1] + 0.5, turns), n=3)
    return c


def value_angle(v):
    """Pointer angle in radians for a value: 225 degrees at 0, -45 at 1."""
    return 2.0 * PI * (0.625 - 0.75 * v)


def knob_plate(size, anchor, face_radius, tick_in, tick_out, major_out):
    w, h = size
    c = Canvas(w, h)
    cx, cy = anchor[0] + 0.5, anchor[1] + 0.5
    shadow = blurred_alpha(w, h, lambda x, y: clamp(face_radius + 0.5 - math.hypot(x - cx - 1.0, y - cy - 1.8)),
                           2, passes=2)
    for i, a in enumerate(shadow):
        if a > 0.0:
            c.blend(i % w, i // w, rgb(0x1E1810), a * 0.42)
    for k in range(11):
        a = value_angle(k / 10.0)
        ux, uy = cos(a), -sin(a)
        major = k in (0, 5, 10)
        r1, r2 = tick_in, major_out if major else tick_out
        seg = sd_segment(cx + ux * r1, cy + uy * r1, cx + ux * r2, cy + uy * r2, 0.62 if major else 0.45)
        c.shape(seg, bbox_of([(cx + ux * r1, cy + uy * r1), (cx + ux * r2, cy + uy * r2)], 2), INK,
                0.95 if major else 0.75)
    return c


def needle(length):
    c = Canvas(length, 3)
    seg = sd_segment(0.5, 1.5, length - 1.0, 1.5, 0.75)
    c.shape(sd_segment(0.5, 1.5, length - 0.6, 1.5, 1.25), (0, 0, length, 3), rgb(0x1A1510), 0.55)
    c.shape(seg, (0, 0, length, 3), rgb(0xFF9A4A))
    return c


# ===================================================================================
# Small controls
# ===================================================================================
def vertical(c0, c1, y0, y1):
    return lambda x, y: mix(c0, c1, clamp((y - y0) / max(1e-6, y1 - y0)))


def keycap(c, x0, y0, x1, y1, radius, pressed, top=KEY_TOP, bottom=KEY_BOTTOM, edge=KEY_EDGE):
    """A light key: dark outline, a vertical gradient, a bright upper lip, or
    when pressed a darker face with a shadowed upper edge."""
    outer = sd_round_rect(x0, y0, x1, y1, radius)
    inner = sd_round_rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, max(0.5, radius - 1))
    c.shape(outer, (x0 - 1, y0 - 1, x1 + 1, y1 + 1), edge)
    if pressed:
        t, b = mix(top, bottom, 0.55), mix(bottom, DARK, 0.12)
        c.shape(inner, (x0, y0, x1, y1), vertical(t, b, y0, y1))
        lip = sd_round_rect(x0 + 1, y0 + 1, x1 - 1, y0 + 2.6, 0.8)
        c.shape(lip, (x0, y0, x1, y0 + 4), DARK, 0.22)
    else:
        c.shape(inner, (x0, y0, x1, y1), vertical(top, bottom, y0, y1))
        lip = sd_round_rect(x0 + 1.6, y0 + 1.2, x1 - 1.6, y0 + 2.2, 0.5)
        c.shape(lip, (x0, y0, x1, y0 + 3), (1.0, 1.0, 1.0), 0.55)


def memory_button(digit, pressed):
    c = Canvas(16, 16)
    keycap(c, 0.5, 0.5, 15.5, 15.5, 3.0, pressed)
    c.text(6, 4 + (1 if pressed else 0), str(digit), INK)
    return c


def bar_color(y):
    return mix(BAR_TOP, BAR_BOTTOM, clamp(y / 49.0))


def bank_button(label, pressed, origin):
    c = Canvas(37, 16)
    for y in range(16):
        col = bar_color(origin[1] + y + 0.5)
        for x in range(37):
            c.blend(x, y, col, 1.0)
    keycap(c, 0.5, 0.5, 36.5, 15.5, 3.0, pressed, edge=rgb(0x141210))
    tw = text_width(label)
    c.text((37 - tw) // 2, 4 + (1 if pressed else 0), label, INK)
    return c


def setup_button(pressed):
    c = Canvas(31, 31)
    cx, cy = 15.5, 15.5
    c.shape(sd_circle(cx + 0.6, cy + 1.2, 14.2), (0, 0, 31, 31), rgb(0x0E0C0A), 0.5)
    c.shape(sd_circle(cx, cy, 14.0), (0, 0, 31, 31), rgb(0x141210))
    top = KEY_TOP if not pressed else mix(KEY_TOP, KEY_BOTTOM, 0.7)
    bottom = KEY_BOTTOM if not pressed else mix(KEY_BOTTOM, DARK, 0.15)
    c.shape(sd_circle(cx, cy, 13.0), (0, 0, 31, 31), vertical(top, bottom, 2, 29))
    if not pressed:
        c.shape(sd_ring(cx, cy, 12.2, 0.5), (0, 0, 31, 15), (1.0, 1.0, 1.0), 0.35)
    gy = cy + (0.6 if pressed else 0.0)

    def gear(x, y):
        dx, dy = x - cx, y - gy
        r = math.hypot(dx, dy)
        th = atan2(dy, dx)
        wave = cos(8.0 * th + PI / 8.0)
        tooth = clamp((wave - 0.05) * 3.0, -1.0, 1.0) * 0.5 + 0.5
        edge = 6.3 + 2.4 * tooth
        return max(r - edge, 2.6 - r)
    c.shape(gear, (5, 5, 26, 27), INK)
    return c


def slide_switch(right):
    """The routing and note-snap switch: a thumb in a dark slot; on the
    right it uncovers an orange strip."""
    c = Canvas(24, 16)
    slot = sd_round_rect(1.0, 3.5, 23.0, 12.5, 4.5)
    c.shape(sd_round_rect(1.0, 4.0, 23.0, 13.5, 4.5), (0, 0, 24, 16), (1.0, 1.0, 1.0), 0.45)
    c.shape(slot, (0, 0, 24, 16), rgb(0x1C1916))
    if right:
        c.shape(sd_round_rect(3.0, 5.5, 13.0, 10.5, 2.5), (0, 0, 24, 16), ACCENT)
        c.shape(sd_round_rect(3.0, 5.5, 13.0, 7.0, 1.0), (0, 0, 24, 16), ACCENT_LIGHT, 0.6)
    x0 = 12.0 if right else 1.5
    thumb = sd_round_rect(x0, 1.0, x0 + 10.5, 15.0, 2.5)
    c.shape(sd_round_rect(x0 + 0.5, 2.0, x0 + 11.0, 16.0, 2.5), (0, 0, 24, 16), rgb(0x000000), 0.35)
    c.shape(thumb, (0, 0, 24, 16), rgb(0x2F2C28))
    c.shape(sd_round_rect(x0 + 1.0, 2.0, x0 + 9.5, 14.0, 1.8), (0, 0, 24, 16),
            vertical(rgb(0xDCD8D0), rgb(0x9C978E), 2.0, 14.0))
    for k in range(3):
        gx = x0 + 3.2 + 2.0 * k
        c.shape(sd_segment(gx, 4.5, gx, 11.5, 0.45), (0, 0, 24, 16), rgb(0x55514A), 0.8)
    return c


def store_switch(on):
    """The store switch: a latching key with a red lamp."""
    c = Canvas(24, 16)
    keycap(c, 0.5, 0.5, 23.5, 15.5, 3.0, on, edge=rgb(0x141210))
    dy = 0.5 if on else 0.0
    lamp = sd_round_rect(7.0, 5.0 + dy, 17.0, 10.5 + dy, 2.0)
    c.shape(sd_round_rect(6.0, 4.0 + dy, 18.0, 11.5 + dy, 2.5), (0, 0, 24, 16), rgb(0x3A2A24))
    if on:
        c.shape(lamp, (0, 0, 24, 16), lambda x, y: mix(rgb(0xFFD0A0), rgb(0xFF3A1C),
                                                       clamp(math.hypot(x - 12.0, (y - 7.8 - dy) * 1.8) / 5.0)))
    else:
        c.shape(lamp, (0, 0, 24, 16), vertical(rgb(0x7A2C22), rgb(0x4E1C16), 5.0, 10.5))
    return c


def fader_handle(w, h):
    """A dark cap with grip grooves and a light line across its middle."""
    c = Canvas(w, h)
    cx, cy = w / 2.0, (h // 2) + 0.5
    c.shape(sd_round_rect(1.0, 1.5, w + 0.3, h + 0.3, 2.0), (0, 0, w, h), rgb(0x000000), 0.35)
    c.shape(sd_round_rect(0.3, 0.3, w - 0.3, h - 0.3, 2.0), (0, 0, w, h), rgb(0x141210))

    def body(x, y):
        u = (x - cx) / (w / 2.0)
        k = 0.55 + 0.45 * cos(u * 1.3) - 0.12 * (y / h)
        return mix(rgb(0x1E1C1A), rgb(0x6A6560), clamp(k))
    c.shape(sd_round_rect(1.2, 1.2, w - 1.2, h - 1.2, 1.4), (0, 0, w, h), body)
    step = 2 if h > 20 else 2
    for k in range(1, 4 if h > 20 else 3):
        for sgn in (-1, 1):
            gy = cy + sgn * (3 + step * k) - 0.0
            if 2 < gy < h - 2:
                c.shape(sd_segment(2.0, gy, w - 2.0, gy, 0.4), (0, 0, w, h), rgb(0x0C0B0A), 0.7)
                c.shape(sd_segment(2.0, gy + 0.9, w - 2.0, gy + 0.9, 0.35), (0, 0, w, h), rgb(0x8C8680), 0.5)
    c.shape(sd_segment(1.5, cy, w - 1.5, cy, 0.6), (0, 0, w, h), rgb(0xFFF2DE))
    return c


def spin_arrow(up, pressed):
    c = Canvas(18, 12)
    keycap(c, 0.5, 0.5, 17.5, 11.5, 3.0, pressed, edge=rgb(0x5E5546))
    dy = 0.5 if pressed else 0.0
    if up:
        tri = [(9.0, 3.0 + dy), (13.5, 8.5 + dy), (4.5, 8.5 + dy)]
    else:
        tri = [(4.5, 3.5 + dy), (13.5, 3.5 + dy), (9.0, 9.0 + dy)]
    c.shape(sd_polygon(tri), (0, 0, 18, 12), INK)
    return c


def spin_handle(pressed):
    """A ridged grip, dragged up and down."""
    c = Canvas(27, 29)
    c.shape(sd_round_rect(1.6, 2.2, 26.6, 28.8, 4.0), (0, 0, 27, 29), rgb(0x000000), 0.35)
    c.shape(sd_round_rect(0.8, 0.8, 26.2, 28.2, 4.0), (0, 0, 27, 29), rgb(0x141210))
    base = rgb(0x3A3632) if not pressed else rgb(0x4A3A2C)

    def body(x, y):
        u = (x - 13.5) / 13.0
        ridge = sin((y - 2.0) * PI / 2.5)
        gy = -0.9 * ridge
        c2 = _shade(-u * 0.5, -gy, base, 0.5, 0.9, 0.35, 16)
        return (clamp(c2[0]), clamp(c2[1]), clamp(c2[2]))
    c.shape(sd_round_rect(2.0, 2.0, 25.0, 27.0, 3.0), (0, 0, 27, 29), body)
    mark = ACCENT if pressed else rgb(0xD8D2C6)
    c.shape(sd_segment(8.0, 14.5, 19.0, 14.5, 0.9), (0, 0, 27, 29), rgb(0x0C0B0A), 0.6)
    c.shape(sd_segment(8.0, 14.5, 19.0, 14.5, 0.6), (0, 0, 27, 29), mark)
    return c


def highlight(state_on_write):
    """tl_01_1: an amber ring (automated); tl_01_0: a filled red dot."""
    c = Canvas(11, 11)
    if state_on_write:
        c.shape(sd_circle(5.5, 5.5, 5.0), (0, 0, 11, 11), rgb(0x1A0E0A), 0.75)
        c.shape(sd_circle(5.5, 5.5, 4.0), (0, 0, 11, 11),
                lambda x, y: mix(rgb(0xFFB0A0), rgb(0xE4201A), clamp(math.hypot(x - 4.4, y - 4.2) / 3.4)))
    else:
        c.shape(sd_ring(5.5, 5.5, 3.7, 1.35), (0, 0, 11, 11), rgb(0x1A140A), 0.75)
        c.shape(sd_ring(5.5, 5.5, 3.7, 0.85), (0, 0, 11, 11), rgb(0xFFC02A))
    return c


def drag_arrows(size):
    """Up and down arrows shown while a knob is dragged."""
    c = Canvas(size, size)
    m = size / 2.0
    s = size / 37.0
    up = [(m, m - 16.5 * s), (m + 6.5 * s, m - 8.0 * s), (m - 6.5 * s, m - 8.0 * s)]
    down = [(m - 6.5 * s, m + 8.0 * s), (m + 6.5 * s, m + 8.0 * s), (m, m + 16.5 * s)]
    for tri in (up, down):
        f = sd_polygon(tri)
        c.shape(lambda x, y, f=f: f(x, y) - 1.1, bbox_of(tri, 3), rgb(0x16120C), 0.75)
        c.shape(f, bbox_of(tri, 2), ACCENT_LIGHT, 0.95)
    return c


# ===================================================================================
# Background
# ===================================================================================
def label(c, cx, y, s, color=INK, bold=False):
    """A label centred on cx; y is its cap line."""
    c.text(int(math.floor(cx - text_width(s, bold=bold) / 2.0 + 0.5)), y, s, color, bold=bold)


def field_inset(c, x, y, w, bottom=3):
    """The light window of a number field: plain inside its text area."""
    b = y + 12 + bottom
    c.shape(sd_round_rect(x - 3, y - 3, x + w + 3, b, 2.5), (x - 4, y - 4, x + w + 4, b + 1), rgb(0xFFFFFF), 0.7)
    c.shape(sd_round_rect(x - 3, y - 3.5, x + w + 3, b - 0.5, 2.5), (x - 4, y - 5, x + w + 4, b + 1), FIELD_EDGE)
    c.shape(sd_round_rect(x - 2, y - 2.5, x + w + 2, b - 1.5, 1.8), (x - 3, y - 4, x + w + 3, b), FIELD_SHADE)
    c.shape(sd_round_rect(x - 2, y - 1.5, x + w + 2, b - 1.5, 1.5), (x - 3, y - 3, x + w + 3, b), FIELD)
    c.fill_rect(x, y, x + w, y + 12, FIELD)


def stroke_text(c, x, y, s, height, color, width=1.0, tracking=None):
    """Outline letters for the product name, drawn as strokes."""
    shapes = {
        "V": [[(0, 0), (0.5, 1), (1, 0)]],
        "E": [[(1, 0), (0, 0), (0, 1), (1, 1)], [(0, 0.5), (0.8, 0.5)]],
        "L": [[(0, 0), (0, 1), (1, 1)]],
        "B": [[(0, 0), (0, 1), (0.7, 1), (0.95, 0.88), (0.95, 0.62), (0.72, 0.5), (0, 0.5)],
              [(0, 0), (0.65, 0), (0.88, 0.12), (0.88, 0.38), (0.72, 0.5)]],
        "R": [[(0, 1), (0, 0), (0.7, 0), (0.95, 0.13), (0.95, 0.37), (0.7, 0.5), (0, 0.5)], [(0.5, 0.5), (1, 1)]],
        "I": [[(0.5, 0), (0.5, 1)]],
        "N": [[(0, 1), (0, 0), (1, 1), (1, 0)]],
    }
    widths = {"I": 0.0, "V": 1.0}
    pen = x
    wscale = height * 0.62
    for ch in s:
        for poly in shapes[ch]:
            pts = [(pen + px * wscale - (0.5 * wscale if ch == "I" else 0), y + py * height) for px, py in poly]
            for (ax, ay), (bx, by) in zip(pts, pts[1:]):
                c.shape(sd_segment(ax, ay, bx, by, width / 2.0), bbox_of([(ax, ay), (bx, by)], width + 1), color)
        pen += (widths.get(ch, 1.0) * wscale) + (tracking or height * 0.42)


def background():
    w, h = 300, 338
    c = Canvas(w, h)
    # Main panel with a faint vertical gradient, preset bar above it.
    for y in range(h):
        col = bar_color(y + 0.5) if y < MAIN_Y else mix(PANEL_TOP, PANEL_BOTTOM, (y - MAIN_Y) / 285.0)
        c.fill_rect(0, y, w, y + 1, col)
    c.fill_rect(0, MAIN_Y - 1, w, MAIN_Y, rgb(0x14110E))
    c.fill_rect(0, MAIN_Y, w, MAIN_Y + 1, rgb(0xFBF8F1))
    c.fill_rect(0, MAIN_Y + 1, 1, 335, rgb(0xFBF8F1))
    c.fill_rect(w - 1, MAIN_Y + 1, w, 335, rgb(0xC9BEA8))
    c.fill_rect(0, 334, w, 335, rgb(0xC9BEA8))

    # -- preset bar --------------------------------------------------------
    c.text(6, 12, "MEMORY", BAR_INK)
    c.text(6, 29, "BANK", BAR_INK)
    # a recessed strip behind the memory keys
    c.shape(sd_round_rect(57, 4.5, 219, 25.5, 3), (55, 3, 221, 27), rgb(0x1C1916), 0.85)
    c.shape(sd_round_rect(57, 5.5, 219, 26.5, 3), (55, 3, 221, 28), rgb(0x5A5046), 0.0)
    label(c, STORE[0], 3, "STORE", BAR_INK)
    # fade-time track, its label and the seconds field
    tx0, tx1, ty = FADE[0], FADE[0] + 50, FADE[1]
    c.shape(sd_round_rect(tx0 - 3, ty - 2.5, tx1 + 3, ty + 2.5, 2.5), (tx0 - 5, ty - 4, tx1 + 5, ty + 4), rgb(0x0E0C0A))
    c.shape(sd_round_rect(tx0 - 3, ty + 1.5, tx1 + 3, ty + 3.0, 1.0), (tx0 - 5, ty, tx1 + 5, ty + 4), rgb(0x6B6054), 0.6)
    for k in range(6):
        x = tx0 + 10 * k + 0.5
        c.shape(sd_segment(x, ty - 7.5, x, ty - 5.0, 0.5), (x - 2, ty - 9, x + 2, ty - 3), BAR_INK, 0.7)
    label(c, (tx0 + tx1) / 2.0, 42, "FADE", BAR_INK)
    fx, fy = FADE_FIELD[0] - 12, FADE_FIELD[1]
    field_inset(c, fx, fy, 24, bottom=2)
    label(c, FADE_FIELD[0], 42, "SEC", BAR_INK)
    label(c, SETUP[0], 39, "SETUP", BAR_INK)

    # -- main panel --------------------------------------------------------
    # product name
    stroke_text(c, 103, 60, "VELBRIN", 13, INK, 1.6, tracking=5.2)
    c.shape(sd_segment(104, 80.5, 196, 80.5, 0.6), (100, 78, 200, 83), ACCENT)
    c.text(150 - text_width("TARVEL") // 2, 85, "TARVEL", INK_SOFT)

    for name, (kind, centre, fpos) in KNOBS.items():
        field_inset(c, fpos[0] - 36, fpos[1], 72)
    field_inset(c, BANDS_FIELD[0] - 12, BANDS_FIELD[1], 24)

    label(c, KNOBS["cutoff"][1][0], 157, "CUTOFF", INK, bold=True)
    label(c, KNOBS["resonance"][1][0], 240, "RESONANCE")
    label(c, KNOBS["evolution"][1][0], 240, "EVOLUTION")
    label(c, KNOBS["drive"][1][0], 114, "DRIVE")
    # beside the spin's well, in one column with the band count's label
    label(c, 31, 114, "SPACING")
    label(c, 31, 80, "BANDS")
    # routing switch with both words, note snap switch
    rx, ry = ROUTING
    c.text(rx - 12 - 2 - text_width("PRE"), ry - 3, "PRE", INK)
    c.text(rx + 12 + 3, ry - 3, "POST", INK)
    label(c, rx, 65, "ROUTING")
    sx, sy = SNAP
    label(c, sx, sy - 20, "NOTE SNAP")
    c.text(sx - 12 - 2 - text_width("OFF"), sy - 3, "OFF", INK_SOFT)
    c.text(sx + 12 + 3, sy - 3, "ON", INK_SOFT)

    # spin well
    c.shape(sd_round_rect(SPIN[0] - 15, SPIN[1] - 30, SPIN[0] + 16, SPIN[1] + 31, 5),
            (SPIN[0] - 17, SPIN[1] - 32, SPIN[0] + 18, SPIN[1] + 33), rgb(0xFFFFFF), 0.6)
    c.shape(sd_round_rect(SPIN[0] - 15, SPIN[1] - 31, SPIN[0] + 16, SPIN[1] + 30, 5),
            (SPIN[0] - 17, SPIN[1] - 33, SPIN[0] + 18, SPIN[1] + 32), rgb(0xCBC0AA))

    # tone fader track
    tx0, tx1, ty = TONE[0], TONE[0] + 90, TONE[1]
    c.shape(sd_round_rect(tx0 - 4, ty - 2.0, tx1 + 5, ty + 3.5, 2.5), (tx0 - 6, ty - 4, tx1 + 7, ty + 6),
            rgb(0xFFFFFF), 0.8)
    c.shape(sd_round_rect(tx0 - 4, ty - 3.0, tx1 + 5, ty + 2.5, 2.5), (tx0 - 6, ty - 5, tx1 + 7, ty + 5), rgb(0x2A2520))
    for k in range(11):
        x = tx0 + 9 * k + 0.5
        major = k in (0, 5, 10)
        c.shape(sd_segment(x, ty - 12.5 if major else ty - 10.5, x, ty - 7.0, 0.5), (x - 2, ty - 15, x + 2, ty - 5),
                INK, 0.9 if major else 0.6)
    label(c, (tx0 + tx1) / 2.0, 326, "TONE")

    # rows below 335 never show
    return c


# ===================================================================================
# Pictures
# ===================================================================================
def draw_picture(name):
    if name == "bkg_21_main":
        return background()
    if name == "arw_littlesize":
        return drag_arrows(25)
    if name == "arw_middlesize":
        return drag_arrows(37)
    if name.startswith("ff_10_"):
        return store_switch(name.endswith("_1"))
    if name.startswith("ff_11_"):
        # State 0 of the editor's switches shows ff_11_1 (left), state 1 ff_11_0.
        return slide_switch(name.endswith("_0"))
    if name.startswith("kn_11_") and name[-1].isdigit():
        k = int(name[-1])
        return knob_face(KN11, (73, 73), (36, 36), 1.0 / 128.0 + k * (1.0 / 32.0) / 4.0)
    if name == "kn_11_p":
        return knob_plate((87, 85), (43, 42), 35.4, 38.0, 40.5, 42.3)
    if name == "kn_11_spn":
        return needle(13)
    if name.startswith("kn_12_") and name[-1].isdigit():
        k = int(name[-1])
        anchor, size = KN12_FRAMES[k]
        return knob_face(KN12, size, anchor, k * (1.0 / 7.0) / 8.0)
    if name == "kn_12_p":
        return knob_plate((47, 47), (23, 23), 19.2, 20.6, 22.2, 23.4)
    if name == "kn_12_spn":
        return needle(7)
    if name.startswith("pb_"):
        k = int(name[3:5])
        pressed = name.endswith("_1")
        if 31 <= k <= 38:
            return memory_button(k - 30, pressed)
        if k == 39:
            return bank_button("LOAD", pressed, LOAD)
        if k == 40:
            return bank_button("SAVE", pressed, SAVE)
        if k == 55:
            return setup_button(pressed)
    if name == "fd_03":
        return fader_handle(11, 27)
    if name == "fd_07":
        return fader_handle(7, 19)
    if name.startswith("sp_03_up_"):
        return spin_arrow(True, name.endswith("_1"))
    if name.startswith("sp_03_dwn_"):
        return spin_arrow(False, name.endswith("_1"))
    if name.startswith("sp_03_hnd_"):
        return spin_handle(name.endswith("_1"))
    if name == "tl_01_0":
        return highlight(True)
    if name == "tl_01_1":
        return highlight(False)
    raise KeyError(name)


def quantised(canvas, with_alpha):
    """Pixels for an 8-bit palette kind: at most 256 colours (alpha kept
    per pixel)."""
    if with_alpha:
        px = bytearray(canvas.rgba_bytes())
        step = 4
    else:
        px = bytearray(canvas.rgb_bytes())
        step = 3
    counts = {}
    for i in range(0, len(px), step):
        c = (px[i], px[i + 1], px[i + 2])
        counts[c] = counts.get(c, 0) + 1
    mapping = median_cut(counts, 256)
    for i in range(0, len(px), step):
        if with_alpha and px[i + 3] == 0:
            continue
        m = mapping[(px[i], px[i + 1], px[i + 2])]
        px[i], px[i + 1], px[i + 2] = m
    return bytes(px)


def write_picture(out_dir, entry, canvas):
    name, anchor, size, kind, bits, marker = entry
    assert (canvas.w, canvas.h) == size, name
    path = os.path.join(out_dir, name + ".png")
    if kind == 0 and bits == 8:
        px = quantised(canvas, False)
        palette = []
        index = {}
        idx = bytearray()
        for i in range(0, len(px), 3):
            c = (px[i], px[i + 1], px[i + 2])
            if c not in index:
                index[c] = len(palette)
                palette.append(c)
            idx.append(index[c])
        png_io.write_png(path, size[0], size[1], "P", bytes(idx), palette)
        return px, 3
    if kind == 0:
        px = canvas.rgb_bytes()
        png_io.write_png(path, size[0], size[1], "RGB", px)
        return px, 3
    px = quantised(canvas, True) if bits == 8 else canvas.rgba_bytes()
    png_io.write_png(path, size[0], size[1], "RGBA", px)
    return px, 4


def write_manifest(out_dir):
    lines = ["# The editor's skin: one APIC resource per line, in the editor's skin order.",
             "# Written by tools/skin/gen_skin.py; the build encodes <name>.png beside this file.",
             "# name kind bits marker width height"]
    for name, anchor, size, kind, bits, marker in SKIN:
        lines.append("%s %d %d %d %d %d" % (name, kind, bits, marker, size[0], size[1]))
    name, kind, bits, marker, size = FONT
    lines.append("%s %d %d %d %d %d" % (name, kind, bits, marker, size[0], size[1]))
    with open(os.path.join(out_dir, "manifest.txt"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def generate(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    pictures = {}
    for entry in SKIN:
        canvas = draw_picture(entry[0])
        pictures[entry[0]] = (entry, canvas, write_picture(out_dir, entry, canvas))
    fw, fh, strip = font_strip()
    png_io.write_png(os.path.join(out_dir, FONT[0] + ".png"), fw, fh, "L", strip)
    write_manifest(out_dir)
    return pictures, (fw, fh, strip)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--out", default=os.path.join(root, "plugins", "Talvio_vst2win", "skin"))
    ap.add_argument("--sheet", default=os.path.join(root, "build", "skin_contact_sheet.png"))
    ap.add_argument("--no-sheet", action="store_true")
    args = ap.parse_args()
    pictures, font = generate(args.out)
    if not args.no_sheet:
        import contact_sheet
        os.makedirs(os.path.dirname(os.path.abspath(args.sheet)), exist_ok=True)
        contact_sheet.write(args.sheet, pictures, font)


if __name__ == "__main__":
    main()
