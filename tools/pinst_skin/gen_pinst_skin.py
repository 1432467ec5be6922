#!/usr/bin/env python3
"""Draws the installer's skin: every picture its pages name, the licence
agreement (from licence.txt beside this script) included, plus a contact
sheet that lays out the pages for people to judge.

    gen_pinst_skin.py [--out DIR] [--sheet PNG] [--no-sheet]

DIR defaults to app/nuv/pinst/skin of this checkout, the sheet to
build/pinst_skin_contact_sheet.png. Each file is named as the resource the
scripts ask for ("rsrc://nuv.next" with ".on.png" is NUV.NEXT.ON.PNG). Only
the standard library is used, with the plug-in skin's rasteriser, PNG writer
and bitmap glyphs (tools/skin), so the same script always gives the same
pictures.
"""

import argparse
import os
import sys

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "skin"))

import png_io  # noqa: E402
from glyphs import glyph_rows, glyph_width  # noqa: E402
from raster import Canvas, mix, rgb, sd_circle, sd_round_rect, sd_segment, sin  # noqa: E402
from raster import text_width as raster_text_width  # noqa: E402

# -- colours ---------------------------------------------------------------------
PAPER_TOP = rgb(0xF5F0E6)
PAPER_BOTTOM = rgb(0xE8E0CE)
INK = rgb(0x2E281F)
INK_SOFT = rgb(0x6E6352)
RULE = rgb(0xC9BDA5)
AMBER = rgb(0xE39B2D)
AMBER_LIGHT = rgb(0xF6C46A)
AMBER_DARK = rgb(0xA8651A)
WHITE = rgb(0xFFFFFF)
SHEET = rgb(0xFFFDF8)
FACE = rgb(0xFBF7EE)
FACE_OVER = rgb(0xFCE2AE)
FACE_ON = rgb(0x3A3228)

WIDTH, HEIGHT = 500, 350
LICENCE_SIZE = (395, 1316)
BUTTON_SIZE = (110, 28)
MAKER = "Tarvel"
WEB = "www.tarvel.example"

# -- where the pages put their widgets (x, y, width, height) -------------------
LABEL = (21, 15, 400, 50)
SCROLL = (49, 41, 402, 217)
ACCEPT = (374, 276)
NOT_ACCEPT = (374, 309)
NEXT = (374, 296)
CANCEL = (247, 296)
SELECT = (374, 191)
FIELD = (56, 193, 300, 19)
BAR = (75, 206, 350, 11)
QUIT = (374, 296)

BUTTONS = {"nuv.accept": "ACCEPT", "nuv.not.accept": "DO NOT ACCEPT", "nuv.next": "NEXT",
           "nuv.cancel": "CANCEL", "nuv.select": "SELECT...", "nuv.quit": "QUIT"}
LOOKS = ("off", "over", "on")


# -- text ------------------------------------------------------------------------
def text_width(s, scale=1, bold=False):
    return raster_text_width(s, 1, bold) * scale


def draw_text(c, x, y, s, color, scale=1, bold=False, alpha=1.0):
    """The bitmap glyphs, each art pixel a scale x scale square; (x, y) is the
    top-left of the cap line."""
    if scale == 1:
        return c.text(x, y, s, color, alpha, 1, bold)
    pen = x
    for ch in s:
        if ch == " ":
            pen += 4 * scale
            continue
        for j, row in enumerate(glyph_rows(ch)):
            for i, cell in enumerate(row):
                if cell == "#":
                    c.fill_rect(pen + i * scale, y + j * scale, pen + (i + 1) * scale, y + (j + 1) * scale, color,
                                alpha)
        pen += (glyph_width(ch) + 1) * scale
    return pen - x


def wrap(text, width, scale=1):
    lines, line = [], ""
    for word in text.split():
        trial = word if not line else line + " " + word
        if text_width(trial, scale) <= width:
            line = trial
        else:
            if line:
                lines.append(line)
            line = word
    if line:
        lines.append(line)
    return lines


