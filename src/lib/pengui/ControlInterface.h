// The base of every control: a value (normally 0..1) with a default, a
// position inside its group, enabled / selected / shown states, listeners
// (not owned) that watch, refuse and filter every change, one virtual
// operation per message class, up messages forwarded to the parent group, and
// optional highlight pictures drawn over the control. The control lives in a
// control group, which is its parent and sets its absolute position. GUI thread.
//
// While listeners are called or a message is handled, the listener list is
// locked: changing it throws std::runtime_error and leaves it as it was.
//
//   class Lamp : public pengui::ControlInterface {
//    public:
//     Lamp() : ControlInterface(pengui::Point(10, 10), nullptr, 0.0, pengui::Point(16, 16)) {}
//     int32_t handle_redraw(pengui::Redraw& msg) override { ...; return draw_highlight(msg, 0, 0); }
//   };
//   group.push_back_control(lamp);
//   lamp.set_value_by_user(0.3, 200);   // listeners, then stored and redrawn
#pragma once

#include <cstdint>
#include <vector>

#include "pengui/BoundingBoxDefaultChecker.h"
#include "pengui/Messages.h"
#include "pengui/Picture.h"

namespace pengui {

class CtrlGroupNodeInterface;
class EventListenerInterface;

class ControlInterface : public BoundingBoxDefaultChecker, public MessageHandlerInterface {
 public:
  ControlInterface() = default;
  ControlInterface(const Point& relative_position, EventListenerInterface* listener_ptr, double value,
                   const Point& size);
  ControlInterface(const ControlInterface&) = delete;
  ControlInterface& operator=(const ControlInterface&) = delete;
  ~ControlInterface() override;

  // p in window coordinates.
  bool is_inside(const Point& p) override;
  virtual void refresh();
  virtual void stop_interaction() {}
  virtual void set_selected(bool) {}
  virtual void on_enable(bool) {}
  virtual void refresh_look() {}
  virtual int32_t handle_invalidate(Invalidate& msg);
  virtual int32_t handle_redraw_begin(RedrawBegin&) { return 0; }
  virtual int32_t handle_redraw(Redraw&) { return 0; }
  virtual int32_t handle_redraw_end(RedrawEnd&) { return 0; }
  virtual int32_t handle_mouse_capture(MouseCapture& msg);
  virtual int32_t handle_mouse_release(MouseRelease& msg);
  virtual int32_t handle_mouse_capture_lost(MouseCaptureLost&) { return 0; }
  virtual int32_t handle_mouse_move(MouseMove&) { return 0; }
  virtual int32_t handle_mouse_click(MouseClick&) { return 0; }
  virtual int32_t handle_set_timer(SetTimer& msg);
  virtual int32_t handle_clear_timer(ClearTimer& msg);
  virtual int32_t handle_notify(Notify&) { return 0; }
  virtual int32_t handle_key_pressed(KeyPressed&) { return 0; }
  virtual int32_t handle_text_input_finished(TextInputFinished&) { return 0; }
  virtual int32_t handle_show_object(ShowObject&) { return 0; }
  virtual int32_t handle_disconnecting(Disconnecting&) { return 0; }
  virtual int32_t handle_mouse_direct_capture(MouseDirectCapture& msg);
  virtual int32_t handle_mouse_direct_release(MouseDirectRelease& msg);
  virtual int32_t handle_mouse_direct_move(MouseDirectMove&) { return 0; }
  virtual int32_t handle_mouse_wheel_move(MouseWheelMove&) { return 0; }
  // An Invalidate of the hit box at the control's position, when shown.
  virtual int32_t invalidate_self();

  // The control's receiver: listeners' on_message_begin, the operation of the
  // message's class, on_message_end. Subclasses override the operations.
  int32_t handle_message(MessageInterface& msg) final;

