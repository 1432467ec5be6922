/*
 * Creates and drops a Custom part's shared payload; clear also resets the id to 0.
 */
#include "nuv/ulix/EventParts.h"

namespace nuv::ulix {

void* Custom::set_payload(size_t size, DestroyFnc fnc) {
  _payload = std::make_shared<Payload>(size, fnc);
  return _payload->bytes.data();
}

void Custom::clear() {
  _id = 0;
  _payload.reset();
}

}  // namespace nuv::ulix