def draw_paragraph(c, x, y, width, text, color, scale=1, leading=12):
    for line in wrap(text, width, scale):
        draw_text(c, x, y, line, color, scale)
        y += leading
    return y


# -- pieces of the pages ---------------------------------------------------------
def paper(w, h):
    c = Canvas(w, h)
    for y in range(h):
        col = mix(PAPER_TOP, PAPER_BOTTOM, y / float(h - 1))
        c.fill_rect(0, y, w, y + 1, col)
    return c


def response_curve(c, x0, y0, x1, y1, color, half_width=1.1, alpha=1.0, bands=4):
    """The plug-in's idea in one line: a few resonant bands over a slope."""
    pts = []
    n = 90
    for k in range(n + 1):
        t = k / float(n)
        v = 0.35 + 0.25 * t
        for b in range(bands):
            centre = (b + 0.7) / (bands + 0.4)
            d = (t - centre) * 14.0
            v -= 0.28 / (1.0 + d * d) * (1.0 if b % 2 == 0 else 0.6)
        v += 0.05 * sin(t * 19.0)
        pts.append((x0 + t * (x1 - x0), y0 + v * (y1 - y0)))
    for a, b in zip(pts, pts[1:]):
        box = (min(a[0], b[0]) - 3, min(a[1], b[1]) - 3, max(a[0], b[0]) + 3, max(a[1], b[1]) + 3)
        c.shape(sd_segment(a[0], a[1], b[0], b[1], half_width), box, color, alpha)


def steps_marker(c, current):
    """Five dots at the top right: where this page lies in the install."""
    for k in range(5):
        cx, cy = 438.5 + k * 12, 22.5
        box = (cx - 6, cy - 6, cx + 6, cy + 6)
        if k == current:
            c.shape(sd_circle(cx, cy, 4.0), box, AMBER)
        else:
            c.shape(sd_circle(cx, cy, 3.5), box, RULE)
            c.shape(sd_circle(cx, cy, 2.2), box, PAPER_TOP)


def footer(c):
    c.fill_rect(16, 325, 16 + 3, 325 + 7, AMBER)
    draw_text(c, 24, 325, MAKER + "  -  " + WEB, INK_SOFT)


def title(c, text, y=16, x=49):
    draw_text(c, x, y, text, INK, scale=2)


def framed_well(c, x, y, w, h):
    """A thin frame just outside a widget's rectangle, leaving the inside plain."""
    c.fill_rect(x - 2, y - 2, x + w + 2, y - 1, RULE)
    c.fill_rect(x - 2, y + h + 1, x + w + 2, y + h + 2, WHITE)
    c.fill_rect(x - 2, y - 2, x - 1, y + h + 2, RULE)
    c.fill_rect(x + w + 1, y - 2, x + w + 2, y + h + 2, WHITE)


