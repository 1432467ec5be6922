// Turns the differences between a view's last input snapshot and a new one
// into the view's input operations, one complete event each, in a fixed
// order: pointer, left button, right button, key action, modifiers and key,
// text, wheel, resize, pointer refresh, drop, pointer left, focus lost.
#pragma once

#include "nuv/ulix/SystemEvent.h"

namespace nuv::ulix {

class View;

class SystemEventMgr {
 public:
  explicit SystemEventMgr(View& view) : _view(view) {}
  virtual ~SystemEventMgr() = default;
  SystemEventMgr(const SystemEventMgr&) = delete;
  SystemEventMgr& operator=(const SystemEventMgr&) = delete;

  // Whether a key or text event was caught. The new snapshot's one-shot
  // fields are cleared.
  bool process(SystemEvent& snapshot);
  const SystemEvent& get_last() const { return _last; }

 private:
  bool handle_first_difference(const SystemEvent& next, bool& handled);
  void handle_button(int index, const SystemEvent& next);
  void handle_key(const SystemEvent& next);

  View& _view;
  SystemEvent _last;
};

}  // namespace nuv::ulix
