// Which marked containers enclose the primitive being drawn: a container
// with a mark pushes {its dynamic type, its mark, the save depth} before it
// draws its children, and the context's restore takes the entry away again.
// Follows the drawing context's save and restore. Render thread only.
//
//   MarkStack marks;                     // levels [0]
//   marks.push_level();                  // save: levels [0, 0]
//   marks.push(typeid(layer), 'abcd');   // entry at level 1
//   marks.pop_level();                   // restore: no entry
#pragma once

#include <cstdint>
#include <typeinfo>

#include "nuv/dravo/private/AuxStack.h"

namespace nuv::dravo {

struct MarkEntry {
  // Compared by identity only.
  const std::type_info* type;
  int32_t mark;  // four characters
  int level;
};

class MarkStack : public AuxStack<MarkEntry> {
 public:
  MarkStack() = default;
  MarkStack(const MarkStack&) = default;
  MarkStack& operator=(const MarkStack&) = default;
  ~MarkStack() override = default;

  void push(const std::type_info& type, int32_t mark) { append(MarkEntry{&type, mark, get_level()}); }
};

}  // namespace nuv::dravo
