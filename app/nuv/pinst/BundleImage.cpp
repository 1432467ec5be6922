/*
 * Loads a skin picture into a bitmap primitive and keeps the picture's pixel size, so that the
 * scroll view can clamp against it. The offset the view sets is stored as the primitive's
 * position.
 */
#include "BundleImage.h"

#include "SkinPicture.h"
#include "nuv/ulix/Bitmap.h"

namespace nuv::pinst {

BundleImage::BundleImage(Engine& engine) : BundleScrollable("BundleImage"), _engine(engine) {
  _bitmap_aptr.reset(new dravo::Bitmap);
  set_primitive(*_bitmap_aptr);
}

BundleImage::~BundleImage() = default;

void BundleImage::set_image(const std::string& path) {
  ulix::Bitmap picture;
  if (!load_skin_picture(path + ".png", picture)) return;
  // The size comes from the loaded picture, so get_size and the drawn bitmap change together. For
  // example, a 395 by 600 picture gives Size(395, 600).
  _size = wexa::Size(static_cast<float>(picture.get_width()), static_cast<float>(picture.get_height()));
  _bitmap_aptr->_bitmap.stage(picture);
  _bitmap_aptr->_bitmap.commit();
}

void BundleImage::set_offset(const wexa::Point& offset) {
  static_cast<dravo::Primitive&>(*_bitmap_aptr)._position = offset;
}

wexa::Point BundleImage::get_offset() const { return static_cast<dravo::Primitive&>(*_bitmap_aptr)._position.get(); }

}  // namespace nuv::pinst
