// The up messages: requests that a control or node sends towards its window.
// Every node and control passes one it does not handle to its parent; the
// window carries it out and answers 0, or -1 when it cannot.
//
//   int32_t timer_id = 0;
//   pengui::SetTimer set(this, 0.02f, timer_id);   // timer_id receives the new id
//   handle_message(set);
//   ...
//   pengui::ClearTimer clear(timer_id);
//   handle_message(clear);
#pragma once

#include <cstdint>
#include <string>

#include "pengui/MessageInterface.h"
#include "pengui/Point.h"

namespace pengui {

class ControlInterface;
class MenuList;

class Invalidate : public MessageUp, public GraphicMessage {
 public:
  Invalidate() = default;
  explicit Invalidate(const Rect& rect) : _rect(rect) {}
  Invalidate(const Point& top_left, const Point& bottom_right) : _rect(top_left, bottom_right) {}
  Invalidate(int32_t x1, int32_t y1, int32_t x2, int32_t y2) : _rect(x1, y1, x2, y2) {}

  void set_rect(const Rect& rect) { _rect = rect; }
  const Rect& get_rect() const { return _rect; }

 private:
  Rect _rect;
};

// Modes: 0 plain capture, 1 cursor hidden, 2 cursor hidden and positions
// turned into movements.
class MouseCapture : public MessageUp, public MouseMessage {
 public:
  MouseCapture(MessageHandlerInterface* handler_ptr, int32_t mode) : _handler_ptr(handler_ptr), _mode(mode) {}
  MessageHandlerInterface* get_handler() const { return _handler_ptr; }
  int32_t get_mode() const { return _mode; }

 private:
  MessageHandlerInterface* _handler_ptr;
  int32_t _mode;
};

// With a position, the window puts the cursor there when it shows it again.
class MouseRelease : public MessageUp, public MouseMessage {
 public:
  MouseRelease(MessageHandlerInterface* handler_ptr, const Point& pos)
      : _handler_ptr(handler_ptr), _pos(pos), _has_pos(true) {}
  explicit MouseRelease(MessageHandlerInterface* handler_ptr) : _handler_ptr(handler_ptr) {}

  MessageHandlerInterface* get_handler() const { return _handler_ptr; }
  const Point& get_pos() const { return _pos; }
  bool has_pos() const { return _has_pos; }

 private:
  MessageHandlerInterface* _handler_ptr;
  Point _pos;
  bool _has_pos = false;
};

class MouseDirectCapture : public MessageUp, public MouseMessage {
 public:
  explicit MouseDirectCapture(ControlInterface* control_ptr) : _control_ptr(control_ptr) {}
  ControlInterface* get_control() const { return _control_ptr; }

 private:
  ControlInterface* _control_ptr;
};

class MouseDirectRelease : public MessageUp, public MouseMessage {
 public:
  explicit MouseDirectRelease(ControlInterface* control_ptr) : _control_ptr(control_ptr) {}
  ControlInterface* get_control() const { return _control_ptr; }

 private:
  ControlInterface* _control_ptr;
};

// Asks for a periodic timer. Building the message takes a new id from the
// process-wide generator (1 first, never reused) and writes it to id_ref.
class SetTimer : public MessageUp, public TimerMessage {
 public:
  class TimerIdGenerator {
   public:
    // The next id: the counter is incremented first.
    static int32_t next();
  };

  SetTimer(MessageHandlerInterface* handler_ptr, float period, int32_t& id_ref);

  MessageHandlerInterface* get_handler() const { return _handler_ptr; }
  float get_period() const { return _period; }
  int32_t get_id() const { return _id; }

 private:
  MessageHandlerInterface* _handler_ptr;
  float _period;
  int32_t _id;
};

class ClearTimer : public MessageUp, public TimerMessage {
 public:
  explicit ClearTimer(int32_t id) : _id(id) {}
  int32_t get_id() const { return _id; }

 private:
  int32_t _id;
};

// Opens the window's one-line editor over rect (window coordinates); the
// handler receives TextInputFinished when the edit ends.
class TextInputRequest : public MessageUp, public KeyboardMessage {
 public:
  TextInputRequest(MessageHandlerInterface* handler_ptr, const std::string& text, const Rect& rect,
                   const std::string& charset)
      : _handler_ptr(handler_ptr), _text(text), _charset(charset), _rect(rect) {}

  MessageHandlerInterface* get_handler() const { return _handler_ptr; }
  const std::string& get_text() const { return _text; }
  const std::string& get_charset() const { return _charset; }
  const Rect& get_rect() const { return _rect; }

 private:
  MessageHandlerInterface* _handler_ptr;
  std::string _text;
  std::string _charset;
  Rect _rect;
};

class TextInputStop : public MessageUp, public KeyboardMessage {
 public:
  explicit TextInputStop(bool flag) : _flag(flag) {}
  bool get_flag() const { return _flag; }

 private:
  bool _flag;
};

// Pops up a menu; pos is added to the pointer's screen position.
class MenuRequest : public MessageUp {
 public:
  MenuRequest(MenuList* menu_ptr, const Point& pos) : _menu_ptr(menu_ptr), _pos(pos) {}
  MenuList* get_menu() const { return _menu_ptr; }
  const Point& get_pos() const { return _pos; }
  void set_pos(const Point& pos) { _pos = pos; }

 private:
  MenuList* _menu_ptr;
  Point _pos;
};

class MenuStop : public MessageUp {};

}  // namespace pengui
