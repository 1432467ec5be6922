// An observer attached to a default listener: it sees every value the
// listener lets through (with its code) and every message around which the
// listener is called.
#pragma once

namespace pengui {

class DefaultEventListener;
class MessageInterface;

class MiscMgrInterface {
 public:
  virtual ~MiscMgrInterface() = default;
  virtual void on_value(double value, int code) = 0;
  virtual void on_message_begin(const MessageInterface& msg) = 0;
  virtual void on_message_end(const MessageInterface& msg) = 0;

  // Set by DefaultEventListener::set_misc_mgr.
  void set_listener(DefaultEventListener* listener_ptr) { _listener_ptr = listener_ptr; }
  DefaultEventListener* get_listener() const { return _listener_ptr; }

 private:
  DefaultEventListener* _listener_ptr = nullptr;
};

}  // namespace pengui
