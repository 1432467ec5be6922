/*
 * Implements the event record's reset, its catch and stop rules, the path of frames it descends
 * through and its stack of per-level transforms. push_level copies the top transform, so
 * translate, scale and rotate at a level compose onto the parent's, and pop_level drops them
 * again. Every transform change refreshes the conduct stack and invalidates the mouse. Mark
 * conversions pass through window space, using the top transform and the transform of the level
 * recorded for the mark. push_level and pop_level act on the transform, conduct and mark stacks
 * together, so their calls pair level by level.
 */
#include "nuv/ulix/Event.h"

#include "nuv/ulix/Frame.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

// Saves the propagation index and pointer-inside flag so that the destructor can restore them
// after several runs through one frame.
Event::MultiPropagationState::MultiPropagationState(Event& event)
    : _event(event), _saved_index(event._propagation_index), _saved_inside(event._pointer_inside) {}

Event::MultiPropagationState::~MultiPropagationState() {
  _event._propagation_index = _saved_index;
  _event._pointer_inside = _saved_inside;
}

// Each call numbers the next run 0, 1, 2 and so on, so path elements pushed in different runs
// compare unequal; it also restores the pointer-inside flag a previous run may have changed.
void Event::MultiPropagationState::next() {
  _event._propagation_index = _counter++;
  _event._pointer_inside = _saved_inside;
}

// Starts the stack with one transform; pop_level never removes the last one, so back() always has
// an element.
Event::Event() { _transforms.emplace_back(true); }

// The previous mouse location takes the current one, so the next move's delta starts from where
// the pointer is now.
void Event::reset() {
  _type = -1;
  _direction = Direction_BACKWARD;
  _propagation_index = 0;
  _target_path.clear();
  _pass = 2;
  _mouse.use_previous_location().set_raw(_mouse.use_location().get_raw());
  _mouse.use_wheel_delta().set_raw(wexa::Point(0, 0));
  _pointer_inside = true;
  _capture_target = nullptr;
  _text.clear();
  _catch_focus.clear();
  _caught = false;
  _blocked = false;
}

void Event::catch_event() {
  if (_type != Type_USER_INPUT_LOST) _caught = true;
}

// Mouse and data events are positional in every pass; keyboard, character, conduct and custom ones
// only in pass 1; capture and focus requests and input loss never are.
bool Event::is_positional() const {
  switch (_type) {
    case Type_MOUSE_MOVE:
    case Type_MOUSE_PRESSED:
    case Type_MOUSE_RELEASED:
    case Type_MOUSE_WHEEL:
    case Type_DATA:
      return true;
    case Type_KEY_PRESSED:
    case Type_KEY_REPEATED:
    case Type_KEY_RELEASED:
    case Type_CHARACTERS:
    case Type_CONDUCT_CHANGED:
    case Type_CUSTOM:
      return _pass == 1;
    default:
      return false;
  }
}

// A blocked move is never stopped, and a caught one only while it has a target path.
bool Event::is_propagation_stopped() const {
  switch (_type) {
    case Type_MOUSE_MOVE:
      // Every frame must see a hovering move to keep enter and leave right.
      return has_target_path() && _caught;
    case Type_USER_INPUT_LOST:
    case Type_CONDUCT_CHANGED:
      return false;
    default:
      return _caught || _blocked;
  }
}

// Returns the depth before the push, which is the index of the new element: on an empty path it
// returns 0.
size_t Event::push_path(Frame& frame) {
  const size_t len = _current_path.size();
  _current_path.emplace_back(&frame, _propagation_index);
  return len;
}

// Popping an empty path does nothing; the result is the depth after the pop.
size_t Event::pop_path() {
  if (!_current_path.empty()) _current_path.pop_back();
  return _current_path.size();
}

void Event::print_path() const {
  for (const auto& elt : _current_path)
    util::log_fmt(4, NUV_LOG_SRC, __LINE__, "%1%:%2% ", elt.first->get_name(), elt.second);
}

void Event::push_level() {
  _transforms.push_back(_transforms.back());
  _conduct_stack.push_level();
  _mark_stack.push_level();
}

// Local coordinates change with the transform, so the mouse's cached values are invalidated.
void Event::pop_level() {
  if (_transforms.size() > 1) _transforms.pop_back();
  _conduct_stack.pop_level();
  _mark_stack.pop_level();
  _mouse.invalidate();
}

void Event::transform_changed() {
  _conduct_stack.update();
  _mouse.invalidate();
}

void Event::translate(float dx, float dy) {
  _transforms.back().translate(dx, dy);
  transform_changed();
}

void Event::scale(float sx, float sy) {
  _transforms.back().scale(sx, sy);
  transform_changed();
}

void Event::rotate(float turns) {
  _transforms.back().rotate(turns);
  transform_changed();
}

void Event::window_to_local(wexa::Point& p) const { _transforms.back().apply_inverse(p, false); }
void Event::window_to_local(wexa::Size& v) const { _transforms.back().apply_inverse_vector(v, false); }
void Event::local_to_window(wexa::Point& p) const { _transforms.back().apply(p, false); }
void Event::local_to_window(wexa::Size& v) const { _transforms.back().apply_vector(v, false); }

// The level that the mark stack finds for the mark indexes the transform stack; the point goes
// from local to window space, then into that level's space by its inverse.
void Event::local_to_mark(wexa::Point& p, int mark) const {
  local_to_window(p);
  _transforms[_mark_stack.find(mark)].apply_inverse(p, false);
}

void Event::local_to_mark(wexa::Size& v, int mark) const {
  local_to_window(v);
  _transforms[_mark_stack.find(mark)].apply_inverse_vector(v, false);
}

void Event::mark_to_local(wexa::Point& p, int mark) const {
  _transforms[_mark_stack.find(mark)].apply(p, false);
  window_to_local(p);
}

void Event::mark_to_local(wexa::Size& v, int mark) const {
  _transforms[_mark_stack.find(mark)].apply_vector(v, false);
  window_to_local(v);
}

}  // namespace nuv::ulix
