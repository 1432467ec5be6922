"""PNG files written and read with zlib alone, enough for the skin's pictures.

Writes 8-bit grey, RGB, RGBA and palette pictures without ancillary chunks, so
the same pixels always give the same file; reads back what it writes (and any
other non-interlaced 8-bit PNG of those colour types).
"""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {"L": 1, "RGB": 3, "RGBA": 4, "P": 1}
COLOUR_TYPE = {"L": 0, "RGB": 2, "RGBA": 6, "P": 3}


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(raw_rows, bpp):
    """Each row with the filter whose output has the smallest sum of absolute
    values: a common heuristic that keeps files small and is deterministic."""
    out = bytearray()
    prev = bytes(len(raw_rows[0])) if raw_rows else b""
    for row in raw_rows:
        n = len(row)
        candidates = []
        candidates.append(bytes(row))
        candidates.append(bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(n)))
        candidates.append(bytes((row[i] - prev[i]) & 255 for i in range(n)))
        candidates.append(bytes((row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 255
                                for i in range(n)))
        candidates.append(bytes((row[i] - _paeth(row[i - bpp] if i >= bpp else 0, prev[i],
                                                 prev[i - bpp] if i >= bpp else 0)) & 255
                                for i in range(n)))
        best = min(range(5), key=lambda f: (sum(b if b < 128 else 256 - b for b in candidates[f]), f))
        out.append(best)
        out += candidates[best]
        prev = row
    return bytes(out)


def write_png(path, width, height, mode, pixels, palette=None, fast=False):
    """pixels: a flat bytes-like of width*height*channels values (palette
    indices for mode "P", whose palette is a list of (r, g, b)). fast: no
    filtering, for big pictures that only a person looks at."""
    channels = CHANNELS[mode]
    stride = width * channels
    if len(pixels) != stride * height:
        raise ValueError("%s: %d bytes for %dx%d %s" % (path, len(pixels), width, height, mode))
    rows = [bytes(pixels[y * stride:(y + 1) * stride]) for y in range(height)]
    if mode in ("L", "P") or fast:
        data = b"".join(b"\0" + r for r in rows)
    else:
        data = _filter_rows(rows, channels)
    out = bytearray(SIGNATURE)
    out += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, COLOUR_TYPE[mode], 0, 0, 0))
    if mode == "P":
        out += _chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    out += _chunk(b"IDAT", zlib.compress(data, 9))
    out += _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(out)


def read_png(path):
    """Returns (width, height, mode, pixels, palette)."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:8] != SIGNATURE:
        raise ValueError("%s: not a PNG file" % path)
    pos = 8
    idat = bytearray()
    palette = None
    width = height = 0
    mode = None
    while pos < len(blob):
        (length,) = struct.unpack(">I", blob[pos:pos + 4])
        kind = blob[pos + 4:pos + 8]
        data = blob[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", data)
            if depth != 8 or interlace != 0:
                raise ValueError("%s: only 8-bit non-interlaced pictures are read here" % path)
            mode = {v: k for k, v in COLOUR_TYPE.items()}[ctype]
        elif kind == b"PLTE":
            palette = [tuple(data[i:i + 3]) for i in range(0, len(data), 3)]
        elif kind == b"IDAT":
            idat += data
        elif kind == b"IEND":
            break
    bpp = CHANNELS[mode]
    stride = width * bpp
    raw = zlib.decompress(bytes(idat))
    out = bytearray()
    prev = bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                row[i] = (row[i] + a) & 255
            elif f == 2:
                row[i] = (row[i] + b) & 255
            elif f == 3:
                row[i] = (row[i] + ((a + b) >> 1)) & 255
            elif f == 4:
                row[i] = (row[i] + _paeth(a, b, c)) & 255
        out += row
        prev = row
    return width, height, mode, bytes(out), palette
