/*
 * Keeps the bundle tree in step with the frame and layer trees. Insert and erase move a child's
 * frame and primitive into or out of the parent's slot containers and record the parent and slot.
 * Send walks this bundle's handlers, then each child depth first.
 */
#include "nuv/wexa/Bundle.h"

#include "nuv/dravo/PrimitiveContainer.h"
#include "nuv/ulix/Frame.h"

namespace nuv::wexa {

Bundle::Bundle(const char* name) : _name(name) {}

Bundle::Bundle(Bundle& parent, const char* name) : _name(name) { parent.insert(*this, 0); }

// With its own frame, primitive and slot pointers cleared first, the erase calls below only unlink
// bundles and touch no frame or layer. Each erase removes its child from _children, so the loop
// ends.
Bundle::~Bundle() {
  _frame = nullptr;
  _primitive = nullptr;
  _slot_frames.clear();
  _slot_layers.clear();
  while (!_children.empty()) erase(**_children.begin());
  if (_parent) _parent->erase(*this);
}

void Bundle::set_nbr_slots(int n) {
  // Added slots start null. Fill them before inserting a child that has a frame or primitive,
  // because insert dereferences them.
  _slot_frames.resize(static_cast<size_t>(n), nullptr);
  _slot_layers.resize(static_cast<size_t>(n), nullptr);
}

void Bundle::insert(Bundle& child, int slot) {
  if (child._frame) _slot_frames[slot]->push_back(*child._frame);
  if (child._primitive) _slot_layers[slot]->push_back(*child._primitive);
  child._parent = this;
  child._slot = slot;
  _children.insert(&child);
}

void Bundle::erase(Bundle& child) {
  const int slot = child._slot;
  if (child._frame && slot >= 0 && slot < static_cast<int>(_slot_frames.size()) && _slot_frames[slot])
    _slot_frames[slot]->remove(*child._frame);
  if (child._primitive && slot >= 0 && slot < static_cast<int>(_slot_layers.size()) && _slot_layers[slot])
    _slot_layers[slot]->erase(*child._primitive, false);
  detach(child);
}

void Bundle::erase_now(Bundle& child) {
  if (child._frame) _slot_frames[child._slot]->remove(*child._frame);
  if (child._primitive) _slot_layers[child._slot]->erase(*child._primitive, true);
  detach(child);
}

void Bundle::detach(Bundle& child) {
  child._parent = nullptr;
  child._slot = -1;
  _children.erase(&child);
}

void Bundle::send(EventBase& event) {
  const std::type_info& type = typeid(event);
  for (const util::Delegate& handler : _handlers) {
    // A handler fires only on an exact dynamic-type match. The handled check runs after every
    // handler, matching or not.
    if (handler.is_set() && handler.get_param_type() && *handler.get_param_type() == type) handler.call(event);
    if (event.is_handled()) return;
  }
  for (Bundle* child : _children) {
    child->send(event);
    if (event.is_handled()) return;
  }
}

}  // namespace nuv::wexa
