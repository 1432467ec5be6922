// One entry of a container's list of children: the child (not owned), its
// sort key and whether the container's erase of it waits for its animations
// to end. Entries are counted on the child, so a child knows whether some
// container still refers to it. Render thread only.
#pragma once

#include "nuv/dravo/Primitive.h"

namespace nuv::dravo {

class PrimitivePtrOrder {
 public:
  explicit PrimitivePtrOrder(Primitive* primitive) : _primitive(primitive) { _primitive->add_entry(); }
  PrimitivePtrOrder(const PrimitivePtrOrder& other)
      : _primitive(other._primitive), _order(other._order), _pending(other._pending) {
    _primitive->add_entry();
  }
  PrimitivePtrOrder& operator=(const PrimitivePtrOrder& other) {
    other._primitive->add_entry();
    _primitive->remove_entry();
    _primitive = other._primitive;
    _order = other._order;
    _pending = other._pending;
    return *this;
  }
  virtual ~PrimitivePtrOrder() { _primitive->remove_entry(); }

  Primitive* use_primitive() const { return _primitive; }

  void set_order(int order) { _order = order; }
  int get_order() const { return _order; }
  // By sort key only.
  bool operator<(const PrimitivePtrOrder& other) const { return _order < other._order; }

  void set_pending() { _pending = 1; }
  void clear_pending() { _pending = 0; }
  bool is_pending() const { return _pending == 1; }

 private:
  Primitive* _primitive;
  int _order = -1;
  int _pending = 0;
};

}  // namespace nuv::dravo
