// What a scroll view needs of the content it moves: where the content's
// top-left corner lies relative to the view's (0 or negative once
// scrolled), and how large the content is. GUI thread only.
#pragma once

#include "nuv/wexa/Bundle.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Size.h"

namespace nuv::pinst {

class BundleScrollable : public wexa::Bundle {
 public:
  explicit BundleScrollable(const char* name) : Bundle(name) {}
  ~BundleScrollable() override;

  virtual void set_offset(const wexa::Point& offset) = 0;
  virtual wexa::Point get_offset() const = 0;
  virtual wexa::Size get_size() const = 0;
};

}  // namespace nuv::pinst
