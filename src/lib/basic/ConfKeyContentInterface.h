// A value of the settings text tree: a text (ConfKeyContentString) or a list
// of values (ConfKeyContentMulti).
#pragma once

#include <memory>

#include "basic/ConfKeyStreamInterface.h"

namespace basic {

class ConfKeyContentInterface : public ConfKeyStreamInterface {
 public:
  // A deep copy of the dynamic type.
  virtual std::unique_ptr<ConfKeyContentInterface> clone() const = 0;
};

}  // namespace basic
