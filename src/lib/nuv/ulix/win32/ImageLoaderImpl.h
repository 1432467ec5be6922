// The Windows back end of the image loader: finds RCDATA resources of the
// program's module (names compared without regard to case) and files, and
// hands their bytes to the PNG decoder. Decoding errors become false here,
// so a truncated skin image never throws into a GUI handler.
#pragma once

#include <string>

#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class Bitmap;

class ImageLoaderImpl : public util::SingletonBase<ImageLoaderImpl> {
 public:
  ~ImageLoaderImpl() override = default;

  bool load_resource(Bitmap& out, const std::string& name, bool premultiply);
  bool load_file(Bitmap& out, const std::string& path, bool premultiply);
  bool load_memory(Bitmap& out, const void* data, int length, bool premultiply);

 private:
  friend class util::SingletonBase<ImageLoaderImpl>;
  ImageLoaderImpl() = default;
};

}  // namespace nuv::ulix
