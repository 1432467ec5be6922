/*
 * Converts each raw window-space coordinate to the local space of the frame being visited only
 * when it is read, through the inverse of the event's transform, and caches the result until
 * set_raw or invalidate marks it dirty.
 */
#include "nuv/ulix/Mouse.h"

#include "nuv/ulix/Event.h"

namespace nuv::ulix {

const wexa::Point& EventCoord::get() {
  if (_dirty) {
    const wexa::AffineTransform& t = _mouse.use_event().get_transform();
    if (_is_point) {
      _local = _raw;
      t.apply_inverse(_local, false);
    } else {
      wexa::Size v(_raw.x, _raw.y);
      t.apply_inverse_vector(v, false);
      _local = wexa::Point(v.w, v.h);
    }
    _dirty = false;
  }
  return _local;
}

EventCoord& Mouse::use_coord(int index) {
  switch (index) {
    case 1: return _previous_location;
    case 2: return _press_location;
    case 3: return _move_delta;
    case 4: return _wheel_delta;
    // Any index outside 1 to 4 gives the location.
    default: return _location;
  }
}

void Mouse::invalidate() {
  _location.invalidate();
  _previous_location.invalidate();
  _press_location.invalidate();
  _move_delta.invalidate();
  _wheel_delta.invalidate();
}

}  // namespace nuv::ulix
