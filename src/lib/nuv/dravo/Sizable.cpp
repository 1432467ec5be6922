/*
 * Default bounds: the current size from the origin, normalized, with no margin.
 */
#include "nuv/dravo/Sizable.h"

namespace nuv::dravo {

void Sizable::size_changed() {
  set_bounds(wexa::Rect(wexa::Point(0, 0), _size.get_current()).get_normalized(), wexa::Rect());
}

}  // namespace nuv::dravo
