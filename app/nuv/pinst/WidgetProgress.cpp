/*
 * Owns one PrimProgress, put hidden into the current window's workspace layer; each setter writes
 * straight into its fields, and every call before build does nothing. show both reveals it and
 * starts the glow, which lasts until stop_glowing or the destructor.
 */
#include "WidgetProgress.h"

#include "PrimProgress.h"
#include "SkinPicture.h"
#include "WorkspaceLayer.h"
#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/ulix/Bitmap.h"

namespace nuv::pinst {

WidgetProgress::WidgetProgress() = default;

WidgetProgress::~WidgetProgress() {
  if (!_prim_aptr) return;
  // A glowing bar loops for ever: its key frames end before it goes.
  try {
    // Caught so that no exception leaves the destructor.
    _prim_aptr->post_clear_key_frames();
  } catch (...) {
  }
}

void WidgetProgress::build() {
  _prim_aptr.reset(new PrimProgress);
  _prim_aptr->_visible = false;
  if (dravo::PrimitiveContainer* layer = find_workspace_layer(use_engine())) layer->push_back(*_prim_aptr);
}

void WidgetProgress::show() {
  if (!_prim_aptr) return;
  _prim_aptr->_visible = true;
  _prim_aptr->start_glowing();
}

void WidgetProgress::set_skin(const std::string& sprung_path, int sprung_x, int sprung_y, int sprung_width,
                              int sprung_height) {
  if (!_prim_aptr) return;
  ulix::Bitmap skin;
  if (load_skin_picture(sprung_path + ".png", skin)) {
    _prim_aptr->_skin.stage(skin);
    _prim_aptr->_skin.commit();
  }
  // The rectangle is x, y, width, height in the skin's own pixels: 2, 5, 45, 5 gives the cell from
  // (2,5) to (47,10).
  _prim_aptr->_sprung_rect =
      wexa::Rect(float(sprung_x), float(sprung_y), float(sprung_width), float(sprung_height));
}

void WidgetProgress::set_bounds(int x, int y, int width, int height) {
  if (!_prim_aptr) return;
  _prim_aptr->_position = wexa::Point(float(x), float(y));
  _prim_aptr->_size = wexa::Size(float(width), float(height));
}

void WidgetProgress::set_value(float fraction) {
  if (_prim_aptr) _prim_aptr->_value = fraction;
}

void WidgetProgress::stop_glowing() {
  if (_prim_aptr) _prim_aptr->stop_glowing();
}

}  // namespace nuv::pinst
