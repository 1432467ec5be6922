// A skin picture as the installer reads and decodes it, for tests that
// compare what the window shows with the picture.
//
//   const pinst_test::SkinPicture picture = pinst_test::load_skin_picture("rsrc://nuv.accept.over.png");
#pragma once

#include <string>
#include <vector>

#include "Engine.h"
#include "nuv/ulix/Bitmap.h"
#include "nuv/ulix/ImageLoader.h"

namespace pinst_test {

// Its size and its pixels row by row; no width when the url reads nothing.
struct SkinPicture {
  int width = 0, height = 0;
  std::vector<nuv::ulix::PixArgb> pixels;
};

// The picture at a url as a script names it (rsrc://, file://).
inline SkinPicture load_skin_picture(const std::string& url) {
  SkinPicture picture;
  std::vector<char> bytes;
  if (nuv::pinst::Engine::load_url(bytes, url) != 0) return picture;
  nuv::ulix::Bitmap bitmap;
  nuv::ulix::ImageLoader::use_instance().load_from_memory(bitmap, bytes.data(), int(bytes.size()), true);
  picture.width = bitmap.get_width();
  picture.height = bitmap.get_height();
  for (int i = 0; i < picture.width * picture.height; ++i) picture.pixels.push_back(*bitmap.get_pixel_ptr(i));
  return picture;
}

}  // namespace pinst_test
