// The pixel loops shared by the four picture classes, written once over a
// pixel source (an 8-bit palette picture or a 32-bit one, with or without
// alpha). Every loop clips to the source rectangle, the data and the buffer
// before it touches a pixel, so a caller's rectangles never lead outside.
// Internal to the toolkit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "pengui/Rect.h"
#include "pengui/RenderingBufferInterface.h"
#include "pengui/fnc.h"

// The rotated copy computes four sample positions at a time where SSE2 is
// there (every x86-64); elsewhere one at a time, to the same values.
#if (defined(__SSE2__) || defined(_M_X64) || defined(_M_AMD64)) && !defined(PENGUI_BLIT_SCALAR)
#include <emmintrin.h>
#define PENGUI_BLIT_SSE2 1
#else
#define PENGUI_BLIT_SSE2 0
#endif

// The per-pixel helpers are small but called from the innermost loops,
// where a call costs more than the work.
#if defined(__GNUC__)
#define PENGUI_BLIT_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define PENGUI_BLIT_INLINE __forceinline
#else
#define PENGUI_BLIT_INLINE inline
#endif

namespace pengui::blit {

inline int ch(uint32_t px, int n) { return int((px >> (8 * n)) & 255u); }
inline uint32_t with_ch(uint32_t px, int n, int v) {
  return (px & ~(255u << (8 * n))) | (uint32_t(v & 255) << (8 * n));
}
inline uint32_t load_u32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);  // little-endian bytes b, g, r, 4th; no alignment assumed
  return v;
}

// Sources: the 4-byte colour of pixel i (bytes b, g, r, 4th) and its alpha.
struct Pal8 {
  const uint8_t* pixels_ptr;
  const uint8_t* palette_ptr;
  static constexpr bool kAlpha = false;
  static constexpr int kStep = 1;
  uint32_t color(size_t i) const { return load_u32(palette_ptr + 4 * size_t(pixels_ptr[i])); }
  int alpha(size_t) const { return 255; }
};
struct Rgb24 {
  const uint8_t* pixels_ptr;
  static constexpr bool kAlpha = false;
  static constexpr int kStep = 4;
  uint32_t color(size_t i) const { return load_u32(pixels_ptr + 4 * i); }
  int alpha(size_t) const { return 255; }
};
struct AlphaPal8 {
  const uint8_t* pixels_ptr;
  const uint8_t* palette_ptr;
  static constexpr bool kAlpha = true;
  static constexpr int kStep = 2;
  uint32_t color(size_t i) const { return load_u32(palette_ptr + 4 * size_t(pixels_ptr[2 * i])); }
  int alpha(size_t i) const { return pixels_ptr[2 * i + 1]; }
};
struct AlphaRgb24 {
  const uint8_t* pixels_ptr;
  static constexpr bool kAlpha = true;
  static constexpr int kStep = 4;
  uint32_t color(size_t i) const { return load_u32(pixels_ptr + 4 * i); }
  int alpha(size_t i) const { return pixels_ptr[4 * i + 3]; }
};

// The source rectangle limited to the data.
inline Rect clip_source(const Rect& source, const Point& size) {
  return Rect(std::max(source.get_x1(), 0), std::max(source.get_y1(), 0), std::min(source.get_x2(), size.get_x()),
              std::min(source.get_y2(), size.get_y()));
}

// Calls op(buffer pixel, data index) for every pixel of window ∩ source ∩ data
// whose buffer position lies inside the buffer.
template <class Op>
int32_t for_rect(const Point& data_size, const Rect& window, RenderingBufferInterface& buffer, const Rect& source,
                 Op op) {
  uint32_t* pix_ptr = buffer.use_pixels();
  const int64_t bw = buffer.get_size().get_x(), bh = buffer.get_size().get_y();
  if (!pix_ptr) return 0;
  const Rect src = clip_source(source, data_size);
  const int64_t x0 = std::max(src.get_x1(), window.get_x1());
  const int64_t y0 = std::max(src.get_y1(), window.get_y1());
  const int64_t bx = x0 - window.get_x1(), by = y0 - window.get_y1();
  const int64_t w = std::min({int64_t(src.get_x2()), int64_t(window.get_x2()), x0 + (bw - bx)}) - x0;
  const int64_t h = std::min({int64_t(src.get_y2()), int64_t(window.get_y2()), y0 + (bh - by)}) - y0;
  if (w < 1 || h < 1) return 0;
  const int64_t dw = data_size.get_x();
  for (int64_t j = 0; j < h; ++j) {
    uint32_t* d_ptr = pix_ptr + (by + j) * bw + bx;
    size_t s = size_t((y0 + j) * dw + x0);
    for (int64_t i = 0; i < w; ++i, ++s) op(d_ptr[i], s);
  }
  return 0;
}

