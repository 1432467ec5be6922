// The down messages: from the window into the node trees and to controls, or
// straight to one handler (the capture holder, a timer's owner, the requester
// of a text edit). Every one carries the window region it concerns: the paint
// tile for drawing, the one-pixel rectangle {x, y, x, y} at the pointer for
// mouse messages.
//
// Mouse fields as the window fills them: `buttons` is the set held after the
// event (1 left, 2 right, 4 middle; 0 when the last one was released),
// `modifiers` 1 Ctrl, 2 Shift, `dbl` the double-clicked button or 0. Under a
// relative capture (mode 2) `pos` is the movement since the previous message.
#pragma once

#include <cstdint>
#include <string>

#include "pengui/MessageInterface.h"
#include "pengui/Point.h"

namespace pengui {

class RenderingBufferInterface;

class ShowObject : public MessageDown {
 public:
  ShowObject(const Rect& area, bool visible) : MessageDown(area), _visible(visible) {}
  bool is_visible() const { return _visible; }

 private:
  bool _visible;
};

class Disconnecting : public MessageDown {
 public:
  Disconnecting() : MessageDown(kWholeWindowArea) {}
};

class MouseCaptureLost : public MessageDown, public MouseMessage {
 public:
  explicit MouseCaptureLost(const Rect& area) : MessageDown(area) {}
};

class MouseClick : public MessageDown, public MouseMessage {
 public:
  MouseClick(const Rect& area, const Point& pos, int32_t buttons, int32_t modifiers, int32_t dbl)
      : MessageDown(area), _pos(pos), _buttons(buttons), _modifiers(modifiers), _dbl(dbl) {}
  MouseClick(const MouseClick&) = default;

  const Point& get_pos() const { return _pos; }
  int32_t get_buttons() const { return _buttons; }
  int32_t get_modifiers() const { return _modifiers; }
  int32_t get_dbl() const { return _dbl; }

 private:
  Point _pos;
  int32_t _buttons;
  int32_t _modifiers;
  int32_t _dbl;
};

class MouseMove : public MessageDown, public MouseMessage {
 public:
  MouseMove(const Rect& area, const Point& pos) : MessageDown(area), _pos(pos) {}
  const Point& get_pos() const { return _pos; }

 private:
  Point _pos;
};

// dy is in wheel notches (the system's delta / 120), positive away from the
// user; dx is always 0.
class MouseWheelMove : public MessageDown, public MouseMessage {
 public:
  MouseWheelMove(const Rect& area, const Point& pos, float dx, float dy, int32_t modifiers)
      : MessageDown(area), _pos(pos), _dx(dx), _dy(dy), _modifiers(modifiers) {}
  MouseWheelMove(const MouseWheelMove&) = default;

  const Point& get_pos() const { return _pos; }
  float get_dx() const { return _dx; }
  float get_dy() const { return _dy; }
  int32_t get_modifiers() const { return _modifiers; }

 private:
  Point _pos;
  float _dx;
  float _dy;
  int32_t _modifiers;
};

// pos is relative to the receiving control's absolute position.
class MouseDirectMove : public MessageDown, public MouseMessage {
 public:
  MouseDirectMove(const Rect& area, const Point& pos) : MessageDown(area), _pos(pos) {}
  const Point& get_pos() const { return _pos; }

 private:
  Point _pos;
};

// Area: the whole paint rectangle.
class RedrawBegin : public GraphicMessage, public MessageDown {
 public:
  explicit RedrawBegin(const Rect& area) : MessageDown(area) {}
};

// One tile of a paint: the buffer's top-left pixel is the area's top-left.
class Redraw : public GraphicMessage, public MessageDown {
 public:
  Redraw(RenderingBufferInterface* buffer_ptr, const Rect& area) : MessageDown(area), _buffer_ptr(buffer_ptr) {}
  RenderingBufferInterface* get_buffer() const { return _buffer_ptr; }

 private:
  RenderingBufferInterface* _buffer_ptr;
};

class RedrawEnd : public GraphicMessage, public MessageDown {
 public:
  explicit RedrawEnd(const Rect& area) : MessageDown(area) {}
};

// A timer's tick: its id and the time it fired, in seconds.
class Notify : public MessageDown, public TimerMessage {
 public:
  Notify(const Rect& area, int32_t id, double time) : MessageDown(area), _id(id), _time(time) {}
  Notify(int32_t id, double time) : MessageDown(Rect()), _id(id), _time(time) {}

  int32_t get_id() const { return _id; }
  double get_time() const { return _time; }

 private:
  int32_t _id;
  double _time;
};

// The end of a text edit: the text as it stood, and whether the user accepted
// it (false after Escape).
class TextInputFinished : public MessageDown, public KeyboardMessage {
 public:
  TextInputFinished(const std::string& text, bool accepted) : MessageDown(Rect()), _text(text), _accepted(accepted) {}

  const std::string& get_text() const { return _text; }
  const std::string& get_second_text() const { return _second_text; }
  bool is_accepted() const { return _accepted; }

 private:
  std::string _text;
  std::string _second_text;
  bool _accepted;
};

// A key, as a kind that controls can answer; the window passes keyboard input
// to the system and never builds one.
class KeyPressed : public MessageDown, public KeyboardMessage {
 public:
  explicit KeyPressed(const Rect& area) : MessageDown(area) {}
};

}  // namespace pengui
