#include "nuv/ulix/Downsampler.h"

#include <cstdint>

#include "nuv/ulix/Bitmap.h"

namespace nuv::ulix {

namespace {

// Source index of output index j: ⌊j × (n_in − 1) ÷ (n_out − 1)⌋, exact in
// integers so the last output lands on the last source pixel; a single
// output samples index 0.
unsigned source_index(unsigned j, unsigned n_in, unsigned n_out) {
  if (n_out < 2) return 0;
  return static_cast<unsigned>(static_cast<uint64_t>(j) * (n_in - 1) / (n_out - 1));
}

// The fixed-point step: the scale × 65535, truncated, so the last sample
// stays one pixel inside the source; 0 for a single output.
uint32_t fixed_step(unsigned n_in, unsigned n_out) {
  if (n_out < 2) return 0;
  const double scale = static_cast<double>(n_in - 1) / (n_out - 1);
  return static_cast<uint32_t>(scale * 65535);
}

}  // namespace

void Downsampler::set_size(unsigned width, unsigned height) {
  _width = width;
  _height = height;
}

void Downsampler::set_mode(int mode) {
  if (mode == 0 || mode == 1) _mode = mode;
}

void Downsampler::downsample(Bitmap& out, const Bitmap& in) const {
  Bitmap result;
  result.resize(static_cast<int>(_width), static_cast<int>(_height));
  if (result.get_data() && in.get_data()) {
    if (_mode == 1) bilinear(result, in);
    else nearest(result, in);
  }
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
  auto channel = [](const PixArgb& p, int c) -> int {
    return c == 0 ? p.b : c == 1 ? p.g : c == 2 ? p.r : p.a;
  };
  uint64_t pos_y = 0;
  for (unsigned i = 0; i < _height; ++i, pos_y += step_y) {
    const unsigned y0 = static_cast<unsigned>(pos_y >> 16);
    const unsigned y1 = y0 + 1 < h_in ? y0 + 1 : h_in - 1;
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

}  // namespace nuv::ulix