template <class S>
int32_t copy(const S& src, const Point& size, const Rect& window, RenderingBufferInterface& buffer,
             const Rect& source) {
  return for_rect(size, window, buffer, source, [&](uint32_t& d, size_t s) {
    const uint32_t c = src.color(s);
    if constexpr (!S::kAlpha) {
      d = c;
    } else {
      const int a = src.alpha(s);
      if (a == 0) return;
      if (a == 255) {
        d = c;
        return;
      }
      // The two alpha classes blend differently (at d = c = 255, a = 128:
      // 255 for the palette class, 254 for the 32-bit one).
      if constexpr (std::is_same_v<S, AlphaPal8>) {
        uint32_t out = d;
        for (int n = 0; n < 3; ++n) out = with_ch(out, n, ch(d, n) + (((ch(c, n) - ch(d, n)) * a) >> 8));
        d = out;
      } else {
        // Channels 0 and 2 in one product: each sum stays below 2^16.
        const uint32_t na = uint32_t(255 - a), ua = uint32_t(a);
        const uint32_t rb = (((d & 0xFF00FFu) * na + (c & 0xFF00FFu) * ua) >> 8) & 0xFF00FFu;
        const uint32_t g = (((d & 0xFF00u) * na + (c & 0xFF00u) * ua) >> 8) & 0xFF00u;
        d = (d & 0xFF000000u) | rb | g;
      }
    }
  });
}

template <class S>
int32_t multiply(const S& src, const Point& size, const Rect& window, RenderingBufferInterface& buffer,
                 const Rect& source) {
  return for_rect(size, window, buffer, source, [&](uint32_t& d, size_t s) {
    const uint32_t c = src.color(s);
    const int a = src.alpha(s);
    if (a == 0) return;
    uint32_t out = d;
    for (int n = 0; n < 3; ++n) {
      const int dc = ch(d, n);
      const int m = (ch(c, n) * dc) >> 8;
      out = with_ch(out, n, a == 255 ? m : dc + (((m - dc) * a) >> 8));
    }
    d = out;
  });
}

template <class S>
int32_t add(const S& src, const Point& size, const Rect& window, RenderingBufferInterface& buffer,
            const Rect& source) {
  return for_rect(size, window, buffer, source, [&](uint32_t& d, size_t s) {
    const uint32_t c = src.color(s);
    const int a = src.alpha(s);
    if (a == 0) return;
    uint32_t out = d;
    for (int n = 0; n < 3; ++n) {
      const int dc = ch(d, n);
      const int m = std::min(dc + ch(c, n), 255);
      out = with_ch(out, n, a == 255 ? m : dc + (((m - dc) * a) >> 8));
    }
    d = out;
  });
}

// One buffer pixel from up to four data pixels: each pixel weighs its alpha
// times its share w (the shares sum to at most 256; a share of 0 leaves the
// pixel unread, so a neighbour off the source gets 0).
template <class S>
PENGUI_BLIT_INLINE uint32_t blend4(const S& src, uint32_t old, const size_t idx[4], const int w[4]) {
  const int o0 = ch(old, 0), o1 = ch(old, 1), o2 = ch(old, 2);
  int s0 = 0, s1 = 0, s2 = 0;
  for (int n = 0; n < 4; ++n) {
    if (w[n] == 0) continue;
    const int wt = src.alpha(idx[n]) * w[n];
    if (wt == 0) continue;
    const uint32_t c = src.color(idx[n]);
    s0 += (ch(c, 0) - o0) * wt;
    s1 += (ch(c, 1) - o1) * wt;
    s2 += (ch(c, 2) - o2) * wt;
  }
  if ((s0 | s1 | s2) == 0) return old;
  return (old & 0xFF000000u) | uint32_t((o0 + (s0 >> 16)) & 255) | (uint32_t((o1 + (s1 >> 16)) & 255) << 8) |
         (uint32_t((o2 + (s2 >> 16)) & 255) << 16);
}

