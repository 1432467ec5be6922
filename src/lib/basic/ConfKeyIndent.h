// The indentation state of one write of a settings text: a level that the
// writer turns into three spaces per level.
#pragma once

#include <cstdint>

namespace basic {

class ConfKeyIndent {
 public:
  void reset() { _level = 0; }
  uint32_t increment() { return ++_level; }
  void decrement() {
    if (_level > 0) --_level;
  }
  uint32_t get() const { return _level; }

 private:
  uint32_t _level = 0;
};

}  // namespace basic