# -- the backgrounds -------------------------------------------------------------
def welcome():
    c = paper(WIDTH, HEIGHT)
    steps_marker(c, 0)
    c.fill_rect(24, 70, 24 + 60, 72, AMBER)
    draw_paragraph(c, 24, 84, 452, "This installs the Velbrin VST2 plug-in, a multi-band filter and distortion "
                   "effect, with its preset banks and its release notes.", INK)
    # the motif: a shaded band under a response curve
    for y in range(130, 262):
        t = (y - 130) / 131.0
        c.fill_rect(24, y, 476, y + 1, mix(rgb(0xEFE6D3), rgb(0xE2D4B8), t))
    for k in range(1, 8):
        c.fill_rect(24 + k * 56, 130, 24 + k * 56 + 1, 262, rgb(0xD8CAAE))
    response_curve(c, 30, 140, 470, 300, AMBER_DARK, 2.2, 0.35)
    response_curve(c, 30, 140, 470, 300, AMBER, 1.2)
    s = "CLICK ANYWHERE TO BEGIN"
    draw_text(c, (WIDTH - text_width(s, 1, True)) // 2, 286, s, INK, bold=True)
    footer(c)
    return c


def licence_back():
    c = paper(WIDTH, HEIGHT)
    steps_marker(c, 1)
    title(c, "LICENCE AGREEMENT")
    x, y, w, h = SCROLL
    framed_well(c, x, y, w, h)
    draw_paragraph(c, 49, 278, 300, "Please read the whole agreement: scroll with the wheel or drag the "
                   "handle. Accept it to go on.", INK_SOFT)
    footer(c)
    return c


def folder_back(vst):
    c = paper(WIDTH, HEIGHT)
    steps_marker(c, 2)
    title(c, "INSTALLATION FOLDER")
    if vst:
        words = ("Choose the folder where your host looks for VST plug-ins. The plug-in goes straight into it; "
                 "its preset banks and documents go into the folder \"Tarvel/Velbrin VST2\" inside it. "
                 "A previous version of the plug-in found there is moved to the recycle bin first.")
        label = "VST PLUG-INS FOLDER"
    else:
        words = ("Choose the folder to install Velbrin into. Its preset banks and documents go into the "
                 "folder \"Tarvel/Velbrin VST2\" inside it.")
        label = "INSTALLATION FOLDER"
    draw_paragraph(c, 49, 52, 400, words, INK)
    draw_text(c, FIELD[0], FIELD[1] - 14, label, INK_SOFT, bold=True)
    x, y, w, h = FIELD
    framed_well(c, x, y, w, h)
    draw_text(c, FIELD[0], FIELD[1] + FIELD[3] + 8, "Type a folder, or choose one with Select.", INK_SOFT)
    c.fill_rect(49, 268, 451, 269, RULE)
    footer(c)
    return c


def install_page(done):
    c = paper(WIDTH, HEIGHT)
    steps_marker(c, 4 if done else 3)
    x, y, w, h = BAR
    if done:
        title(c, "VELBRIN IS INSTALLED", 16, 75)
        draw_paragraph(c, 75, 60, 350, "The plug-in and its files are in place. Start your host and look "
                       "for Velbrin among its effects. The release notes are in the start menu, under "
                       "\"Tarvel/Velbrin VST2\".", INK)
        draw_text(c, x, y - 16, "DONE", AMBER_DARK, bold=True)
        draw_paragraph(c, 75, 240, 280, "Click Quit to close the installer.", INK_SOFT)
    else:
        title(c, "INSTALLING", 16, 75)
        draw_paragraph(c, 75, 60, 350, "Velbrin is being copied into the folder you chose. This takes a "
                       "moment; please wait.", INK)
        draw_text(c, x, y - 16, "COPYING FILES", INK_SOFT, bold=True)
    # the bar's groove, just outside its rectangle
    c.shape(sd_round_rect(x - 3, y - 3, x + w + 3, y + h + 3, 3.5), (x - 4, y - 4, x + w + 4, y + h + 4), RULE)
    c.fill_rect(x - 1, y - 1, x + w + 1, y + h + 1, rgb(0xF3EDE1))
    footer(c)
    return c


# -- the licence picture ---------------------------------------------------------
def licence():
    """The agreement of licence.txt: "= " lines are centred titles, "# "
    lines clause headings; the widest line spacing that fits is taken, so
    the text runs down the whole picture."""
    w, h = LICENCE_SIZE
    with open(os.path.join(HERE, "licence.txt"), encoding="utf-8") as f:
        blocks = f.read().strip().split("\n\n")
    for leading in range(18, 11, -1):
        c = Canvas(w, h, SHEET)
        end = _lay_out_licence(c, blocks, leading)
        if end <= h - 44:
            break
    else:
        raise SystemExit("licence.txt does not fit the licence picture")
    c.fill_rect(14, h - 28, w - 14, h - 27, RULE)
    s = MAKER + "  -  https://" + WEB
    draw_text(c, (w - text_width(s)) // 2, h - 18, s, INK_SOFT)
    return c


def _lay_out_licence(c, blocks, leading):
    margin = 14
    y = 16
    for block in blocks:
        for line in block.split("\n"):
            if line.startswith("= "):
                s = line[2:]
                draw_text(c, (c.w - text_width(s, 2)) // 2, y, s, INK, scale=2)
                y += 22
            elif line.startswith("# "):
                y += leading // 3
                draw_text(c, margin, y, line[2:].upper(), AMBER_DARK, bold=True)
                y += leading + 2
            else:
                y = draw_paragraph(c, margin, y, c.w - 2 * margin, line, INK, leading=leading)
        y += leading - 4
    return y


# -- small pictures --------------------------------------------------------------
def button(label, look):
    w, h = BUTTON_SIZE
    c = Canvas(w, h)
    r = 6.0
    box = (0, 0, w, h)
    drop = 1 if look == "on" else 0
    if look != "on":
        c.shape(sd_round_rect(1, 2, w - 1, h, r), box, rgb(0x000000), 0.18)  # shadow
    edge = AMBER_DARK if look == "over" else INK
    face = {"off": FACE, "over": FACE_OVER, "on": FACE_ON}[look]
    c.shape(sd_round_rect(1, 1 + drop, w - 1, h - 1 + drop - (0 if look == "on" else 1), r), box, edge)
    c.shape(sd_round_rect(2.5, 2.5 + drop, w - 2.5, h - 2.5 + drop - (0 if look == "on" else 1), r - 1.5), box,
            face)
    if look == "over":
        c.fill_rect(8, h - 6, w - 8, h - 5, AMBER)
    ink = WHITE if look == "on" else INK
    tw = text_width(label, 1, True)
    draw_text(c, (w - tw) // 2, (h - 7) // 2 + drop - (0 if look == "on" else 1) + 1, label, ink, bold=True)
    return c


def scroll_handle():
    c = Canvas(7, 7)
    c.shape(sd_round_rect(0, 0, 7, 7, 2.5), (0, 0, 7, 7), INK_SOFT)
    c.shape(sd_round_rect(1.5, 1.5, 5.5, 5.5, 1.0), (0, 0, 7, 7), AMBER)
    return c


def text_skin():
    c = Canvas(3, 3, INK_SOFT)
    c.fill_rect(1, 1, 2, 2, WHITE)
    return c


def progress_skin():
    c = Canvas(49, 11)
    c.shape(sd_round_rect(0, 0, 49, 11, 2.0), (0, 0, 49, 11), AMBER_DARK)
    for y in range(1, 10):
        t = (y - 1) / 8.0
        c.fill_rect(1, y, 48, y + 1, mix(AMBER_LIGHT, AMBER, t))
    c.fill_rect(2, 2, 47, 3, WHITE, 0.45)
    return c


def ibeam():
    """The text field's pointer, 7 x 17, its hot spot at (3, 8): a white
    halo around a black beam."""
    c = Canvas(7, 17)
    beam = [(3, y) for y in range(2, 15)] + [(1, 1), (2, 1), (4, 1), (5, 1), (1, 15), (2, 15), (4, 15), (5, 15),
                                              (2, 8), (4, 8)]
    for x, y in beam:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                c.blend(x + dx, y + dy, WHITE, 1.0)
    for x, y in beam:
        c.fill_rect(x, y, x + 1, y + 1, INK)
    return c


# -- the table of pictures -------------------------------------------------------
def pictures():
    """name -> (canvas, opaque)"""
    out = {
        "NUV.WELCOME.PNG": (welcome(), True),
        "NUV.LICENSE.BACK.PNG": (licence_back(), True),
        "NUV.LICENSE.PNG": (licence(), True),
        "NUV.PATH.VST.BACK.PNG": (folder_back(True), True),
        "NUV.PATH.BACK.PNG": (folder_back(False), True),
        "NUV.INSTALL.BACK.PNG": (install_page(False), True),
        "NUV.END.BACK.PNG": (install_page(True), True),
        "NUV.SCROLL.HANDLE.PNG": (scroll_handle(), False),
        "NUV.TEXT.PNG": (text_skin(), True),
        "NUV.PROGRESS.PNG": (progress_skin(), False),
        "NUV.CURSOR.IBEAM.PNG": (ibeam(), False),
    }
    for path, label in BUTTONS.items():
        for look in LOOKS:
            out["%s.%s.PNG" % (path.upper(), look.upper())] = (button(label, look), False)
    return out


def write(path, canvas, opaque):
    if opaque:
        pixels = canvas.rgb_bytes()
        colours = {pixels[i:i + 3] for i in range(0, len(pixels), 3)}
        if len(colours) <= 16:
            # few colours (the licence): a palette keeps the file small
            palette = sorted(colours)
            index = {col: k for k, col in enumerate(palette)}
            data = bytes(index[pixels[i:i + 3]] for i in range(0, len(pixels), 3))
            png_io.write_png(path, canvas.w, canvas.h, "P", data, [tuple(p) for p in palette])
        else:
            png_io.write_png(path, canvas.w, canvas.h, "RGB", pixels)
    else:
        png_io.write_png(path, canvas.w, canvas.h, "RGBA", canvas.rgba_bytes())


# -- the contact sheet -----------------------------------------------------------
def nine_patch(src, left, top, cw, ch, w, h):
    """src stretched to w x h keeping its edges: the centre rectangle
    (left, top, cw, ch) and the bands beside it stretch."""
    right = src.w - left - cw
    bottom = src.h - top - ch
    out = Canvas(w, h)

    def src_coord(d, size, lo, mid, hi):
        if d < lo:
            return d
        if d >= size - hi:
            return d - (size - hi) + lo + mid
        return lo + min(mid - 1, int((d - lo) * mid / max(1, size - lo - hi)))
    for y in range(h):
        sy = src_coord(y, h, top, ch, bottom)
        for x in range(w):
            sx = src_coord(x, w, left, cw, right)
            j = sy * src.w + sx
            i = y * w + x
            out.r[i], out.g[i], out.b[i], out.a[i] = src.r[j], src.g[j], src.b[j], src.a[j]
    return out


def crop(src, x, y, w, h):
    out = Canvas(w, h)
    for yy in range(h):
        for xx in range(w):
            j = (y + yy) * src.w + x + xx
            i = yy * w + xx
            out.r[i], out.g[i], out.b[i], out.a[i] = src.r[j], src.g[j], src.b[j], src.a[j]
    return out


def outline(c, x, y, w, h, color=rgb(0x2A7FFF)):
    c.fill_rect(x, y, x + w, y + 1, color, 0.8)
    c.fill_rect(x, y + h - 1, x + w, y + h, color, 0.8)
    c.fill_rect(x, y, x + 1, y + h, color, 0.8)
    c.fill_rect(x + w - 1, y, x + w, y + h, color, 0.8)


def pages(pics):
    """The five pages as the scripts lay them out, with what the program
    draws itself (the product label, the typed folder) in the bitmap font and
    every widget's rectangle outlined."""
    def pic(name):
        return pics[name][0]

    def back(name):
        c = Canvas(WIDTH, HEIGHT)
        c.composite(pic(name), 0, 0)
        return c
    out = []
    c = back("NUV.WELCOME.PNG")
    draw_text(c, LABEL[0] + 2, LABEL[1] + 8, "Velbrin 64", INK, scale=4)
    outline(c, *LABEL)
    out.append(("welcome", c))

    c = back("NUV.LICENSE.BACK.PNG")
    x, y, w, h = SCROLL
    c.composite(crop(pic("NUV.LICENSE.PNG"), 0, 0, 395, h), x, y)
    thumb = nine_patch(pic("NUV.SCROLL.HANDLE.PNG"), 2, 2, 3, 3, 7, 36)
    c.composite(thumb, x + 395, y + 1)
    c.composite(pic("NUV.ACCEPT.OVER.PNG"), *ACCEPT)
    c.composite(pic("NUV.NOT.ACCEPT.OFF.PNG"), *NOT_ACCEPT)
    outline(c, *SCROLL)
    out.append(("licence", c))

    c = back("NUV.PATH.VST.BACK.PNG")
    x, y, w, h = FIELD
    c.composite(nine_patch(pic("NUV.TEXT.PNG"), 1, 1, 1, 1, w, h), x, y)
    draw_text(c, x + 3, y + 6, "C:\\Program Files", INK)
    c.composite(pic("NUV.SELECT.OFF.PNG"), *SELECT)
    c.composite(pic("NUV.CANCEL.OFF.PNG"), *CANCEL)
    c.composite(pic("NUV.NEXT.ON.PNG"), *NEXT)
    out.append(("folder", c))

    for name, fraction, button_name in (("install", 0.5, None), ("end", 1.0, "NUV.QUIT.OFF.PNG")):
        c = back("NUV.INSTALL.BACK.PNG" if name == "install" else "NUV.END.BACK.PNG")
        x, y, w, h = BAR
        c.composite(nine_patch(pic("NUV.PROGRESS.PNG"), 2, 5, 45, 5, max(4, int(w * fraction)), h), x, y)
        if button_name:
            c.composite(pic(button_name), *QUIT)
        out.append((name, c))
    return out


def contact_sheet(pics, path):
    pad = 16
    laid = pages(pics)
    cols = 2
    rows = (len(laid) + cols - 1) // cols
    strip_h = 3 * (BUTTON_SIZE[1] + 8) + 24
    smalls_h = 17 * 4 + 24
    sheet_w = cols * WIDTH + (cols + 1) * pad
    sheet_h = rows * (HEIGHT + 20 + pad) + pad + strip_h + smalls_h
    c = Canvas(sheet_w, sheet_h, rgb(0x8A8478))
    for k, (name, page) in enumerate(laid):
        x = pad + (k % cols) * (WIDTH + pad)
        y = pad + (k // cols) * (HEIGHT + 20 + pad)
        draw_text(c, x, y, name.upper(), WHITE, bold=True)
        c.composite(page, x, y + 14)
    # every button in its three looks, side by side
    y0 = pad + rows * (HEIGHT + 20 + pad)
    draw_text(c, pad, y0, "BUTTONS: OFF, OVER, ON", WHITE, bold=True)
    for k, path_name in enumerate(BUTTONS):
        for j, look in enumerate(LOOKS):
            x = pad + k * (BUTTON_SIZE[0] + 52)
            c.composite(pics["%s.%s.PNG" % (path_name.upper(), look.upper())][0], x, y0 + 14 + j * (BUTTON_SIZE[1] + 8))
    # the small pictures at four times their size
    y1 = y0 + strip_h
    draw_text(c, pad, y1, "SMALL PICTURES AT 4X: HANDLE, FIELD, BAR, I-BEAM", WHITE, bold=True)
    x = pad
    for name in ("NUV.SCROLL.HANDLE.PNG", "NUV.TEXT.PNG", "NUV.PROGRESS.PNG", "NUV.CURSOR.IBEAM.PNG"):
        src = pics[name][0]
        big = Canvas(src.w * 4, src.h * 4)
        for yy in range(big.h):
            for xx in range(big.w):
                j = (yy // 4) * src.w + xx // 4
                i = yy * big.w + xx
                big.r[i], big.g[i], big.b[i], big.a[i] = src.r[j], src.g[j], src.b[j], src.a[j]
        c.composite(big, x, y1 + 14)
        x += big.w + 24
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    png_io.write_png(path, c.w, c.h, "RGB", c.rgb_bytes(), fast=True)


def main():
    root = os.path.abspath(os.path.join(HERE, "..", ".."))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", default=os.path.join(root, "app", "nuv", "pinst", "skin"))
    parser.add_argument("--sheet", default=os.path.join(root, "build", "pinst_skin_contact_sheet.png"))
    parser.add_argument("--no-sheet", action="store_true")
    args = parser.parse_args()
    pics = pictures()
    os.makedirs(args.out, exist_ok=True)
    for name, (canvas, opaque) in sorted(pics.items()):
        write(os.path.join(args.out, name), canvas, opaque)
    if not args.no_sheet:
        contact_sheet(pics, args.sheet)


if __name__ == "__main__":
    main()
