/*
 * Resamples a bitmap to the size given to set_size in one of four modes: 0 nearest pixel, 1
 * bilinear in fixed point, 2 a separable Lanczos-2 filter, 3 repeated halving with a 5-tap kernel
 * and then bilinear. downsample builds a new bitmap at the target size, fills it only when both it
 * and the source have pixel data, and swaps it into out. Every filter works on blue, green, red
 * and alpha bytes alike, with no special handling of alpha. The mode and size persist between
 * calls.
 */
#include "nuv/ulix/Downsampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "nuv/ulix/Bitmap.h"

namespace nuv::ulix {

namespace {

// Source index of output index j: ⌊j × (n_in − 1) ÷ (n_out − 1)⌋, exact in
// integers so the last output lands on the last source pixel; a single
// output samples index 0.
unsigned source_index(unsigned j, unsigned n_in, unsigned n_out) {
  // The product is taken in 64 bits so it cannot overflow; e.g. 10 source pixels into 4 gives
  // sources 0, 3, 6 and 9.
  if (n_out < 2) return 0;
  return static_cast<unsigned>(static_cast<uint64_t>(j) * (n_in - 1) / (n_out - 1));
}

// The fixed-point step: the scale × 65535, truncated, so the last sample
// stays one pixel inside the source; 0 for a single output.
uint32_t fixed_step(unsigned n_in, unsigned n_out) {
  if (n_out < 2) return 0;
  const double scale = static_cast<double>(n_in - 1) / (n_out - 1);
  // E.g. 10 into 4: scale 3 and step 196605; the last position, 589815, has integer part 8 and
  // fraction byte 255, so it blends 255/256 of the way from pixel 8 to pixel 9.
  return static_cast<uint32_t>(scale * 65535);
}

constexpr double PI = 3.14159265358979323846;

// Channels 0..3 are blue, green, red and alpha, the order of the sum arrays and of v in bilinear.
int channel(const PixArgb& p, int c) { return c == 0 ? p.b : c == 1 ? p.g : c == 2 ? p.r : p.a; }

void set_channel(PixArgb& p, int c, int v) {
  const uint8_t b = static_cast<uint8_t>(v);
  if (c == 0) p.b = b;
  else if (c == 1) p.g = b;
  else if (c == 2) p.r = b;
  else p.a = b;
}

// sinc(0) is 1, which avoids 0/0.
double sinc(double x) { return x == 0 ? 1 : std::sin(x) / x; }

// Zero outside |x| < 2: the two-lobe window.
double lanczos2(double x) { return std::fabs(x) < 2 ? sinc(PI * x) * sinc(PI * x / 2) : 0; }

// One pass of the Lanczos filter along a line of n_in pixels into n_out,
// reading pixel i of the line through `at`.
template <typename At, typename Put>
void lanczos_line(unsigned n_in, unsigned n_out, At at, Put put) {
  // s is the output-to-input scale (below 1 when shrinking) and c is its inverse, the source step
  // per output; both are 0 when either side has a single pixel.
  const double s = n_out < 2 || n_in < 2 ? 0 : static_cast<double>(n_out - 1) / (n_in - 1);
  const double c = s > 0 ? 1 / s : 0;
  // r widens the tap range in source pixels as the shrink grows, and the kernel is evaluated at
  // k·s so it keeps two lobes in output units; e.g. 10 into 4 gives s 1/3, c 3, r 3 and taps from
  // -6 to 6.
  const long r = static_cast<long>(std::ceil(c));
  for (unsigned j = 0; j < n_out; ++j) {
    // e is the output's position in source pixels, f is the pixel it falls in and t is the
    // fraction past it.
    const double e = j * c;
    const long f = static_cast<long>(std::floor(e));
    const double t = e - f;
    double sum[4] = {0, 0, 0, 0};
    double weights = 0;
    for (long k = -2 * r; k <= 2 * r; ++k) {
      // Taps past either edge repeat the edge pixel.
      const long i = std::clamp(f + k, 0L, static_cast<long>(n_in) - 1);
      const double w = lanczos2(k * s - t);
      const PixArgb& p = at(static_cast<unsigned>(i));
      for (int ch = 0; ch < 4; ++ch) sum[ch] += w * channel(p, ch);
      weights += w;
    }
    PixArgb out;
    if (weights == 0) {
      // A single source or target sample: the nearest pixel.
      out = at(static_cast<unsigned>(std::clamp(f, 0L, static_cast<long>(n_in) - 1)));
    } else {
      for (int ch = 0; ch < 4; ++ch) {
        // The negative lobes can push the weighted mean outside 0..255, so it is clamped before
        // truncation.
        const double v = std::clamp(sum[ch] / weights, 0.0, 255.0);
        set_channel(out, ch, static_cast<int>(v));
      }
    }
    put(j, out);
  }
}

// Halves a line of n pixels into n / 2 with the 5-tap kernel (16, 9, 9, -1,
// -1) / 32.
template <typename At, typename Put>
void halve_line(unsigned n, At at, Put put) {
  // Indices past either end repeat the end pixel.
  auto clamped = [&](long i) -> const PixArgb& { return at(static_cast<unsigned>(std::clamp(i, 0L, long(n) - 1))); };
  // An odd last pixel gets no output of its own but still feeds its neighbour through the outer
  // taps.
  for (unsigned j = 0; j < n / 2; ++j) {
    const long c = 2 * static_cast<long>(j);
    PixArgb out;
    for (int ch = 0; ch < 4; ++ch) {
      // The weights total 16 + 9 + 9 - 1 - 1 = 32, so >> 5 divides by that total, and clamping to
      // 8160 = 255 × 32 keeps the result within a byte after the negative taps.
      const int v = 16 * channel(clamped(c), ch) + 9 * (channel(clamped(c - 1), ch) + channel(clamped(c + 1), ch)) -
                    channel(clamped(c - 3), ch) - channel(clamped(c + 3), ch);
      set_channel(out, ch, std::clamp(v, 0, 8160) >> 5);
    }
    put(j, out);
  }
}

}  // namespace

void Downsampler::set_size(unsigned width, unsigned height) {
  _width = width;
  _height = height;
}

void Downsampler::set_mode(int mode) {
  // Other values leave the mode as it was.
  if (mode >= 0 && mode <= 3) _mode = mode;
}

void Downsampler::downsample(Bitmap& out, const Bitmap& in) const {
  Bitmap result;
  // out always receives a bitmap of the target size, even when nothing is drawn into it.
  result.resize(static_cast<int>(_width), static_cast<int>(_height));
  if (result.get_data() && in.get_data()) {
    if (_mode == 1) bilinear(result, in);
    else if (_mode == 2) lanczos(result, in);
    else if (_mode == 3) halving(result, in);
    else nearest(result, in);
  }
  // The swap comes after all reading from in, so out may be the same bitmap as in.
  out.swap(result);
}

void Downsampler::nearest(Bitmap& out, const Bitmap& in) const {
  const unsigned w_in = static_cast<unsigned>(in.get_width());
  const unsigned h_in = static_cast<unsigned>(in.get_height());
  for (unsigned i = 0; i < _height; ++i) {
    const int y = static_cast<int>(source_index(i, h_in, _height));
    PixArgb* dst = out.get_pixel_ptr(0, static_cast<int>(i));
    for (unsigned j = 0; j < _width; ++j) dst[j] = *in.get_pixel_ptr(static_cast<int>(source_index(j, w_in, _width)), y);
  }
}

void Downsampler::bilinear(Bitmap& out, const Bitmap& in) const {
  const unsigned w_in = static_cast<unsigned>(in.get_width());
  const unsigned h_in = static_cast<unsigned>(in.get_height());
  const uint32_t step_x = fixed_step(w_in, _width);
  const uint32_t step_y = fixed_step(h_in, _height);
  uint64_t pos_y = 0;
  for (unsigned i = 0; i < _height; ++i, pos_y += step_y) {
    // The integer part of the 16.16 position is the source row; y1 is the next row, or the same
    // one at the bottom edge.
    const unsigned y0 = static_cast<unsigned>(pos_y >> 16);
    const unsigned y1 = y0 + 1 < h_in ? y0 + 1 : h_in - 1;
    // Bits 8..15 give the fraction in 256ths.
    const int fy = static_cast<int>((pos_y >> 8) & 255);
    PixArgb* dst = out.get_pixel_ptr(0, static_cast<int>(i));
    uint64_t pos_x = 0;
    for (unsigned j = 0; j < _width; ++j, pos_x += step_x) {
      const unsigned x0 = static_cast<unsigned>(pos_x >> 16);
      const unsigned x1 = x0 + 1 < w_in ? x0 + 1 : w_in - 1;
      const int fx = static_cast<int>((pos_x >> 8) & 255);
      const PixArgb& p00 = *in.get_pixel_ptr(static_cast<int>(x0), static_cast<int>(y0));
      const PixArgb& p10 = *in.get_pixel_ptr(static_cast<int>(x1), static_cast<int>(y0));
      const PixArgb& p01 = *in.get_pixel_ptr(static_cast<int>(x0), static_cast<int>(y1));
      const PixArgb& p11 = *in.get_pixel_ptr(static_cast<int>(x1), static_cast<int>(y1));
      uint8_t v[4];
      for (int c = 0; c < 4; ++c) {
        // The horizontal blend comes out scaled by 256 and the vertical blend scales it by 256
        // again, hence >> 16; e.g. p00 0, p10 255, fx 128, fy 0 gives top 32640 and 32640·256 >>
        // 16 = 127.
        const int top = (channel(p10, c) - channel(p00, c)) * fx + channel(p00, c) * 256;
        const int bottom = (channel(p11, c) - channel(p01, c)) * fx + channel(p01, c) * 256;
        v[c] = static_cast<uint8_t>(((bottom - top) * fy + top * 256) >> 16);
      }
      dst[j].b = v[0];
      dst[j].g = v[1];
      dst[j].r = v[2];
      dst[j].a = v[3];
    }
  }
}


// Separable: each row is first filtered to the target width into a bitmap of the source height,
// then each column of that bitmap is filtered to the target height.
void Downsampler::lanczos(Bitmap& out, const Bitmap& in) const {
  const unsigned w_in = static_cast<unsigned>(in.get_width());
  const unsigned h_in = static_cast<unsigned>(in.get_height());
  Bitmap wide;
  wide.resize(static_cast<int>(_width), static_cast<int>(h_in));
  for (unsigned y = 0; y < h_in; ++y) {
    const PixArgb* src = in.get_pixel_ptr(0, static_cast<int>(y));
    PixArgb* dst = wide.get_pixel_ptr(0, static_cast<int>(y));
    lanczos_line(w_in, _width, [&](unsigned i) -> const PixArgb& { return src[i]; },
                 [&](unsigned j, const PixArgb& p) { dst[j] = p; });
  }
  for (unsigned x = 0; x < _width; ++x) {
    lanczos_line(
        h_in, _height,
        [&](unsigned i) -> const PixArgb& { return *wide.get_pixel_ptr(static_cast<int>(x), static_cast<int>(i)); },
        [&](unsigned j, const PixArgb& p) { *out.get_pixel_ptr(static_cast<int>(x), static_cast<int>(j)) = p; });
  }
}

void Downsampler::halving(Bitmap& out, const Bitmap& in) const {
  Bitmap work;
  const Bitmap* current = &in;
  // Halves the width while it is at least twice the target, then the height in the same way; the
  // outer loop ends after a round that halves nothing, and bilinear does the remaining shrink of
  // less than half.
  for (bool halved = true; halved;) {
    halved = false;
    // E.g. width 100 with target 20: 100 → 50 → 25, then 25 < 40 stops.
    while (static_cast<unsigned>(current->get_width()) >= 2 * _width) {
      const unsigned w = static_cast<unsigned>(current->get_width());
      const unsigned h = static_cast<unsigned>(current->get_height());
      Bitmap next;
      // An odd width loses its last column in the output: 5 becomes 2.
      next.resize(static_cast<int>(w / 2), static_cast<int>(h));
      for (unsigned y = 0; y < h; ++y) {
        const PixArgb* src = current->get_pixel_ptr(0, static_cast<int>(y));
        PixArgb* dst = next.get_pixel_ptr(0, static_cast<int>(y));
        halve_line(w, [&](unsigned i) -> const PixArgb& { return src[i]; },
                   [&](unsigned j, const PixArgb& p) { dst[j] = p; });
      }
      // The swap waits until the whole pass is done, so current stays readable while next is
      // filled; the old work content goes out with next.
      work.swap(next);
      current = &work;
      halved = true;
    }
    while (static_cast<unsigned>(current->get_height()) >= 2 * _height) {
      const unsigned w = static_cast<unsigned>(current->get_width());
      const unsigned h = static_cast<unsigned>(current->get_height());
      Bitmap next;
      next.resize(static_cast<int>(w), static_cast<int>(h / 2));
      for (unsigned x = 0; x < w; ++x) {
        halve_line(
            h, [&](unsigned i) -> const PixArgb& { return *current->get_pixel_ptr(static_cast<int>(x), static_cast<int>(i)); },
            [&](unsigned j, const PixArgb& p) { *next.get_pixel_ptr(static_cast<int>(x), static_cast<int>(j)) = p; });
      }
      work.swap(next);
      current = &work;
      halved = true;
    }
  }
  // If halving leaves no pixel data, out keeps the unfilled bitmap that downsample sized.
  if (current->get_data()) bilinear(out, *current);
}

}  // namespace nuv::ulix
