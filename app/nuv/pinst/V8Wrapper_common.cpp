// V8Wrapper's constructor and destructor, built with RTTI (unlike the
// sources that use V8), so that the class's type information exists for the
// sources that use the class.
#include "V8Wrapper.h"

#include <memory>

namespace nuv::pinst {

V8Wrapper::V8Wrapper() : _state(create_state()) {}

V8Wrapper::~V8Wrapper() { destroy_state(_state); }

// libnode runs the same inline shared-pointer code as this program, on its
// own objects, which have no type information. This source is built with
// inline functions hidden, so that code becomes the program's own: libnode
// keeps its copy, and a sanitizer's type checks in ours never see V8's
// objects.
void v8wrapper_keep_shared_pointer_code_private() {
  std::shared_ptr<int> kept = std::make_shared<int>(0);
  std::weak_ptr<int> seen = kept;
}

}  // namespace nuv::pinst
