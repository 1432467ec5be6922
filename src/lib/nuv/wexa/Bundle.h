// The unit of the widget tree: an input frame and a drawing primitive placed
// together. A bundle has numbered slots; a child inserted at a slot puts its
// frame under the slot's frame and its primitive into the slot's container.
// Bundle events travel down the tree: the bundle's own handlers first, then
// each child's subtree, until one marks the event handled. Children are kept
// by address, so sibling visits follow no order the program controls.
//
//   nuv::wexa::Bundle panel("panel");
//   panel.set_nbr_slots(1);
//   panel.set_slot_frame(0, panel_frame);
//   panel.set_slot_layer(0, panel_layer);
//   panel.insert(button, 0);           // records the primitive's push
//   panel.add_handler<EventBundleView>(Delegate::bind<&Button::on_view>(&b));
//
// GUI thread only. Nothing here owns frames, primitives or children.
#pragma once

#include <set>
#include <typeinfo>
#include <vector>

#include "nuv/util/Delegate.h"
#include "nuv/wexa/EventBase.h"

namespace nuv::ulix {
class Frame;
}
namespace nuv::dravo {
class Primitive;
class PrimitiveContainer;
}  // namespace nuv::dravo

namespace nuv::wexa {

class Bundle {
 public:
  explicit Bundle(const char* name);
  // Inserted into `parent` at slot 0.
  Bundle(Bundle& parent, const char* name);
  // Detaches the children (not deleted) and leaves the parent.
  virtual ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  // Set before the bundle is inserted anywhere.
  void set_frame(ulix::Frame& frame) { _frame = &frame; }
  void set_primitive(dravo::Primitive& primitive) { _primitive = &primitive; }
  ulix::Frame* get_frame() const { return _frame; }
  dravo::Primitive* get_primitive() const { return _primitive; }
  bool has_frame() const { return _frame != nullptr; }
  bool has_primitive() const { return _primitive != nullptr; }

  Bundle* get_parent() const { return _parent; }
  bool has_parent() const { return _parent != nullptr; }
  int get_slot() const { return _slot; }
  const char* get_name() const { return _name; }
  const std::set<Bundle*>& get_children() const { return _children; }

  // Slot indexes are not checked: callers stay below the count.
  void set_nbr_slots(int n);
  int get_nbr_slots() const { return static_cast<int>(_slot_frames.size()); }
  void set_slot_frame(int slot, ulix::Frame& frame) { _slot_frames[slot] = &frame; }
  void set_slot_layer(int slot, dravo::PrimitiveContainer& layer) { _slot_layers[slot] = &layer; }
  ulix::Frame* get_slot_frame(int slot) const { return _slot_frames[slot]; }
  dravo::PrimitiveContainer* get_slot_layer(int slot) const { return _slot_layers[slot]; }

  // One parent at a time: erase before inserting elsewhere.
  void insert(Bundle& child, int slot);
  // A child primitive with running key frames stays drawn until they end.
  void erase(Bundle& child);
  // Without the slot checks, and the primitive goes at once.
  void erase_now(Bundle& child);

  // Appends a handler that sees only events whose dynamic type is exactly E.
  template <class E>
  void add_handler(const util::Delegate& function) {
    _handlers.emplace_back(function.get_context(), &typeid(E), function.get_function());
  }
  void add_handler(const std::type_info& event_type, const util::Delegate& function) {
    _handlers.emplace_back(function.get_context(), &event_type, function.get_function());
  }
  // Handlers of this bundle, then each child's subtree, until handled.
  void send(EventBase& event);

 private:
  void detach(Bundle& child);

  Bundle* _parent = nullptr;
  int _slot = -1;
  const char* _name;
  std::set<Bundle*> _children;
  ulix::Frame* _frame = nullptr;
  dravo::Primitive* _primitive = nullptr;
  std::vector<ulix::Frame*> _slot_frames;
  std::vector<dravo::PrimitiveContainer*> _slot_layers;
  std::vector<util::Delegate> _handlers;
};

}  // namespace nuv::wexa
