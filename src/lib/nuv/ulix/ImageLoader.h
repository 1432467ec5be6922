// Fills a Bitmap from a PNG image found by name (first among the program's
// resources, then as a file, then in registered folders) or held in memory,
// premultiplying alpha on request. Failures answer false and leave the
// bitmap as it was: a corrupt or oversized image never throws from here.
// Called on the GUI thread.
//
//   ulix::Bitmap bmp;
//   ulix::ImageLoader::use_instance().load(bmp, "nuv.next.on.png", true);
#pragma once

#include <string>
#include <vector>

#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class Bitmap;

class ImageLoader : public util::SingletonBase<ImageLoader> {
 public:
  ~ImageLoader() override = default;

  // The first success of: the resource of that name, the file of that
  // name, each search folder followed by the name (no separator added).
  bool load(Bitmap& out, const std::string& name, bool premultiply);
  bool load_from_memory(Bitmap& out, const void* data, int length, bool premultiply);
  void add_search_folder(const std::string& folder);

 private:
  friend class util::SingletonBase<ImageLoader>;
  ImageLoader() = default;

  std::vector<std::string> _search_folders;
};

}  // namespace nuv::ulix
