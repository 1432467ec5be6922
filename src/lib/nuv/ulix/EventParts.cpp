#include "nuv/ulix/EventParts.h"

namespace nuv::ulix {

void Custom::clear() {
  _id = 0;
  if (!_payload.empty()) {
    if (_destroy_fnc) _destroy_fnc(_payload.data());
    _payload.clear();
    _destroy_fnc = nullptr;
  }
}

}  // namespace nuv::ulix
