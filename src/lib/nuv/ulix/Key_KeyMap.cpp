/*
 * Inverts the key table once, in the constructor, so find_code can look up a virtual key; a later
 * code with the same virtual key would overwrite an earlier one.
 */
#include "nuv/ulix/Key_KeyMap.h"

#include "nuv/ulix/Key.h"

namespace nuv::ulix {

Key_KeyMap::Key_KeyMap() {
  for (int code = 0; code < Key::NBR_CODES; ++code) _map[static_cast<uint16_t>(Key::get_virtual_key(code))] = code;
}

int Key_KeyMap::find_code(uint16_t vk) const {
  const auto it = _map.find(vk);
  return it == _map.end() ? -1 : it->second;
}

}  // namespace nuv::ulix