// The same for a sample whose four neighbours all lie on the source: p00 at
// index i, p10 beside it, p01 and p11 one data row (dw) below. No branch: a
// transparent neighbour adds nothing. The sum over (c - d) x weight is taken
// as sum(c x weight) - d x sum(weight), channels 0 and 2 side by side in one
// 64-bit product (each sum stays below 2^24 in size; the low one is taken out
// with its sign before the high one is read).
template <class S>
PENGUI_BLIT_INLINE uint32_t blend4_inner(const S& src, uint32_t old, size_t i, size_t dw, const int w[4]) {
  uint64_t p02 = 0;
  uint32_t p1 = 0, total = 0;
  auto add = [&](size_t at, int share) {
    const uint32_t wt = uint32_t(src.alpha(at) * share);
    const uint32_t c = src.color(at);
    p02 += (uint64_t(c & 0xFFu) | (uint64_t(c & 0xFF0000u) << 16)) * wt;
    p1 += ((c >> 8) & 0xFFu) * wt;
    total += wt;
  };
  add(i, w[0]);
  add(i + 1, w[1]);
  add(i + dw, w[2]);
  add(i + dw + 1, w[3]);
  const int o0 = ch(old, 0), o1 = ch(old, 1), o2 = ch(old, 2);
  const int s0 = int(uint32_t(p02)) - o0 * int(total), s1 = int(p1) - o1 * int(total);
  const int32_t low = int32_t(uint32_t(p02));
  const int s2 = int(uint32_t((p02 - uint64_t(int64_t(low))) >> 32)) - o2 * int(total);
  return (old & 0xFF000000u) | uint32_t((o0 + (s0 >> 16)) & 255) | (uint32_t((o1 + (s1 >> 16)) & 255) << 8) |
         (uint32_t((o2 + (s2 >> 16)) & 255) << 16);
}

inline int opacity_floor_256(float opacity) {
  const float k = opacity * 256.0f;
  if (!(k > 0.0f)) return 0;
  return k >= 256.0f ? 256 : int(std::floor(k));
}

