// The one record that carries every input and notification through a
// view's frame tree. A view owns one and reuses it: reset, filled, walked
// from the root in up to three passes, ended. While it descends it keeps
// the path of frames passed and one transform per level, so that each
// handler reads the pointer in its own frame's space.
//
//   void MyFrame::on_press(nuv::ulix::Event& e) {
//     wexa::Point p = e.use_mouse().use_location().get();   // local
//     if (hits(p)) e.catch_event();
//   }
#pragma once

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "nuv/ulix/Data.h"
#include "nuv/ulix/EventParts.h"
#include "nuv/ulix/EventStacks.h"
#include "nuv/ulix/Key.h"
#include "nuv/ulix/Mouse.h"
#include "nuv/wexa/AffineTransform.h"

namespace nuv::ulix {

class Frame;

class Event {
 public:
  enum Type {
    Type_MOUSE_MOVE = 0,
    Type_MOUSE_PRESSED,
    Type_MOUSE_RELEASED,
    Type_MOUSE_WHEEL,
    Type_MOUSE_CAPTURE_REQUEST,
    Type_KEY_PRESSED,
    Type_KEY_REPEATED,
    Type_KEY_RELEASED,
    Type_CHARACTERS,
    Type_KEYBOARD_FOCUS_REQUEST,
    Type_USER_INPUT_LOST,
    Type_CONDUCT_CHANGED,
    Type_CUSTOM,
    Type_DATA,

    Type_NBR_ELT
  };
  enum Direction { Direction_BACKWARD = 0, Direction_FORWARD };

  // One step of a path: the frame and the propagation index in force when
  // it was entered.
  typedef std::pair<Frame*, int> PathElt;
  typedef std::vector<PathElt> Path;

  // Propagates one event several times through the same frame, each time
  // with distinct path elements.
  class MultiPropagationState {
   public:
    explicit MultiPropagationState(Event& event);
    virtual ~MultiPropagationState();
    MultiPropagationState(const MultiPropagationState&) = delete;
    MultiPropagationState& operator=(const MultiPropagationState&) = delete;
    void next();

   private:
    Event& _event;
    int _saved_index;
    bool _saved_inside;
    int _counter = 0;
  };

  Event();
  virtual ~Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void reset();

  int get_type() const { return _type; }
  void set_type(int type) { _type = type; }
  int get_direction() const { return _direction; }
  void set_direction(int direction) { _direction = direction; }
  int get_pass() const { return _pass; }
  void set_pass(int pass) { _pass = pass; }
  int get_propagation_index() const { return _propagation_index; }
  void set_propagation_index(int index) { _propagation_index = index; }
  Path& use_target_path() { return _target_path; }
  bool has_target_path() const { return !_target_path.empty(); }
  Mouse& use_mouse() { return _mouse; }
  const Mouse& get_mouse() const { return _mouse; }
  bool is_pointer_inside() const { return _pointer_inside; }
  void set_pointer_inside(bool inside) { _pointer_inside = inside; }
  Frame* get_capture_target() const { return _capture_target; }
  void set_capture_target(Frame* frame) { _capture_target = frame; }
  Key& use_key() { return _key; }
  const Key& get_key() const { return _key; }
  std::string& use_text() { return _text; }
  KeyboardCatchFocus& use_catch_focus() { return _catch_focus; }
  Timer& use_timer() { return _timer; }
  Custom& use_custom() { return _custom; }
  ConductChange& use_conduct_change() { return _conduct_change; }
  Data& use_data() { return _data; }

  // Kind 10 cannot be caught: every frame that wants it sees it.
  void catch_event();
  bool is_caught() const { return _caught; }
  void block() { _blocked = true; }
  bool is_blocked() const { return _blocked; }
  void set_stop_dispatch(bool stop) { _stop_dispatch = stop; }
  bool is_stop_dispatch() const { return _stop_dispatch; }

  bool is_positional() const;
  bool is_propagation_stopped() const;

  size_t push_path(Frame& frame);
  size_t pop_path();
  const Path& use_path() const { return _current_path; }
  bool is_at_target() const { return _current_path == _target_path; }
  void print_path() const;

  void push_level();
  void pop_level();
  void translate(float dx, float dy);
  void scale(float sx, float sy);
  void rotate(float turns);
  const wexa::AffineTransform& get_transform() const { return _transforms.back(); }

  void window_to_local(wexa::Point& p) const;
  void window_to_local(wexa::Size& v) const;
  void local_to_window(wexa::Point& p) const;
  void local_to_window(wexa::Size& v) const;
  void local_to_mark(wexa::Point& p, int mark) const;
  void local_to_mark(wexa::Size& v, int mark) const;
  void mark_to_local(wexa::Point& p, int mark) const;
  void mark_to_local(wexa::Size& v, int mark) const;
  bool has_mark(int mark) const { return _mark_stack.has(mark); }
  void push_mark(const std::type_info* identity, int mark) { _mark_stack.push(identity, mark); }

 private:
  void transform_changed();

  int _type = -1;
  int _direction = Direction_BACKWARD;
  int _propagation_index = 0;
  Path _target_path;
  int _pass = 2;
  Mouse _mouse{*this};
  bool _pointer_inside = true;
  Frame* _capture_target = nullptr;
  Key _key;
  std::string _text;
  KeyboardCatchFocus _catch_focus;
  Timer _timer;
  Custom _custom;
  ConductChange _conduct_change;
  Data _data;
  bool _caught = false;
  bool _blocked = false;
  bool _stop_dispatch = false;
  std::vector<wexa::AffineTransform> _transforms;
  ConductStack _conduct_stack;
  MarkStack _mark_stack;
  Path _current_path;
};

}  // namespace nuv::ulix
