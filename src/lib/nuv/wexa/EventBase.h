// An event of the bundle tree: sent down from a bundle to its subtree until
// someone marks it handled. Independent of the frames' input events.
#pragma once

namespace nuv::wexa {

class EventBase {
 public:
  EventBase() = default;
  virtual ~EventBase() = default;

  void set_handled() { _handled = true; }
  bool is_handled() const { return _handled; }

 private:
  bool _handled = false;
};

// Sent by a bundle view to its whole tree; type 0: the view's size changed.
class EventBundleView : public EventBase {
 public:
  enum Type { Type_SIZE_CHANGED = 0 };
  explicit EventBundleView(int type) : _type(type) {}
  int get_type() const { return _type; }

 private:
  int _type;
};

}  // namespace nuv::wexa