// Sub-pixel copy: (x, y) is the buffer's origin in data coordinates.
template <class S>
int32_t copy_sub_pixel(const S& src, const Point& size, float x, float y, const Point& wsize,
                       RenderingBufferInterface& buffer, const Rect& source, float opacity) {
  uint32_t* pix_ptr = buffer.use_pixels();
  const int64_t bw = buffer.get_size().get_x(), bh = buffer.get_size().get_y();
  if (!pix_ptr || !std::isfinite(x) || !std::isfinite(y)) return 0;
  const Rect s = clip_source(source, size);
  const int64_t sw = int64_t(s.get_x2()) - s.get_x1(), sh = int64_t(s.get_y2()) - s.get_y1();
  if (sw < 1 || sh < 1) return 0;
  const int k = opacity_floor_256(opacity);

  const float left = std::max(x, float(s.get_x1())), right = std::min(float(s.get_x2()), x + float(wsize.get_x()));
  const float top = std::max(y, float(s.get_y1())), bottom = std::min(float(s.get_y2()), y + float(wsize.get_y()));
  const float skip_x = left - x, skip_y = top - y;
  const double fskip_x = std::floor(skip_x), fskip_y = std::floor(skip_y);
  const int64_t bx = int64_t(std::clamp(fskip_x, -1.0, 4e9));
  const int64_t by = int64_t(std::clamp(fskip_y, -1.0, 4e9));
  int64_t nx = int64_t(std::clamp(std::ceil(double(right) - left + skip_x - fskip_x), -1.0, 4e9));
  int64_t ny = int64_t(std::clamp(std::ceil(double(bottom) - top + skip_y - fskip_y), -1.0, 4e9));
  nx = std::min(nx, bw - bx);
  ny = std::min(ny, bh - by);
  if (nx < 1 || ny < 1 || bx < 0 || by < 0) return 0;

  const float sx = float(fskip_x) + x, sy = float(fskip_y) + y;
  const double fsx = std::floor(sx), fsy = std::floor(sy);
  const float fx = float(sx - fsx), fy = float(sy - fsy);
  const int w11 = int(std::floor(k * fx * fy));
  const int kfx = int(std::floor(k * fx)), kfy = int(std::floor(k * fy));
  const int w[4] = {k - kfx - kfy + w11, kfx - w11, kfy - w11, w11};
  // Data position of p00 for buffer pixel (bx, by), relative to the source.
  const int64_t rx0 = int64_t(fsx) - s.get_x1(), ry0 = int64_t(fsy) - s.get_y1();
  const int64_t dw = size.get_x();
  // The columns whose two neighbours both lie on the source: the shares
  // stay the same along a row there.
  const int64_t inner0 = std::clamp<int64_t>(-rx0, 0, nx), inner1 = std::clamp<int64_t>(sw - 1 - rx0, inner0, nx);
  for (int64_t j = 0; j < ny; ++j) {
    const int64_t ry = ry0 + j;
    uint32_t* d_ptr = pix_ptr + (by + j) * bw + bx;
    // Each neighbour counts only when it lies on a source pixel.
    const bool in_y0 = ry >= 0 && ry < sh, in_y1 = ry + 1 >= 0 && ry + 1 < sh;
    const int64_t py = s.get_y1() + ry;
    auto pixel = [&](int64_t i, const int wr[4]) {
      const int64_t px = s.get_x1() + rx0 + i;
      const size_t idx[4] = {size_t(py * dw + px), size_t(py * dw + px + 1), size_t((py + 1) * dw + px),
                             size_t((py + 1) * dw + px + 1)};
      d_ptr[i] = blend4(src, d_ptr[i], idx, wr);
    };
    auto edge = [&](int64_t i) {
      const int64_t rx = rx0 + i;
      const bool in_x0 = rx >= 0 && rx < sw, in_x1 = rx + 1 >= 0 && rx + 1 < sw;
      const int we[4] = {in_x0 && in_y0 ? w[0] : 0, in_x1 && in_y0 ? w[1] : 0, in_x0 && in_y1 ? w[2] : 0,
                         in_x1 && in_y1 ? w[3] : 0};
      pixel(i, we);
    };
    for (int64_t i = 0; i < inner0; ++i) edge(i);
    if (in_y0 && in_y1) {
      const size_t row = size_t(py * dw + s.get_x1() + rx0);
      for (int64_t i = inner0; i < inner1; ++i) d_ptr[i] = blend4_inner(src, d_ptr[i], row + size_t(i), size_t(dw), w);
    } else {
      const int wr[4] = {in_y0 ? w[0] : 0, in_y0 ? w[1] : 0, in_y1 ? w[2] : 0, in_y1 ? w[3] : 0};
      for (int64_t i = inner0; i < inner1; ++i) pixel(i, wr);
    }
    for (int64_t i = inner1; i < nx; ++i) edge(i);
  }
  return 0;
}

// One sample of the rotated copy from its floors (ix, iy) and its fractions
// in 1/256 (qx, qy), onto d.
template <class S>
struct RotatedSample {
  const S& src;
  int64_t x1, x2, y1, y2, dw;
  int k;
  PENGUI_BLIT_INLINE void operator()(uint32_t& d, int64_t ix, int64_t iy, int qx, int qy) const {
    const int w11 = (qx * qy * k) >> 16;
    const int wx = (qx * k) >> 8, wy = (qy * k) >> 8;
    if (x1 <= ix && ix < x2 - 1 && y1 <= iy && iy < y2 - 1) {
      const int wi[4] = {k - wx - wy + w11, wx - w11, wy - w11, w11};
      d = blend4_inner(src, d, size_t(iy * dw + ix), size_t(dw), wi);
      return;
    }
    const bool in_x0 = x1 <= ix && ix < x2, in_x1 = x1 - 1 <= ix && ix < x2 - 1;
    const bool in_y0 = y1 <= iy && iy < y2, in_y1 = y1 - 1 <= iy && iy < y2 - 1;
    const int w[4] = {in_x0 && in_y0 ? k - wx - wy + w11 : 0, in_x1 && in_y0 ? wx - w11 : 0,
                      in_x0 && in_y1 ? wy - w11 : 0, in_x1 && in_y1 ? w11 : 0};
    const size_t idx[4] = {size_t(iy * dw + ix), size_t(iy * dw + ix + 1), size_t((iy + 1) * dw + ix),
                           size_t((iy + 1) * dw + ix + 1)};
    d = blend4(src, d, idx, w);
  }
};