  // Listeners (not owned; one may be in the list more than once).
  void set_listener(EventListenerInterface* listener_ptr);
  void push_back_listener(EventListenerInterface* listener_ptr);
  void remove_listener(EventListenerInterface* listener_ptr);
  void move_listener_to_back(EventListenerInterface* listener_ptr);
  EventListenerInterface* get_listener() const { return _listeners.empty() ? nullptr : _listeners.front(); }
  EventListenerInterface* get_listener_at(int index) const;
  int get_nbr_listeners() const { return int(_listeners.size()); }

  // Values. The code goes to the listeners unchanged.
  bool set_value_by_user(double v, int32_t code);
  bool set_value(double v, int32_t code);
  void reset_value(int32_t code) { set_value_by_user(_default_value, code); }
  void begin_gesture(int32_t code);
  void end_gesture(int32_t code);
  void notify_listeners(int32_t event, const MessageInterface* msg_ptr);
  double get_value() const { return _value; }
  double get_default_value() const { return _default_value; }
  void set_default_value(double v) { _default_value = v; }
  void set_redraw_on_user_value(bool flag) { _redraw_on_user_value = flag; }

  // States.
  void select();
  void deselect();
  void enable();
  void disable();
  bool is_enabled() const { return _enabled; }
  bool is_selected() const { return _selected; }
  bool is_shown() const { return _shown; }

  // Positions: relative to the group, absolute in the window.
  void set_position(const Point& rel);
  void set_absolute_position(const Point& p) { _position = p; }
  const Point& get_position() const { return _position; }
  const Point& get_relative_position() const { return _relative_position; }
  void set_parent(CtrlGroupNodeInterface* parent_ptr) { _parent_ptr = parent_ptr; }
  CtrlGroupNodeInterface* get_parent() const { return _parent_ptr; }
  void clear_parent() { _parent_ptr = nullptr; }

  // Highlights: numbered pictures drawn over the control, and four states
  // whose pictures the controls show.
  void set_nbr_highlights(int n);
  int get_nbr_highlights() const { return int(_highlights.size()); }
  void set_highlight_pic(int index, const Picture& pic);
  void set_highlight(int index);
  int get_highlight() const { return _highlight_index; }
  void set_highlight_enabled(bool flag) { _highlight_enabled = flag; }
  void set_highlight_offset(int32_t x, int32_t y) { _highlight_offset = Point(x, y); }
  bool get_highlight_state(int i) const;
  void set_highlight_state(int i, bool flag);
  // Draws the current highlight with its anchor on the window point
  // position - highlight offset - (dx, dy); nothing for an index outside the list.
  int32_t draw_highlight(const Redraw& msg, int32_t dx, int32_t dy);
  // Debugging aid: the hit box as a frame, red and green in turn.
  void draw_outline(const Redraw& msg);

 protected:
  // Passes a message to the parent group (-1 without one).
  int32_t forward_to_parent(MessageInterface& msg);

 private:
  struct Highlight {
    Picture pic;
    bool empty = true;
  };

  // Sets the notifying flag for a scope and puts the previous one back.
  class NotifyingScope {
   public:
    explicit NotifyingScope(bool& flag) : _flag(flag), _saved(flag) { _flag = true; }
    ~NotifyingScope() { _flag = _saved; }

   private:
    bool& _flag;
    bool _saved;
  };

  void check_not_notifying(const char* text) const;
  // may_begin_gesture of each listener, stopping at the first refusal.
  bool all_may_begin(int32_t code);

  double _value = 0.0;
  double _default_value = 0.5;
  Point _position;
  Point _relative_position;
  bool _enabled = true;
  bool _selected = false;
  bool _highlight_states[4] = {false, false, false, false};
  CtrlGroupNodeInterface* _parent_ptr = nullptr;
  std::vector<EventListenerInterface*> _listeners;
  bool _shown = false;
  bool _redraw_on_user_value = true;
  bool _notifying = false;
  bool _highlight_enabled = false;
  std::vector<Highlight> _highlights;
  int32_t _highlight_index = -1;
  Point _highlight_offset;
  bool _outline_toggle = true;
};

}  // namespace pengui
