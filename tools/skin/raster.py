"""A small anti-aliasing rasteriser for the skin generator.

A Canvas holds premultiplied RGBA floats (0..1). Shapes are given as signed
distance functions (negative inside) whose pixel coverage is
clamp(0.5 - distance, 0, 1) at the pixel centre; shaded objects (knob faces)
are supersampled instead. Pixel (i, j) covers [i, i+1) x [j, j+1).
"""

import math

from glyphs import TOP_ROW, glyph_rows, glyph_width


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def rgb(hex_value):
    return ((hex_value >> 16) / 255.0, ((hex_value >> 8) & 255) / 255.0, (hex_value & 255) / 255.0)


def mix(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


class Canvas:
    def __init__(self, width, height, fill=None):
        self.w = width
        self.h = height
        n = width * height
        self.r = [0.0] * n
        self.g = [0.0] * n
        self.b = [0.0] * n
        self.a = [0.0] * n
        if fill is not None:
            self.fill_rect(0, 0, width, height, fill)

    # -- compositing ------------------------------------------------------
    def blend(self, x, y, color, alpha):
        """Source-over of a straight colour with the given alpha."""
        if alpha <= 0.0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        if alpha > 1.0:
            alpha = 1.0
        i = y * self.w + x
        k = 1.0 - alpha
        self.r[i] = color[0] * alpha + self.r[i] * k
        self.g[i] = color[1] * alpha + self.g[i] * k
        self.b[i] = color[2] * alpha + self.b[i] * k
        self.a[i] = alpha + self.a[i] * k

    def fill_rect(self, x0, y0, x1, y1, color, alpha=1.0):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, color, alpha)

    def paint(self, bbox, coverage, color, alpha=1.0):
        """coverage(px, py) -> 0..1 at pixel centres; color is a colour or a
        function of the pixel centre."""
        x0, y0, x1, y1 = bbox
        dynamic = callable(color)
        for y in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)))):
            py = y + 0.5
            for x in range(max(0, int(math.floor(x0))), min(self.w, int(math.ceil(x1)))):
                px = x + 0.5
                c = coverage(px, py)
                if c > 0.0:
                    self.blend(x, y, color(px, py) if dynamic else color, c * alpha)

    def shape(self, sdf, bbox, color, alpha=1.0):
        self.paint(bbox, lambda px, py: clamp(0.5 - sdf(px, py)), color, alpha)

    def composite(self, other, ox, oy, alpha=1.0):
        """Draws another canvas over this one with its top-left at (ox, oy)."""
        for y in range(other.h):
            ty = y + oy
            if ty < 0 or ty >= self.h:
                continue
            for x in range(other.w):
                tx = x + ox
                if tx < 0 or tx >= self.w:
                    continue
                j = y * other.w + x
                a = other.a[j] * alpha
                if a <= 0.0:
                    continue
                i = ty * self.w + tx
                k = 1.0 - a
                self.r[i] = other.r[j] * alpha + self.r[i] * k
                self.g[i] = other.g[j] * alpha + self.g[i] * k
                self.b[i] = other.b[j] * alpha + self.b[i] * k
                self.a[i] = a + self.a[i] * k

    def supersample(self, shader, n=3, bbox=None):
        """shader(x, y) -> (r, g, b, a) straight, or None outside; n x n
        samples per pixel, averaged premultiplied."""
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        step = 1.0 / n
        offs = [(k + 0.5) * step for k in range(n)]
        inv = 1.0 / (n * n)
        for y in range(y0, y1):
            for x in range(x0, x1):
                sr = sg = sb = sa = 0.0
                for oy in offs:
                    for ox in offs:
                        s = shader(x + ox, y + oy)
                        if s is None:
                            continue
                        r, g, b, a = s
                        sr += r * a
                        sg += g * a
                        sb += b * a
                        sa += a
                if sa <= 0.0:
                    continue
                a = sa * inv
                i = y * self.w + x
                k = 1.0 - a
                self.r[i] = sr * inv + self.r[i] * k
                self.g[i] = sg * inv + self.g[i] * k
                self.b[i] = sb * inv + self.b[i] * k
                self.a[i] = a + self.a[i] * k

    # -- text -------------------------------------------------------------
    def text(self, x, y, s, color, alpha=1.0, spacing=1, bold=False):
        """Draws s with the bitmap glyphs; (x, y) is the top-left of the cap
        line. Returns the advance."""
        pen = x
        for ch in s:
            if ch == " ":
                pen += 3 + spacing
                continue
            rows = glyph_rows(ch)
            for j, row in enumerate(rows):
                for i, c in enumerate(row):
                    if c == "#":
                        self.blend(pen + i, y + j, color, alpha)
                        if bold:
                            self.blend(pen + i + 1, y + j, color, alpha)
            pen += glyph_width(ch) + spacing + (1 if bold else 0)
        return pen - x

    # -- output -----------------------------------------------------------
    def rgba_bytes(self):
        """Straight 8-bit RGBA; fully transparent pixels become 0, 0, 0, 0."""
        out = bytearray(self.w * self.h * 4)
        for i in range(self.w * self.h):
            a = self.a[i]
            ab = int(math.floor(clamp(a) * 255.0 + 0.5))
            if ab == 0:
                continue
            inv = 1.0 / a
            out[4 * i] = int(math.floor(clamp(self.r[i] * inv) * 255.0 + 0.5))
            out[4 * i + 1] = int(math.floor(clamp(self.g[i] * inv) * 255.0 + 0.5))
            out[4 * i + 2] = int(math.floor(clamp(self.b[i] * inv) * 255.0 + 0.5))
            out[4 * i + 3] = ab
        return bytes(out)

    def rgb_bytes(self):
        """Opaque 8-bit RGB (the canvas is taken as fully covered)."""
        out = bytearray(self.w * self.h * 3)
        for i in range(self.w * self.h):
            out[3 * i] = int(math.floor(clamp(self.r[i]) * 255.0 + 0.5))
            out[3 * i + 1] = int(math.floor(clamp(self.g[i]) * 255.0 + 0.5))
            out[3 * i + 2] = int(math.floor(clamp(self.b[i]) * 255.0 + 0.5))
        return bytes(out)