// Rotated copy: buffer pixel (i, j) samples the data at
// (x + i·c − j·s, y + i·s + j·c).
template <class S>
int32_t copy_rotated(const S& src, const Point& size, float x, float y, float angle,
                     RenderingBufferInterface& buffer, const Rect& source, float opacity) {
  uint32_t* pix_ptr = buffer.use_pixels();
  const int64_t bw = buffer.get_size().get_x(), bh = buffer.get_size().get_y();
  if (!pix_ptr || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle)) return 0;
  const Rect s = clip_source(source, size);
  if (s.get_width() < 1 || s.get_height() < 1) return 0;
  const float c = std::cos(angle), sn = std::sin(angle);

  double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
  for (int corner = 0; corner < 4; ++corner) {
    const double cx = corner & 1 ? s.get_x2() : s.get_x1(), cy = corner & 2 ? s.get_y2() : s.get_y1();
    const double u = std::floor(c * (cx - x) + sn * (cy - y)), v = std::floor(c * (cy - y) - sn * (cx - x));
    umin = std::min(umin, u);
    umax = std::max(umax, u);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
  }
  const int64_t i0 = int64_t(std::clamp(umin - 1, 0.0, double(bw))), i1 = int64_t(std::clamp(umax + 2, 0.0, double(bw)));
  const int64_t j0 = int64_t(std::clamp(vmin - 1, 0.0, double(bh))), j1 = int64_t(std::clamp(vmax + 2, 0.0, double(bh)));
  int k = int(std::floor(double(opacity) * 256 + 0.5));
  if (!(opacity == opacity)) k = 0;
  k = std::clamp(k, 0, 256);

  const int64_t x1 = s.get_x1(), x2 = s.get_x2(), y1 = s.get_y1(), y2 = s.get_y2();
  // Far outside the data nothing counts; this also keeps the integers small.
  // floor(v) >= n exactly when v >= n, and floor(v) < n when v < n, for a
  // whole n: the bounds apply to the unfloored position.
  const float lo_x = float(x1 - 2), hi_x = float(x2 + 1), lo_y = float(y1 - 2), hi_y = float(y2 + 1);
  const int64_t dw = size.get_x();
  const RotatedSample<S> finish{src, x1, x2, y1, y2, dw, k};
#if PENGUI_BLIT_SSE2
  // Four samples at a time while every position fits the 32-bit lanes; the
  // lane arithmetic is the scalar one, operation for operation.
  const bool lanes = x2 < (1 << 22) && y2 < (1 << 22) && i1 < (1 << 22) && j1 < (1 << 22);
  const __m128 vc = _mm_set1_ps(c), vsn = _mm_set1_ps(sn), vx = _mm_set1_ps(x), vy = _mm_set1_ps(y);
  const __m128 vlo_x = _mm_set1_ps(lo_x), vhi_x = _mm_set1_ps(hi_x), vlo_y = _mm_set1_ps(lo_y),
               vhi_y = _mm_set1_ps(hi_y), one = _mm_set1_ps(1.0f), scale = _mm_set1_ps(255.99f);
