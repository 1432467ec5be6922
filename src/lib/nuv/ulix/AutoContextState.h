// Saves a graphic context's state for a scope and restores it at the scope's
// end, also when drawing throws. Render thread only.
//
//   {
//     AutoContextState state(gc);
//     gc.clip(r);
//     ...
//   }                                    // clip as before
#pragma once

#include "nuv/ulix/GraphicContextInterface.h"

namespace nuv::ulix {

class AutoContextState {
 public:
  explicit AutoContextState(GraphicContextInterface& gc) : _gc(gc) { _gc.save(); }
  AutoContextState(const AutoContextState&) = delete;
  AutoContextState& operator=(const AutoContextState&) = delete;
  virtual ~AutoContextState() { _gc.restore(); }

 private:
  GraphicContextInterface& _gc;
};

}  // namespace nuv::ulix
