"""The contact sheet: the assembled editor as the toolkit would show it, the
background with every control's hit box, and every picture on a grid with its
name, at twice the size. A preview of the editor at twice the size is written
beside it ("<sheet>_preview.png")."""

import math
import os

import png_io
from gen_skin import (FIELDS, HIT_BOXES, KN11, KN12, KNOBS, MEMORY, ROUTING, SAVE, SETUP, SKIN, SNAP, SPIN,
                      STORE, TEXT, TONE, FADE, FADE_FIELD, LOAD, BANDS_FIELD, draw_font_text, value_angle)
from raster import PI, Canvas, cos, rgb, sd_segment, sin

SCALE = 2


def _by_name(pictures):
    return {name: canvas for name, (entry, canvas, px) in pictures.items()}


def _anchor(name):
    for entry in SKIN:
        if entry[0] == name:
            return entry[1]
    raise KeyError(name)


def _place(c, pics, name, pos):
    ax, ay = _anchor(name)
    c.composite(pics[name], pos[0] - ax, pos[1] - ay)


def _pointer(c, centre, radius, length, angle):
    cx, cy = centre[0] + 0.5, centre[1] + 0.5
    ux, uy = cos(angle), -sin(angle)
    ax, ay = cx + ux * radius, cy + uy * radius
    bx, by = cx + ux * (radius + length - 1.5), cy + uy * (radius + length - 1.5)
    box = (min(ax, bx) - 3, min(ay, by) - 3, max(ax, bx) + 3, max(ay, by) + 3)
    c.shape(sd_segment(ax, ay, bx, by, 1.25), box, rgb(0x1A1510), 0.55)
    c.shape(sd_segment(ax, ay, bx, by, 0.75), box, rgb(0xFF9A4A))


def editor(pics):
    """The editor with sample values, drawn the way the toolkit places each
    picture (faces turned to the value, pointers at their radius)."""
    c = Canvas(300, 335)
    c.composite(pics["bkg_21_main"], 0, 0)
    values = {"cutoff": 0.62, "resonance": 0.3, "drive": 0.55, "spacing": 0.5, "evolution": 0.2}
    texts = {"cutoff": "A 5", "resonance": "0.300", "drive": "12.0", "spacing": "1.00", "evolution": "0.20"}
    for name, (kind, centre, fpos) in KNOBS.items():
        a = value_angle(values[name])
        _place(c, pics, kind + "_p", centre)
        look = KN11 if kind == "kn_11" else KN12
        r = math.ceil(look.radius) + 1
        c.supersample(look.shader(centre[0] + 0.5, centre[1] + 0.5, a / (2 * PI)), n=3,
                      bbox=(centre[0] - r, centre[1] - r, centre[0] + r + 1, centre[1] + r + 1))
        if kind == "kn_11":
            _pointer(c, centre, 25, 13, a)
        else:
            _pointer(c, centre, 15, 7, a)
        draw_font_text(c, fpos[0] - 36, fpos[1], 72, texts[name], TEXT)
    _place(c, pics, "sp_03_up_0", SPIN)
    _place(c, pics, "sp_03_hnd_0", SPIN)
    _place(c, pics, "sp_03_dwn_1", SPIN)
    draw_font_text(c, BANDS_FIELD[0] - 12, BANDS_FIELD[1], 24, "8", TEXT)
    _place(c, pics, "ff_11_1", ROUTING)      # Pre
    _place(c, pics, "ff_11_0", SNAP)         # note snap on
    _place(c, pics, "fd_03", (TONE[0] + 45, TONE[1]))
    for i, pos in enumerate(MEMORY):
        _place(c, pics, "pb_%d_%d" % (31 + i, 1 if i == 2 else 0), pos)
    _place(c, pics, "ff_10_0", STORE)
    _place(c, pics, "pb_39_0", LOAD)
    _place(c, pics, "pb_40_1", SAVE)
    _place(c, pics, "fd_07", (FADE[0] + 10, FADE[1]))
    draw_font_text(c, FADE_FIELD[0] - 12, FADE_FIELD[1], 24, "1", TEXT)
    _place(c, pics, "pb_55_0", SETUP)
    # automation highlights on two controls, a drag in progress on a third
    _place(c, pics, "tl_01_1", KNOBS["drive"][1])
    _place(c, pics, "tl_01_0", KNOBS["evolution"][1])
    _place(c, pics, "arw_littlesize", KNOBS["resonance"][1])
    return c


