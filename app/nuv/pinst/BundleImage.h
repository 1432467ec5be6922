// A picture to scroll: a bitmap primitive loaded from a script path, placed
// by the scroll view at its offset. No input frame. GUI thread only.
//
//   BundleImage picture(engine);
//   picture.set_image("rsrc://nuv.license");       // loads "...license.png"
//   scroll.set_content(picture);
#pragma once

#include <string>

#include "BundleScrollable.h"
#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/Bitmap.h"

namespace nuv::pinst {

class Engine;

class BundleImage : public BundleScrollable {
 public:
  explicit BundleImage(Engine& engine);
  ~BundleImage() override;

  // A missing picture keeps the old one; bytes that are not a picture leave
  // it empty, of size zero. The scroll view learns the new size at its
  // next update.
  void set_image(const std::string& path);

  void set_offset(const wexa::Point& offset) override;
  wexa::Point get_offset() const override;
  wexa::Size get_size() const override { return _size; }

 private:
  Engine& _engine;
  dravo::AutoPrimPtr<dravo::Bitmap> _bitmap_aptr;
  wexa::Size _size;
};

}  // namespace nuv::pinst
