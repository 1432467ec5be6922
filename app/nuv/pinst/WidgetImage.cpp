/*
 * A bitmap primitive that is added to the workspace layer hidden. `show` makes it visible, and
 * `set_image` swaps its picture through a stage-then-commit pair.
 */
#include "WidgetImage.h"

#include "SkinPicture.h"
#include "WorkspaceLayer.h"
#include "nuv/dravo/Bitmap.h"
#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/ulix/Bitmap.h"

namespace nuv::pinst {

WidgetImage::WidgetImage() = default;

WidgetImage::~WidgetImage() = default;

void WidgetImage::build() {
  _prim_aptr.reset(new dravo::Bitmap);
  _prim_aptr->_visible = false;
  if (dravo::PrimitiveContainer* layer = find_workspace_layer(use_engine())) layer->push_back(*_prim_aptr);
}

void WidgetImage::show() {
  if (_prim_aptr) _prim_aptr->_visible = true;
}

void WidgetImage::set_image(const std::string& path) {
  if (!_prim_aptr) return;
  ulix::Bitmap picture;
  // The ".png" suffix is added here; a picture that fails to load returns before staging, so the
  // current bitmap stays.
  if (!load_skin_picture(path + ".png", picture)) return;
  _prim_aptr->_bitmap.stage(picture);
  _prim_aptr->_bitmap.commit();
}

void WidgetImage::set_position(int x, int y) {
  if (_prim_aptr) _prim_aptr->_position = wexa::Point(float(x), float(y));
}

}  // namespace nuv::pinst