def hit_boxes(pics):
    c = Canvas(300, 335)
    c.composite(pics["bkg_21_main"], 0, 0)
    colours = [rgb(0xD0201A), rgb(0x1A60D0), rgb(0x10901A), rgb(0xB020B0)]
    for k, (name, pos, box) in enumerate(HIT_BOXES):
        col = colours[k % len(colours)]
        x1, y1, x2, y2 = pos[0] + box[0], pos[1] + box[1], pos[0] + box[2], pos[1] + box[3]
        for x in range(x1, x2):
            c.blend(x, y1, col, 0.9)
            c.blend(x, y2 - 1, col, 0.9)
        for y in range(y1, y2):
            c.blend(x1, y, col, 0.9)
            c.blend(x2 - 1, y, col, 0.9)
        c.blend(pos[0], pos[1], col, 1.0)
    for x, y, w in FIELDS:
        c.fill_rect(x, y, x + w, y + 12, rgb(0x30A0FF), 0.25)
    return c


def _scaled(src, k):
    out = Canvas(src.w * k, src.h * k)
    for y in range(out.h):
        for x in range(out.w):
            i = (y // k) * src.w + (x // k)
            j = y * out.w + x
            out.r[j], out.g[j], out.b[j], out.a[j] = src.r[i], src.g[i], src.b[i], src.a[i]
    return out


def _checker(c, x0, y0, w, h):
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            light = ((x - x0) // 6 + (y - y0) // 6) % 2 == 0
            c.blend(x, y, rgb(0xFFFFFF) if light else rgb(0xD8D8D8), 1.0)


def write(path, pictures, font):
    pics = _by_name(pictures)
    ed = editor(pics)
    hb = hit_boxes(pics)

    # grid of pictures (without the background), twice the size
    items = [e for e in SKIN if e[0] != "bkg_21_main"]
    width = 950
    pad = 10
    cells = []
    x = pad
    y = 0
    row_h = 0
    for e in items:
        w, h = e[2][0] * SCALE, e[2][1] * SCALE
        cw = max(w, len(e[0]) * 6) + pad
        if x + cw > width:
            x = pad
            y += row_h + pad
            row_h = 0
        cells.append((e[0], x, y, w, h))
        x += cw
        row_h = max(row_h, h + 12)
    grid_h = y + row_h + pad

    top = 20
    sheet_h = top + 335 + 20 + grid_h + 120
    c = Canvas(width, sheet_h, fill=rgb(0xF4F4F2))
    c.text(pad, 6, "EDITOR WITH SAMPLE VALUES", rgb(0x202020))
    c.composite(ed, pad, top)
    c.text(pad + 310, 6, "HIT BOXES AND NUMBER FIELDS", rgb(0x202020))
    c.composite(hb, pad + 310, top)
    c.text(pad + 620, 6, "BACKGROUND", rgb(0x202020))
    c.composite(pics["bkg_21_main"], pad + 620, top)

    gy = top + 338 + 20
    for name, x, y, w, h in cells:
        _checker(c, x, gy + y, w, h)
        c.composite(_scaled(pics[name], SCALE), x, gy + y)
        c.text(x, gy + y + h + 3, name, rgb(0x202020))

    # the font: its strip in pieces, and sample lines drawn with its cells
    fy = gy + grid_h
    fw, fh, strip = font
    piece = 480
    for k in range(0, fw, piece):
        row = k // piece
        for yy in range(fh):
            for xx in range(min(piece, fw - k)):
                v = strip[yy * fw + k + xx] / 255.0
                if yy == fh - 1:
                    c.blend(pad + xx, fy + row * 16 + yy, rgb(0xE07020) if v else rgb(0x4060C0), 1.0)
                elif v:
                    c.blend(pad + xx, fy + row * 16 + yy, rgb(0x000000), v)
    samples = ["0123456789 .-# 440.0 A 5 D#10 C#2 ### ERROR ### Pre Post",
               "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
               "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ 1234567"]
    for k, s in enumerate(samples):
        draw_font_text(c, pad + 500, fy + k * 16, 390, s, TEXT, align=0)

    png_io.write_png(path, c.w, c.h, "RGB", c.rgb_bytes(), fast=True)
    big = _scaled(ed, 2)
    root, _ = os.path.splitext(path)
    png_io.write_png(root + "_preview.png", big.w, big.h, "RGB", big.rgb_bytes(), fast=True)
