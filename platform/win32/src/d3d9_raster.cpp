// The software device's rasteriser: coverage, interpolation, texture stage 0
// and blending, all in integer arithmetic once a span is set up.
#include "d3d9_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace win32::d3d9 {
namespace {

// Coordinates snap to 1/256 pixel, and pixel x lies at sub-pixel coordinate x·kSub.
constexpr int64_t kSub = 256;       // sub-pixel steps per pixel
// With |coordinate| ≤ 16384, snapped values stay within 2^22, so the edge products in raster_fixed
// stay far inside int64.
constexpr double kGuard = 16384.0;  // |coordinate| up to which fixed point needs no clipping
constexpr double kFixedLimit = 1073741824.0;  // 2^30 texels: beyond, a span steps in double
constexpr double kOne32 = 4294967296.0;       // 2^32

// ---- 8-bit arithmetic -------------------------------------------------------

// The nearest integer to a·b/255 (the same as win32::d3d9::mul8).
inline uint32_t mul8(uint32_t a, uint32_t b) {
  // Example: mul8(200, 100) gives t = 20128, t >> 8 = 78, and (20128 + 78) >> 8 = 78, the nearest
  // integer to 78.43. mul8(x, 255) returns x for every byte x.
  uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// mul8 of each byte of c by one factor.
inline uint32_t mul8x4(uint32_t c, uint32_t f) {
  // Red and blue sit 16 bits apart, and each product (at most 255·255 + 128 < 2^16) fits in its
  // half of the word. Green and alpha take the same route after a shift, and masking with
  // 0xFF00FF00 leaves their results already in bits 8 and 24.
  uint32_t rb = (c & 0x00FF00FFu) * f + 0x00800080u;
  rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t ga = ((c >> 8) & 0x00FF00FFu) * f + 0x00800080u;
  ga = (ga + ((ga >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return rb | ga;
}

// Byte-wise sum saturating at 255.
inline uint32_t add_sat(uint32_t a, uint32_t b) {
  // Each channel gets 9 bits of room. A carry into bit 8 becomes 0xFF through orb − (orb >> 8):
  // 200 + 100 gives 0x12C, the carry 0x100 turns into 0xFF, and the byte reads 255.
  uint32_t rb = (a & 0x00FF00FFu) + (b & 0x00FF00FFu);
  uint32_t ga = ((a >> 8) & 0x00FF00FFu) + ((b >> 8) & 0x00FF00FFu);
  uint32_t orb = rb & 0x01000100u;
  uint32_t oga = ga & 0x01000100u;
  rb = (rb | (orb - (orb >> 8))) & 0x00FF00FFu;
  ga = (ga | (oga - (oga >> 8))) & 0x00FF00FFu;
  return rb | (ga << 8);
}

// a·(256 − w) + b·w over 256, rounded, byte-wise (w in 0..255).
inline uint32_t lerp8(uint32_t a, uint32_t b, uint32_t w) {
  // The two weights sum to 256. w = 0 returns a exactly, and w = 128 blends 0 and 255 to 128.
  const uint32_t iw = 256 - w;
  uint32_t rb = (((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
  uint32_t ga = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
  return rb | ga;
}

inline uint32_t channel(uint32_t c, int i) { return (c >> (8 * i)) & 0xFFu; }

// Multiplies the two colours channel by channel through mul8, so white (0xFFFFFFFF) leaves the
// other operand unchanged.
inline uint32_t modulate(uint32_t a, uint32_t b) {
  return mul8(a & 0xFF, b & 0xFF) | mul8(channel(a, 1), channel(b, 1)) << 8 |
         mul8(channel(a, 2), channel(b, 2)) << 16 | mul8(a >> 24, b >> 24) << 24;
}

// ---- set-up of a draw -----------------------------------------------------------

enum class Combine { kDiffuse, kTexture, kModulate, kGeneral };
enum class Blend { kReplace, kNormal, kGeneral };

// Holds the choices draw_fan makes once per draw: the texture size and power-of-two flags used by
// address, and the fast paths picked for stage 0 and for the blender. Per triangle it also records
// whether all three vertex colours are equal, and that colour.
struct Shader {
  const DrawSetup* setup;
  const Plane* texture;
  int tex_w = 1;
  int tex_h = 1;
  bool pow2_w = false;
  bool pow2_h = false;
  Combine combine = Combine::kGeneral;
  Blend blend = Blend::kReplace;
  bool constant_color = false;
  uint32_t color = 0;  // when constant
};

// Only the source part of an argument counts; any modifier bits are dropped.
DWORD arg_source(DWORD arg) { return arg & D3DTA_SELECTMASK; }

// Every source except D3DTA_TEXTURE, current and constant included, reads as the diffuse colour.
uint32_t stage_arg(DWORD arg, uint32_t texel, uint32_t diffuse) {
  return arg_source(arg) == D3DTA_TEXTURE ? texel : diffuse;
}

// Any op other than the two selects and MODULATE, D3DTOP_DISABLE included, yields the diffuse
// colour.
uint32_t stage_op(DWORD op, DWORD arg1, DWORD arg2, uint32_t texel, uint32_t diffuse) {
  switch (op) {
    case D3DTOP_SELECTARG1: return stage_arg(arg1, texel, diffuse);
    case D3DTOP_SELECTARG2: return stage_arg(arg2, texel, diffuse);
    case D3DTOP_MODULATE: return modulate(stage_arg(arg1, texel, diffuse), stage_arg(arg2, texel, diffuse));
    default: return diffuse;  // D3DTOP_DISABLE
  }
}

// Colour bits come from the colour op and alpha from the alpha op. With the colour op disabled,
// diffuse passes through whole, alpha included.
uint32_t combine_general(const StageSetup& s, uint32_t texel, uint32_t diffuse) {
  if (s.color_op == D3DTOP_DISABLE) return diffuse;
  uint32_t rgb = stage_op(s.color_op, s.color_arg1, s.color_arg2, texel, diffuse);
  uint32_t alpha = stage_op(s.alpha_op, s.alpha_arg1, s.alpha_arg2, texel, diffuse);
  return (rgb & 0x00FFFFFFu) | (alpha & 0xFF000000u);
}

// Reports whether either op's arguments reach the texture; shade fetches texels only when this
// holds.
bool reads_texture(const StageSetup& s) {
  if (s.color_op == D3DTOP_DISABLE) return false;
  auto uses = [](DWORD op, DWORD a1, DWORD a2) {
    switch (op) {
      case D3DTOP_SELECTARG1: return arg_source(a1) == D3DTA_TEXTURE;
      case D3DTOP_SELECTARG2: return arg_source(a2) == D3DTA_TEXTURE;
      case D3DTOP_MODULATE: return arg_source(a1) == D3DTA_TEXTURE || arg_source(a2) == D3DTA_TEXTURE;
      default: return false;
    }
  };
  return uses(s.color_op, s.color_arg1, s.color_arg2) || uses(s.alpha_op, s.alpha_arg1, s.alpha_arg2);
}

// The fast paths need arguments equal to the bare source constants, so a texture argument with
// modifier bits still reads the texture but falls to kGeneral. Example: MODULATE of TEXTURE and
// DIFFUSE for both colour and alpha gives kModulate.
Combine classify(const StageSetup& s) {
  if (!reads_texture(s)) return Combine::kDiffuse;
  auto is = [](DWORD arg, DWORD source) { return arg == source; };
  if (s.color_op == D3DTOP_SELECTARG1 && s.alpha_op == D3DTOP_SELECTARG1 && is(s.color_arg1, D3DTA_TEXTURE) &&
      is(s.alpha_arg1, D3DTA_TEXTURE))
    return Combine::kTexture;
  auto tex_diff = [&](DWORD a1, DWORD a2) {
    return (is(a1, D3DTA_TEXTURE) && (is(a2, D3DTA_DIFFUSE) || is(a2, D3DTA_CURRENT))) ||
           (is(a2, D3DTA_TEXTURE) && (is(a1, D3DTA_DIFFUSE) || is(a1, D3DTA_CURRENT)));
  };
  if (s.color_op == D3DTOP_MODULATE && s.alpha_op == D3DTOP_MODULATE && tex_diff(s.color_arg1, s.color_arg2) &&
      tex_diff(s.alpha_arg1, s.alpha_arg2))
    return Combine::kModulate;
  return Combine::kGeneral;
}

// Any factor outside this list counts as zero.
uint32_t blend_factor(DWORD factor, int ch, uint32_t src, uint32_t dst) {
  switch (factor) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_INVSRCALPHA: return 255 - (src >> 24);
    case D3DBLEND_DESTCOLOR: return channel(dst, ch);
    case D3DBLEND_INVDESTCOLOR: return 255 - channel(dst, ch);
    default: return 0;
  }
}

// MAX and MIN compare the source and destination channels directly. Every other op takes the sum
// of the two factored terms, clamped to 255.
uint32_t blend_general(const DrawSetup& s, uint32_t src, uint32_t dst) {
  uint32_t out = 0;
  for (int ch = 0; ch < 4; ++ch) {
    const uint32_t sc = channel(src, ch);
    const uint32_t dc = channel(dst, ch);
    uint32_t v;
    switch (s.blend_op) {
      case D3DBLENDOP_MAX: v = std::max(sc, dc); break;
      case D3DBLENDOP_MIN: v = std::min(sc, dc); break;
      default:
        v = std::min<uint32_t>(255, mul8(sc, blend_factor(s.src_blend, ch, src, dst)) +
                                        mul8(dc, blend_factor(s.dest_blend, ch, src, dst)));
        break;
    }
    out |= v << (8 * ch);
  }
  return out;
}

// ---- attributes ---------------------------------------------------------------

// Attribute values: B, G, R, A (0..255), u, v.
constexpr int kAttributes = 6;

struct Vertex {
  double x, y;
  double a[kAttributes];
};

// f(x, y) = f0 + dx·(x − x0) + dy·(y − y0) for every attribute.
struct Planes {
  double x0, y0;
  double f0[kAttributes];
  double dx[kAttributes];
  double dy[kAttributes];
  double at(int i, double x, double y) const { return f0[i] + dx[i] * (x - x0) + dy[i] * (y - y0); }
};

// Wrap folds any index, negative ones too, into 0..size − 1, using a mask when size is a power of
// two (−1 & 7 = 7). Otherwise the index is clamped to the edge texel.
inline int64_t address(int64_t i, int size, bool pow2, bool wrap) {
  if (wrap) {
    if (pow2) return i & (size - 1);
    int64_t r = i % size;
    return r < 0 ? r + size : r;
  }
  return i < 0 ? 0 : (i >= size ? size - 1 : i);
}

// Texel-space coordinate of one axis along a span, in 32.32 fixed point.
class Axis {
 public:
  // s(i) = start + step·i for i in [0, n).
  void set(double start, double step, int n, int size, bool wrap) {
    _start = start;
    _step = step;
    _size = size;
    _wrap = wrap;
    // Fixed point is used only if both ends of the span stay below kFixedLimit and the step is
    // finite; otherwise at() recomputes each point in double.
    const double end = start + step * (n - 1);
    _fixed = std::fabs(start) < kFixedLimit && std::fabs(end) < kFixedLimit && std::isfinite(step);
    if (_fixed) {
      _s = std::llround(start * kOne32);
      _ds = std::llround(step * kOne32);
    }
  }
  bool fixed() const { return _fixed; }
  int64_t start() const { return _s; }
  int64_t step() const { return _ds; }

  int64_t at(int i) const {
    if (_fixed) return _s + _ds * i;
    // Far outside the texture: fold into one period (or clamp) in double first.
    double s = _start + _step * i;
    if (!std::isfinite(s)) s = 0;
    if (_wrap) {
      // Wraps in double: −3.5 with size 4 becomes 0.5. A result that rounding pushes out of range
      // becomes 0.
      s -= _size * std::floor(s / _size);
      if (!(s >= 0 && s < _size)) s = 0;
    } else {
      // Clamps to just outside the texture, which is enough for address to pick the edge texel.
      s = std::clamp(s, -1.0, static_cast<double>(_size));
    }
    return std::llround(s * kOne32);
  }

 private:
  double _start = 0, _step = 0;
  int _size = 1;
  bool _wrap = false;
  bool _fixed = true;
  int64_t _s = 0, _ds = 0;
};

// A vertex colour channel along a span, in 16.16 fixed point.
struct ColorAxis {
  int64_t c, dc;
  void set(double start, double step) {
    // Clamping to ±1e6 keeps the 16.16 values, and their products with span indices, inside int64.
    // at() rounds to the nearest integer and clamps to 0..255.
    c = std::llround(std::clamp(start, -1.0e6, 1.0e6) * 65536.0);
    dc = std::llround(std::clamp(step, -1.0e6, 1.0e6) * 65536.0);
  }
  uint32_t at(int i) const {
    int64_t v = (c + dc * i + 32768) >> 16;
    return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
  }
};

template <bool kLinear>
inline uint32_t sample(const Shader& sh, int64_t s, int64_t t) {
  const DrawSetup& st = *sh.setup;
  const Plane& tex = *sh.texture;
  if constexpr (!kLinear) {
    // Adding half a texel before the shift rounds to the nearest texel. shade has already
    // subtracted 0.5, so a position 2.6 texels in becomes s = 2.1 and reads texel 2.
    const int64_t i = address((s + (int64_t{1} << 31)) >> 32, sh.tex_w, sh.pow2_w, st.wrap_u);
    const int64_t j = address((t + (int64_t{1} << 31)) >> 32, sh.tex_h, sh.pow2_h, st.wrap_v);
    return tex.row(static_cast<int>(j))[i];
  } else {
    // Keeps eight fraction bits: s8 is the coordinate in 1/256 texel, s8 >> 8 is the left texel
    // and the low byte is the weight of the right one. For s = 1.75, s8 = 448, so i0 = 1, i1 = 2
    // and fs = 192.
    const int64_t s8 = (s + (int64_t{1} << 23)) >> 24;
    const int64_t t8 = (t + (int64_t{1} << 23)) >> 24;
    const uint32_t fs = static_cast<uint32_t>(s8 & 255);
    const uint32_t ft = static_cast<uint32_t>(t8 & 255);
    const int64_t i0 = address(s8 >> 8, sh.tex_w, sh.pow2_w, st.wrap_u);
    const int64_t i1 = address((s8 >> 8) + 1, sh.tex_w, sh.pow2_w, st.wrap_u);
    const uint32_t* r0 = tex.row(static_cast<int>(address(t8 >> 8, sh.tex_h, sh.pow2_h, st.wrap_v)));
    const uint32_t* r1 = tex.row(static_cast<int>(address((t8 >> 8) + 1, sh.tex_h, sh.pow2_h, st.wrap_v)));
    const uint32_t top = fs ? lerp8(r0[i0], r0[i1], fs) : r0[i0];
    const uint32_t bottom = fs ? lerp8(r1[i0], r1[i1], fs) : r1[i0];
    return ft ? lerp8(top, bottom, ft) : top;
  }
}

inline uint32_t blend_pixel(const Shader& sh, uint32_t src, uint32_t dst) {
  switch (sh.blend) {
    case Blend::kReplace: return src;
    case Blend::kNormal: {
      // Premultiplied over: the result is src + dst·(1 − src alpha), and an opaque source skips
      // the multiply.
      const uint32_t sa = src >> 24;
      if (sa == 255) return src;
      return add_sat(src, mul8x4(dst, 255 - sa));
    }
    default: return blend_general(*sh.setup, src, dst);
  }
}

// ---- one span: texels, then the stage, then the blender ----------------------

uint32_t* span_buffer(int n) {
  // Uses one scratch buffer per thread, grown to the longest span seen and never shrunk.
  thread_local std::vector<uint32_t> buffer;
  if (buffer.size() < static_cast<size_t>(n)) buffer.resize(static_cast<size_t>(n));
  return buffer.data();
}

// The texels along a span. A span whose v does not change (any quad that is
// not rotated) reads one or two rows, stepping u in fixed point.
void fetch_texels(const Shader& sh, Axis& u, Axis& v, int n, uint32_t* buf) {
  const DrawSetup& st = *sh.setup;
  const Plane& tex = *sh.texture;
  const int W = sh.tex_w;
  // With v constant along the span, one row (nearest) or two rows (linear) serve the whole span.
  if (u.fixed() && v.fixed() && v.step() == 0) {
    const int64_t ds = u.step();
    if (!st.linear) {
      constexpr int64_t kHalf = int64_t{1} << 31;
      const uint32_t* row = tex.row(static_cast<int>(address((v.start() + kHalf) >> 32, sh.tex_h, sh.pow2_h, st.wrap_v)));
      int64_t s = u.start() + kHalf;
      const int64_t first = s >> 32, last = (s + ds * (n - 1)) >> 32;
      // One texel per pixel with both ends inside the row gives a straight copy.
      if (ds == (int64_t{1} << 32) && first >= 0 && last < W) {
        std::copy_n(row + first, n, buf);
        return;
      }
      for (int i = 0; i < n; ++i, s += ds) {
        const int64_t idx = s >> 32;
        buf[i] = row[idx >= 0 && idx < W ? idx : address(idx, W, sh.pow2_w, st.wrap_u)];
      }
      return;
    }
    constexpr int64_t kRound = int64_t{1} << 23;
    const int64_t t8 = (v.start() + kRound) >> 24;
    const uint32_t ft = static_cast<uint32_t>(t8 & 255);
    const uint32_t* r0 = tex.row(static_cast<int>(address(t8 >> 8, sh.tex_h, sh.pow2_h, st.wrap_v)));
    const uint32_t* r1 = tex.row(static_cast<int>(address((t8 >> 8) + 1, sh.tex_h, sh.pow2_h, st.wrap_v)));
    int64_t s = u.start() + kRound;
    for (int i = 0; i < n; ++i, s += ds) {
      const int64_t s8 = s >> 24;
      const int64_t idx = s8 >> 8;
      const uint32_t fs = static_cast<uint32_t>(s8 & 255);
      int64_t i0 = idx, i1 = idx + 1;
      // Only the right edge (idx = W − 1, whose neighbour is W) and indices outside the row need
      // address.
      if (idx < 0 || idx >= W - 1) {
        i0 = address(idx, W, sh.pow2_w, st.wrap_u);
        i1 = address(idx + 1, W, sh.pow2_w, st.wrap_u);
      }
      const uint32_t top = fs ? lerp8(r0[i0], r0[i1], fs) : r0[i0];
      if (!ft) {
        buf[i] = top;
      } else {
        const uint32_t bottom = fs ? lerp8(r1[i0], r1[i1], fs) : r1[i0];
        buf[i] = lerp8(top, bottom, ft);
      }
    }
    return;
  }
  // Otherwise each pixel computes both coordinates and samples on its own.
  for (int i = 0; i < n; ++i)
    buf[i] = st.linear ? sample<true>(sh, u.at(i), v.at(i)) : sample<false>(sh, u.at(i), v.at(i));
}

// Packs the four channel axes back into B, G, R, A byte order.
inline uint32_t diffuse_at(const ColorAxis* colour, int i) {
  return colour[0].at(i) | colour[1].at(i) << 8 | colour[2].at(i) << 16 | colour[3].at(i) << 24;
}

// Texture stage 0 over the texels in `buf` (or the diffuse colour alone).
void combine_span(const Shader& sh, const ColorAxis* colour, int n, uint32_t* buf) {
  const uint32_t c = sh.color;
  switch (sh.combine) {
    case Combine::kDiffuse:
      if (sh.constant_color) {
        std::fill_n(buf, n, c);
      } else {
        for (int i = 0; i < n; ++i) buf[i] = diffuse_at(colour, i);
      }
      return;
    // The texels themselves are the result.
    case Combine::kTexture: return;
    case Combine::kModulate:
      if (!sh.constant_color) {
        for (int i = 0; i < n; ++i) buf[i] = modulate(buf[i], diffuse_at(colour, i));
      } else if (c == 0xFFFFFFFFu) {
        return;
      } else if (c == (c & 0xFF) * 0x01010101u) {
        for (int i = 0; i < n; ++i) buf[i] = mul8x4(buf[i], c & 0xFF);
      } else {
        for (int i = 0; i < n; ++i) buf[i] = modulate(buf[i], c);
      }
      return;
    default:
      for (int i = 0; i < n; ++i)
        buf[i] = combine_general(sh.setup->stage, buf[i], sh.constant_color ? c : diffuse_at(colour, i));
      return;
  }
}

void blend_span(const Shader& sh, const uint32_t* src, int n, uint32_t* out) {
  switch (sh.blend) {
    case Blend::kReplace: std::copy_n(src, n, out); return;
    case Blend::kNormal:
      for (int i = 0; i < n; ++i) {
        const uint32_t s = src[i];
        const uint32_t sa = s >> 24;
        if (sa == 255) {
          out[i] = s;
        } else if (s != 0) {
          out[i] = add_sat(s, mul8x4(out[i], 255 - sa));
        }
      }
      return;
    default:
      for (int i = 0; i < n; ++i) out[i] = blend_general(*sh.setup, src[i], out[i]);
      return;
  }
}

void shade(const Shader& sh, const Planes& p, int y, int x0, int x1) {
  // x1 is inclusive, so a span from 3 to 5 has n = 3.
  const int n = x1 - x0 + 1;
  // The planes are evaluated at integer pixel coordinates, the same points raster_fixed tests for
  // coverage.
  const double fx = x0 - p.x0;
  const double fy = y - p.y0;
  uint32_t* out = sh.setup->target->row(y) + x0;
  // Flat colour with no texture and no blending is a plain fill.
  if (sh.combine == Combine::kDiffuse && sh.constant_color && sh.blend == Blend::kReplace) {
    std::fill_n(out, n, sh.color);
    return;
  }
  ColorAxis colour[4];
  // The colour axes are set only when the vertex colours differ; the constant-colour paths read
  // sh.color instead.
  if (!sh.constant_color)
    for (int c = 0; c < 4; ++c) colour[c].set(p.f0[c] + p.dx[c] * fx + p.dy[c] * fy, p.dx[c]);
  uint32_t* buf = span_buffer(n);
  if (sh.combine != Combine::kDiffuse) {
    const double w = sh.tex_w, h = sh.tex_h;
    Axis u, v;
    // u and v are scaled to texels, less half a texel, so a pixel whose u falls on a texel's
    // centre reads exactly that texel.
    u.set((p.f0[4] + p.dx[4] * fx + p.dy[4] * fy) * w - 0.5, p.dx[4] * w, n, sh.tex_w, sh.setup->wrap_u);
    v.set((p.f0[5] + p.dx[5] * fx + p.dy[5] * fy) * h - 0.5, p.dx[5] * h, n, sh.tex_h, sh.setup->wrap_v);
    fetch_texels(sh, u, v, n, buf);
  }
  combine_span(sh, colour, n, buf);
  blend_span(sh, buf, n, out);
}

// ---- coverage -------------------------------------------------------------------

inline int64_t floor_div(int64_t a, int64_t b) {  // b > 0
  // Rounds toward minus infinity: floor_div(−3, 256) = −1, and ceil_div(3, 256) = 1.
  int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}
inline int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// One triangle in fixed point, any winding.
void raster_fixed(const Shader& sh, const Planes& p, int64_t X[3], int64_t Y[3]) {
  // Twice the signed area in sub-pixel units. A negative area swaps two vertices, so all edges
  // below face the same way and inside means A·x + B ≥ 0.
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return;
  if (area < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  const RECT& clip = sh.setup->clip;
  const int64_t min_x = std::min({X[0], X[1], X[2]}), max_x = std::max({X[0], X[1], X[2]});
  const int64_t min_y = std::min({Y[0], Y[1], Y[2]}), max_y = std::max({Y[0], Y[1], Y[2]});
  // The box of pixels whose positions lie within the triangle's bounds, cut to the clip rectangle
  // (right and bottom exclusive).
  const int64_t left = std::max<int64_t>(ceil_div(min_x, kSub), clip.left);
  const int64_t right = std::min<int64_t>(floor_div(max_x, kSub), clip.right - 1);
  const int64_t top = std::max<int64_t>(ceil_div(min_y, kSub), clip.top);
  const int64_t bottom = std::min<int64_t>(floor_div(max_y, kSub), clip.bottom - 1);
  if (left > right || top > bottom) return;

  struct Edge {
    int64_t ax, ay, dx, dy, bias;
  } edges[3];
  for (int e = 0; e < 3; ++e) {
    const int a = e, b = (e + 1) % 3;
    Edge& E = edges[e];
    E.ax = X[a];
    E.ay = Y[a];
    E.dx = X[b] - X[a];
    E.dy = Y[b] - Y[a];
    // A centre on a top or left edge belongs to the triangle, on others not.
    const bool top_left = (E.dy == 0 && E.dx > 0) || E.dy < 0;
    // The −1 bias turns ≥ 0 into > 0 on edges that are not top or left, so a pixel centre on an
    // edge shared by two triangles is drawn once.
    E.bias = top_left ? 0 : -1;
  }
  for (int64_t y = top; y <= bottom; ++y) {
    int64_t xl = left, xr = right;
    for (const Edge& E : edges) {
      // Inside: A·x + B >= 0.
      const int64_t A = -E.dy * kSub;
      // Comes from the cross product dx·(py − ay) − dy·(px − ax) with py = y·kSub and px = x·kSub,
      // split into the part that varies with x (A) and the rest (B).
      const int64_t B = E.dx * (y * kSub - E.ay) + E.dy * E.ax + E.bias;
      // Each edge bounds x from one side: A > 0 raises the left end to ⌈−B/A⌉, A < 0 lowers the
      // right end to ⌊B/−A⌋, and a horizontal edge either keeps the row or empties it.
      if (A > 0) {
        xl = std::max(xl, ceil_div(-B, A));
      } else if (A < 0) {
        xr = std::min(xr, floor_div(B, -A));
      } else if (B < 0) {
        xr = xl - 1;
      }
      if (xl > xr) break;
    }
    if (xl <= xr) shade(sh, p, static_cast<int>(y), static_cast<int>(xl), static_cast<int>(xr));
  }
}

bool snap(double x, double y, int64_t* X, int64_t* Y) {
  // The negated test also rejects NaN.
  if (!(std::fabs(x) <= kGuard && std::fabs(y) <= kGuard)) return false;
  *X = std::llrint(x * kSub);
  *Y = std::llrint(y * kSub);
  return true;
}

struct Point2 {
  double x, y;
};

// Sutherland-Hodgman against one side: keep points with sign·(coord − limit) <= 0.
int clip_side(const Point2* in, int n, Point2* out, bool vertical, double limit, double sign) {
  // Each side adds at most one point, so a triangle clipped by four sides has at most 7 points,
  // within the 9-slot buffers.
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const Point2& a = in[i];
    const Point2& b = in[(i + 1) % n];
    // da ≤ 0 means inside; with sign −1 and limit L, points with x ≥ L are kept.
    const double da = sign * ((vertical ? a.x : a.y) - limit);
    const double db = sign * ((vertical ? b.x : b.y) - limit);
    if (da <= 0) out[m++] = a;
    // A new point is added only where the signs are strictly opposite, so a point lying on the
    // limit is not duplicated. Its clipped coordinate is set to the limit exactly so rounding
    // cannot move it.
    if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
      const double t = da / (da - db);
      Point2 c{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      if (vertical) c.x = limit; else c.y = limit;
      out[m++] = c;
    }
  }
  return m;
}

void raster_triangle(const Shader& sh, const Vertex& v0, const Vertex& v1, const Vertex& v2) {
  const Vertex* v[3] = {&v0, &v1, &v2};
  for (const Vertex* p : v)
    if (!std::isfinite(p->x) || !std::isfinite(p->y)) return;
  const double cross = (v1.x - v0.x) * (v2.y - v0.y) - (v1.y - v0.y) * (v2.x - v0.x);
  if (cross == 0 || !std::isfinite(cross)) return;
  // Clockwise on screen (y down) is a positive cross product.
  if (sh.setup->cull == D3DCULL_CCW && cross < 0) return;
  if (sh.setup->cull == D3DCULL_CW && cross > 0) return;

  Planes p;
  p.x0 = v0.x;
  p.y0 = v0.y;
  for (int i = 0; i < kAttributes; ++i) {
    const double d1 = v1.a[i] - v0.a[i], d2 = v2.a[i] - v0.a[i];
    p.f0[i] = v0.a[i];
    // Cramer's rule on the two edge vectors gives each attribute's change per pixel in x and in y.
    // Non-finite values fall back to 0, so a degenerate gradient draws flat.
    p.dx[i] = (d1 * (v2.y - v0.y) - d2 * (v1.y - v0.y)) / cross;
    p.dy[i] = (d2 * (v1.x - v0.x) - d1 * (v2.x - v0.x)) / cross;
    if (!std::isfinite(p.f0[i])) p.f0[i] = 0;
    if (!std::isfinite(p.dx[i])) p.dx[i] = 0;
    if (!std::isfinite(p.dy[i])) p.dy[i] = 0;
  }

  int64_t X[3], Y[3];
  // When all three vertices lie inside the guard band, the triangle is rasterised directly.
  if (snap(v0.x, v0.y, &X[0], &Y[0]) && snap(v1.x, v1.y, &X[1], &Y[1]) && snap(v2.x, v2.y, &X[2], &Y[2])) {
    raster_fixed(sh, p, X, Y);
    return;
  }
  // Reaches beyond the guard band: keep the part over the clip rectangle
  // (one pixel around it), then draw that polygon as a fan.
  const RECT& clip = sh.setup->clip;
  Point2 a[9] = {{v0.x, v0.y}, {v1.x, v1.y}, {v2.x, v2.y}};
  Point2 b[9];
  int n = 3;
  // The clip rectangle is grown by one pixel each way, so clipped edges lie outside every pixel
  // raster_fixed can still reach. The points go back and forth between a and b and end in a.
  n = clip_side(a, n, b, true, clip.left - 1.0, -1.0);
  n = clip_side(b, n, a, true, clip.right + 1.0, 1.0);
  n = clip_side(a, n, b, false, clip.top - 1.0, -1.0);
  n = clip_side(b, n, a, false, clip.bottom + 1.0, 1.0);
  if (n < 3) return;
  // Every fan triangle shares the whole triangle's planes p, so attributes interpolate as they
  // would without clipping. A piece that still fails to snap is skipped.
  for (int i = 1; i + 1 < n; ++i) {
    int64_t SX[3], SY[3];
    if (!snap(a[0].x, a[0].y, &SX[0], &SY[0]) || !snap(a[i].x, a[i].y, &SX[1], &SY[1]) ||
        !snap(a[i + 1].x, a[i + 1].y, &SX[2], &SY[2]))
      continue;
    raster_fixed(sh, p, SX, SY);
  }
}

// Reads four floats (x and y first), a D3DCOLOR at byte 16 and, when textured, u and v at byte 20.
// The colour's bytes go to attributes 0..3 as B, G, R, A.
Vertex read_vertex(const uint8_t* data, bool textured) {
  float f[4];
  DWORD color;
  std::memcpy(f, data, sizeof f);
  std::memcpy(&color, data + 16, sizeof color);
  Vertex v{};
  v.x = f[0];
  v.y = f[1];
  for (int c = 0; c < 4; ++c) v.a[c] = static_cast<double>(channel(color, c));
  if (textured) {
    float uv[2];
    std::memcpy(uv, data + 20, sizeof uv);
    v.a[4] = uv[0];
    v.a[5] = uv[1];
  }
  return v;
}

}  // namespace

// vertices must hold primitives + 2 vertices, stride bytes apart. Each triangle pairs the first
// vertex with two consecutive later ones.
void draw_fan(const DrawSetup& setup, const uint8_t* vertices, size_t primitives, size_t stride, bool textured) {
  // An empty clip rectangle draws nothing.
  if (setup.clip.left >= setup.clip.right || setup.clip.top >= setup.clip.bottom) return;
  Shader sh;
  sh.setup = &setup;
  // With no texture bound, the stage samples this 1×1 opaque black plane.
  static const Plane kBlack = [] {
    Plane p;
    p.allocate(1, 1);
    p.pixels[0] = 0xFF000000u;
    return p;
  }();
  sh.texture = setup.texture ? setup.texture : &kBlack;
  sh.tex_w = sh.texture->width;
  sh.tex_h = sh.texture->height;
  // A width of 1 counts as a power of two, and address then masks with 0.
  sh.pow2_w = (sh.tex_w & (sh.tex_w - 1)) == 0;
  sh.pow2_h = (sh.tex_h & (sh.tex_h - 1)) == 0;
  sh.combine = classify(setup.stage);
  if (!setup.blend) {
    sh.blend = Blend::kReplace;
  } else if (setup.blend_op == D3DBLENDOP_ADD && setup.src_blend == D3DBLEND_ONE &&
             setup.dest_blend == D3DBLEND_INVSRCALPHA) {
    // ADD with ONE and INVSRCALPHA is premultiplied over, handled by the kNormal fast path.
    sh.blend = Blend::kNormal;
  } else {
    sh.blend = Blend::kGeneral;
  }
  const Vertex first = read_vertex(vertices, textured);
  Vertex prev = read_vertex(vertices + stride, textured);
  for (size_t i = 0; i < primitives; ++i) {
    const Vertex next = read_vertex(vertices + (i + 2) * stride, textured);
    DWORD c0, c1, c2;
    // The raw colours are compared as DWORDs; a triangle with three equal colours skips colour
    // interpolation.
    std::memcpy(&c0, vertices + 16, 4);
    std::memcpy(&c1, vertices + (i + 1) * stride + 16, 4);
    std::memcpy(&c2, vertices + (i + 2) * stride + 16, 4);
    sh.constant_color = c0 == c1 && c1 == c2;
    sh.color = c0;
    raster_triangle(sh, first, prev, next);
    prev = next;
  }
}

// rect must lie inside plane. Rows top..bottom − 1 and columns left..right − 1 are set.
void fill_rect(Plane& plane, const RECT& rect, uint32_t color) {
  for (LONG y = rect.top; y < rect.bottom; ++y) std::fill(plane.row(y) + rect.left, plane.row(y) + rect.right, color);
}

}  // namespace win32::d3d9
