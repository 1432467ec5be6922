/*
 * Keeps the stack as a depth over a vector that only grows, so a push reuses the slot a pop left
 * behind instead of allocating.
 */
#include "nuv/ulix/GraphicStateStack.h"

#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

void GraphicStateStack::push(const GraphicState& state) {
  // Growing the array can move the element `state` refers to.
  const GraphicState copy(state);
  const unsigned int depth = _depth + 1;
  // The vector grows only when the depth passes its length; with depth 2 and three slots, a push
  // writes slot 2 without resizing.
  if (_states.size() < depth) _states.resize(depth);
  _states[depth - 1] = copy;
  _depth = depth;
}

bool GraphicStateStack::pop() {
  // An empty stack, at depth 0, is refused the same way as the lone base state.
  if (_depth <= 1) {
    util::log_fmt(util::LogMgr::Level_ERROR, "GraphicStateStack, " __DATE__, __LINE__,
                  "pop(): restore without save, the base state stays.");
    return false;
  }
  --_depth;
  return true;
}

}  // namespace nuv::ulix