#endif
  for (int64_t j = j0; j < j1; ++j) {
    uint32_t* d_ptr = pix_ptr + j * bw;
    const float js = float(j) * sn, jc = float(j) * c;
    int64_t i = i0;
#if PENGUI_BLIT_SSE2
    if (lanes) {
      const __m128 vjs = _mm_set1_ps(js), vjc = _mm_set1_ps(jc);
      for (; i + 4 <= i1; i += 4) {
        const __m128 fi = _mm_cvtepi32_ps(_mm_setr_epi32(int(i), int(i + 1), int(i + 2), int(i + 3)));
        const __m128 sx = _mm_sub_ps(_mm_add_ps(vx, _mm_mul_ps(fi, vc)), vjs);
        const __m128 sy = _mm_add_ps(_mm_add_ps(vy, _mm_mul_ps(fi, vsn)), vjc);
        const __m128 in = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(sx, vlo_x), _mm_cmplt_ps(sx, vhi_x)),
                                     _mm_and_ps(_mm_cmpge_ps(sy, vlo_y), _mm_cmplt_ps(sy, vhi_y)));
        const int mask = _mm_movemask_ps(in);
        if (mask == 0) continue;
        __m128i ix = _mm_cvttps_epi32(sx), iy = _mm_cvttps_epi32(sy);
        __m128 fsx = _mm_cvtepi32_ps(ix), fsy = _mm_cvtepi32_ps(iy);
        const __m128 above_x = _mm_cmpgt_ps(fsx, sx), above_y = _mm_cmpgt_ps(fsy, sy);
        ix = _mm_add_epi32(ix, _mm_castps_si128(above_x));  // -1 where the truncation was above
        iy = _mm_add_epi32(iy, _mm_castps_si128(above_y));
        fsx = _mm_sub_ps(fsx, _mm_and_ps(above_x, one));
        fsy = _mm_sub_ps(fsy, _mm_and_ps(above_y, one));
        alignas(16) int32_t lx[4], ly[4], qx[4], qy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(lx), ix);
        _mm_store_si128(reinterpret_cast<__m128i*>(ly), iy);
        _mm_store_si128(reinterpret_cast<__m128i*>(qx), _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(sx, fsx), scale)));
        _mm_store_si128(reinterpret_cast<__m128i*>(qy), _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(sy, fsy), scale)));
        for (int n = 0; n < 4; ++n)
          if (mask & (1 << n)) finish(d_ptr[i + n], lx[n], ly[n], qx[n], qy[n]);
      }
    }
#endif
    for (; i < i1; ++i) {
      const float sx = x + float(i) * c - js;
      const float sy = y + float(i) * sn + jc;
      if (!(sx >= lo_x && sx < hi_x && sy >= lo_y && sy < hi_y)) continue;
      // The floors, through the integers (the positions are small here).
      int64_t ix = int64_t(sx), iy = int64_t(sy);
      float fsx = float(ix), fsy = float(iy);
      if (fsx > sx) fsx = float(--ix);
      if (fsy > sy) fsy = float(--iy);
      finish(d_ptr[i], ix, iy, int((sx - fsx) * 255.99f), int((sy - fsy) * 255.99f));
    }
  }
  return 0;
}

// out channel = t + (o - t) * a / 256 for the first n bytes of each pixel.
template <class S>
void mix(const S& self, const S& other, size_t nbr_pixels, uint8_t* out_ptr, float amount) {
  float af = std::floor(amount * 255.0f);
  if (!(af == af)) af = 0;
  const int a = int(std::clamp(af, 0.0f, 255.0f));
  for (size_t i = 0; i < nbr_pixels; ++i) {
    const uint32_t t = self.color(i), o = other.color(i);
    for (int n = 0; n < 3; ++n) out_ptr[4 * i + n] = uint8_t(ch(t, n) + (((ch(o, n) - ch(t, n)) * a) >> 8));
    if constexpr (S::kAlpha) {
      const int ta = self.alpha(i), oa = other.alpha(i);
      out_ptr[4 * i + 3] = uint8_t(ta + (((oa - ta) * a) >> 8));
    }
  }
}

template <class S>
void accumulate(const S& self, size_t nbr_pixels, uint32_t* sums_ptr) {
  for (size_t i = 0; i < nbr_pixels; ++i) {
    const uint32_t c = self.color(i);
    if constexpr (S::kAlpha) sums_ptr[4 * i] += uint32_t(self.alpha(i));
    sums_ptr[4 * i + 1] += uint32_t(ch(c, 2));
    sums_ptr[4 * i + 2] += uint32_t(ch(c, 1));
    sums_ptr[4 * i + 3] += uint32_t(ch(c, 0));
  }
}

template <class S>
void unpack(const S& self, size_t nbr_pixels, uint8_t* out_ptr) {
  for (size_t i = 0; i < nbr_pixels; ++i) {
    const uint32_t c = self.color(i);
    for (int n = 0; n < 3; ++n) out_ptr[4 * i + n] = uint8_t(ch(c, n));
    if constexpr (S::kAlpha) out_ptr[4 * i + 3] = uint8_t(self.alpha(i));
  }
}

}  // namespace pengui::blit
