/*
 * Feeds the drawn thumb (PrimScrollBar) and the drag frame (FrameScrollBar) the same position,
 * view size and content size. It also turns a position asked for along the bar back into a scroll
 * of the target view. The thumb sits in a layer of its own, which set_bounds places, while the
 * frame is the bundle's input frame.
 */
#include "BundleScrollBar.h"

#include "BundleScroll.h"
#include "SkinPicture.h"
#include "nuv/ulix/Bitmap.h"

namespace nuv::pinst {

BundleScrollBar::BundleScrollBar(BundleScroll& target, Engine& engine)
    : Bundle("BundleScrollBar"), _scroll(target), _engine(engine) {
  _frame_aptr.reset(new FrameScrollBar(*this));
  _layer_aptr.reset(new dravo::Layer);
  _prim_aptr.reset(new PrimScrollBar);
  _layer_aptr->push_back(*_prim_aptr);
  set_frame(*_frame_aptr);
  set_primitive(*_layer_aptr);
}

BundleScrollBar::~BundleScrollBar() {
  // Parts are released in the reverse order of building: the thumb first, then the layer that
  // holds it, then the frame.
  _prim_aptr.reset();
  _layer_aptr.reset();
  _frame_aptr.reset();
}

void BundleScrollBar::set_content_size(float size) {
  _prim_aptr->_content_size = size;
  _frame_aptr->set_content_size(size);
}

void BundleScrollBar::set_position(float position) {
  _prim_aptr->_position = position;
  _frame_aptr->set_position(position);
}

void BundleScrollBar::set_view_size(float size) {
  _prim_aptr->_view_size = size;
  _frame_aptr->set_view_size(size);
}

void BundleScrollBar::scroll_to(float value) {
  // Starts from the view's current scroll, so only the component on the bar's axis is replaced.
  wexa::Point p = _scroll.get_scroll();
  if (is_horizontal()) {
    p.x = value;
  } else {
    p.y = value;
  }
  _scroll.set_scroll(p);
}

void BundleScrollBar::set_skin(const std::string& path, int x, int y, int w, int h) {
  ulix::Bitmap skin;
  if (load_skin_picture(path + ".png", skin)) {
    _prim_aptr->_skin.stage(skin);
    _prim_aptr->_skin.commit();
  }
  // The centre cell is stored even when the picture did not load, so it then applies to the skin
  // already held.
  _prim_aptr->_sprung_rect = wexa::Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                                        static_cast<float>(h));
}

void BundleScrollBar::set_bounds(const wexa::Rect& bounds) {
  _frame_aptr->set_origin(bounds.get_origin());
  _frame_aptr->set_size(bounds.get_size());
  static_cast<dravo::Primitive&>(*_layer_aptr)._position = bounds.get_origin();
  // The thumb takes the bar's whole size; the layer's position carries the origin.
  _prim_aptr->_size = bounds.get_size();
}

}  // namespace nuv::pinst
