// Watches the size of every operator new of the test program, so a test can
// show that a load refused a huge image before asking for its pixels.
#pragma once

#include <cstddef>

namespace ulix_test {

class AllocProbe {
 public:
  AllocProbe();   // starts watching from 0
  ~AllocProbe();
  size_t largest() const;
};

}  // namespace ulix_test