def text_width(s, spacing=1, bold=False):
    w = 0
    for ch in s:
        w += (3 if ch == " " else glyph_width(ch) + (1 if bold else 0)) + spacing
    return w - spacing if s else 0


# -- signed distance functions ------------------------------------------------
def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_ring(cx, cy, r, half_width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - half_width


def sd_round_rect(x0, y0, x1, y1, radius):
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - radius, (y1 - y0) / 2.0 - radius

    def f(x, y):
        qx = abs(x - cx) - hx
        qy = abs(y - cy) - hy
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - radius
    return f


def sd_segment(ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy

    def f(x, y):
        t = clamp(((x - ax) * dx + (y - ay) * dy) / ll) if ll > 0 else 0.0
        return math.hypot(x - ax - t * dx, y - ay - t * dy) - half_width
    return f


def sd_polygon(points):
    n = len(points)

    def f(x, y):
        best = 1e9
        inside = False
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            ll = dx * dx + dy * dy
            t = clamp(((x - ax) * dx + (y - ay) * dy) / ll) if ll > 0 else 0.0
            d = math.hypot(x - ax - t * dx, y - ay - t * dy)
            if d < best:
                best = d
            if (ay > y) != (by > y) and x < ax + (y - ay) * dx / dy:
                inside = not inside
        return -best if inside else best
    return f


def sd_union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def sd_subtract(f, g):
    return lambda x, y: max(f(x, y), -g(x, y))


def bbox_of(points, pad=1.0):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


# -- alpha helpers -------------------------------------------------------------
def blurred_alpha(w, h, coverage, radius, passes=3):
    """Box-blurred coverage map (list of floats), for soft shadows."""
    a = [coverage(x + 0.5, y + 0.5) for y in range(h) for x in range(w)]
    r = int(radius)
    for _ in range(passes):
        b = [0.0] * (w * h)
        for y in range(h):
            for x in range(w):
                s = 0.0
                for k in range(-r, r + 1):
                    xx = x + k
                    if 0 <= xx < w:
                        s += a[y * w + xx]
                b[y * w + x] = s / (2 * r + 1)
        a = [0.0] * (w * h)
        for y in range(h):
            for x in range(w):
                s = 0.0
                for k in range(-r, r + 1):
                    yy = y + k
                    if 0 <= yy < h:
                        s += b[yy * w + x]
                a[y * w + x] = s / (2 * r + 1)
    return a


# -- colour quantisation ---------------------------------------------------------
def median_cut(colors, limit=256):
    """colors: dict (r, g, b) -> count. Returns a map from every colour to its
    palette colour, at most limit distinct ones. Colours already within the
    limit map to themselves."""
    if len(colors) <= limit:
        return {c: c for c in colors}
    boxes = [sorted(colors.items())]
    while len(boxes) < limit:
        best = None
        for bi, box in enumerate(boxes):
            if len(box) < 2:
                continue
            ranges = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
            weight = sum(c[1] for c in box)
            score = max(ranges) * weight
            if best is None or score > best[0]:
                best = (score, bi, ranges.index(max(ranges)))
        if best is None or best[0] == 0:
            break
        _, bi, axis = best
        box = sorted(boxes[bi], key=lambda c: (c[0][axis], c[0]))
        total = sum(c[1] for c in box)
        acc = 0
        cut = 1
        for k, c in enumerate(box):
            acc += c[1]
            if acc * 2 >= total:
                cut = max(1, min(len(box) - 1, k + 1))
                break
        boxes[bi:bi + 1] = [box[:cut], box[cut:]]
    mapping = {}
    for box in boxes:
        total = sum(c[1] for c in box)
        avg = tuple(int(math.floor(sum(c[0][k] * c[1] for c in box) / total + 0.5)) for k in range(3))
        # A box holding one heavily used colour keeps that colour exactly, so
        # plain areas stay the colour they were drawn with.
        top = max(box, key=lambda c: (c[1], c[0]))
        if top[1] * 2 >= total:
            avg = top[0]
        for c in box:
            mapping[c[0]] = avg
    return mapping


# -- trigonometry from arithmetic alone -----------------------------------------
# The C library's sin, cos, atan2 and pow may pick other code paths on other
# processors and differ in the last bit; these use only IEEE arithmetic, so
# the pictures come out the same on every machine.
PI = 3.141592653589793
_PIO2_HI = 1.5707963267341256
_PIO2_LO = 6.077100506506192e-11
_SIN = [(1.0 if k % 2 == 0 else -1.0) / math.factorial(2 * k + 1) for k in range(9)]
_COS = [(1.0 if k % 2 == 0 else -1.0) / math.factorial(2 * k) for k in range(9)]
_T8 = 0.41421356237309503   # tan(pi / 8)
_T16 = 0.198912367379658    # tan(pi / 16)


def _sin_poly(r):
    r2 = r * r
    acc = 0.0
    for c in reversed(_SIN):
        acc = acc * r2 + c
    return acc * r


def _cos_poly(r):
    r2 = r * r
    acc = 0.0
    for c in reversed(_COS):
        acc = acc * r2 + c
    return acc


def _quadrant(x):
    k = math.floor(x / (_PIO2_HI + _PIO2_LO) + 0.5)
    return int(k) % 4, (x - k * _PIO2_HI) - k * _PIO2_LO


def sin(x):
    q, r = _quadrant(x)
    return (_sin_poly(r), _cos_poly(r), -_sin_poly(r), -_cos_poly(r))[q]


def cos(x):
    q, r = _quadrant(x)
    return (_cos_poly(r), -_sin_poly(r), -_cos_poly(r), _sin_poly(r))[q]


def _atan_small(z):
    z2 = z * z
    acc = 0.0
    for k in range(13, -1, -1):
        acc = acc * z2 + (1.0 if k % 2 == 0 else -1.0) / (2 * k + 1)
    return acc * z


def atan(x):
    if x < 0.0:
        return -atan(-x)
    if x > 1.0:
        return PI / 2.0 - atan(1.0 / x)
    base = 0.0
    if x > _T16 * 2.0:
        x = (x - _T8) / (1.0 + x * _T8)
        base = PI / 8.0
    if x > _T16:
        x = (x - _T16) / (1.0 + x * _T16)
        base += PI / 16.0
    return base + _atan_small(x)


def atan2(y, x):
    if x > 0.0:
        return atan(y / x)
    if x < 0.0:
        return atan(y / x) + (PI if y >= 0.0 else -PI)
    return PI / 2.0 if y > 0.0 else -PI / 2.0 if y < 0.0 else 0.0


def ipow(x, n):
    """x to a whole power n >= 0."""
    out = 1.0
    while n:
        if n & 1:
            out *= x
        x *= x
        n >>= 1
    return out
