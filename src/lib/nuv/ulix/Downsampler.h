// Resamples a Bitmap to a smaller target size for scaled images: mode 0
// picks the nearest source pixel at or before each sample position (the
// mode in use), mode 1 interpolates bilinearly in 8-bit fixed point, mode 2
// filters with a separable Lanczos kernel, mode 3 halves repeatedly and
// finishes bilinearly.
// A target side of 1 samples the first column or row; a side of 0 gives an
// empty bitmap.
//
//   ulix::Downsampler ds;
//   ds.set_size(50, 50);
//   ds.downsample(small, big);
#pragma once

namespace nuv::ulix {

class Bitmap;

class Downsampler {
 public:
  Downsampler() = default;
  virtual ~Downsampler() = default;

  void set_size(unsigned width, unsigned height);
  // 0 nearest, 1 bilinear, 2 Lanczos, 3 halving; other values are refused
  // and keep the mode.
  void set_mode(int mode);
  int get_mode() const { return _mode; }

  void downsample(Bitmap& out, const Bitmap& in) const;

 private:
  void nearest(Bitmap& out, const Bitmap& in) const;
  void bilinear(Bitmap& out, const Bitmap& in) const;
  void lanczos(Bitmap& out, const Bitmap& in) const;
  void halving(Bitmap& out, const Bitmap& in) const;

  int _mode = 0;
  unsigned _width = 0;
  unsigned _height = 0;
};

}  // namespace nuv::ulix
