// A separator; with a caption, a disabled title line between dashes.
#pragma once

#include "pengui/MenuNodeInterface.h"

namespace pengui {

class MenuDelimiter : public MenuNodeInterface {
 public:
  MenuDelimiter() = default;
  explicit MenuDelimiter(const char* caption_ptr) : MenuNodeInterface(caption_ptr) {}
};

}  // namespace pengui
