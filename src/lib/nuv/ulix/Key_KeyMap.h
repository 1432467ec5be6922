// The process-wide map from Windows virtual key to key code, filled from
// the key table once, on first use.
#pragma once

#include <cstdint>
#include <map>

#include "nuv/util/SingletonBase.h"

namespace nuv::ulix {

class Key_KeyMap : public util::SingletonBase<Key_KeyMap> {
 public:
  ~Key_KeyMap() override = default;

  // The key code of a virtual key, -1 when it is not in the table.
  int find_code(uint16_t vk) const;

 private:
  friend class util::SingletonBase<Key_KeyMap>;
  Key_KeyMap();

  std::map<uint16_t, int> _map;
};

}  // namespace nuv::ulix
