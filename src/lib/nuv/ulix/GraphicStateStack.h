// The state stack of a graphic context. Popped states stay in the array and
// are overwritten by the next push, so once a frame has nested as deep as
// before, save and restore only copy states and allocate nothing.
//
//   GraphicStateStack stack;
//   stack.push(GraphicState());       // the context's base state
//   stack.push(stack.top());          // save
//   stack.top().alpha = 0.5f;
//   stack.pop();                      // restore: alpha is 1 again
#pragma once

#include <cstddef>
#include <vector>

#include "nuv/ulix/GraphicState.h"

namespace nuv::ulix {

class GraphicStateStack {
 public:
  GraphicStateStack() = default;
  virtual ~GraphicStateStack() = default;

  GraphicState& top() { return _states[_depth - 1]; }
  const GraphicState& top() const { return _states[_depth - 1]; }

  // `state` may be an element of this stack (save pushes the top).
  void push(const GraphicState& state);
  // Refuses to pop the base state: a restore without its save is logged
  // and ignored. Returns whether a state was popped.
  bool pop();

  unsigned int get_depth() const { return _depth; }
  size_t get_length() const { return _states.size(); }

 private:
  unsigned int _depth = 0;
  std::vector<GraphicState> _states;
};

}  // namespace nuv::ulix
