/*
 * Frames form a graph in which a child may have several parents, and edits to it keep event
 * counters, view attachment counts and hover paths consistent along every route. process chooses
 * between the frame's own dispatch and its children for each kind of event. propagate walks the
 * children in either direction, and visit_child hit-tests each one, pushes path, level and
 * translation, and recurses into process. Removed children are only emptied in place and are
 * compacted later through FrameBin, so walks in progress keep valid iterators. Hover enter and
 * leave are tracked per path by MouseFrameRoundTripManager, which also keeps each frame's inside
 * count.
 */
#include "nuv/ulix/Frame.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <typeinfo>

#include "nuv/ulix/EventDispatcher.h"
#include "nuv/ulix/FrameBin.h"
#include "nuv/ulix/View.h"
#include "nuv/util/log_fmt.h"

namespace nuv::ulix {

namespace {

// A new frame covers the whole plane: frames nobody sizes pass events on.
constexpr float LARGEST = 3.4028235e38f;

}  // namespace

bool MouseFrameRoundTripManager::PathLess::operator()(const Event::Path& a, const Event::Path& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](const Event::PathElt& x, const Event::PathElt& y) {
                                        // std::less gives frame pointers a total order, which
                                        // plain < on unrelated pointers does not guarantee; ties
                                        // fall to the second element.
                                        if (x.first != y.first) return std::less<Frame*>()(x.first, y.first);
                                        return x.second < y.second;
                                      });
}

void MouseFrameRoundTripManager::count(const Event::Path& path, int delta) {
  // Every frame named on the path gains delta, so a frame reached by two hovered paths has a count
  // of 2; is_pointer_inside requires a count above 0.
  for (const auto& elt : path) elt.first->_inside_count += delta;
}

bool MouseFrameRoundTripManager::enter(Event& event) {
  const bool was_empty = _paths.empty();
  // Only a new path is counted, so repeated moves along the same path leave the counts unchanged.
  // The result is true only on the change from no path to one.
  if (_paths.insert(event.use_path()).second) count(event.use_path(), 1);
  return was_empty && !_paths.empty();
}

bool MouseFrameRoundTripManager::leave(Event& event) {
  const bool was_empty = _paths.empty();
  auto it = _paths.find(event.use_path());
  if (it != _paths.end()) {
    count(*it, -1);
    _paths.erase(it);
  }
  // True only when this removal emptied the set; leaving by an unknown path changes nothing.
  return !was_empty && _paths.empty();
}

void MouseFrameRoundTripManager::drop_paths(const Frame& parent, const Frame& child) {
  for (auto it = _paths.begin(); it != _paths.end();) {
    bool steps = false;
    // Looks for the parent→child step at any position in the path. erase returns the next
    // iterator, so the loop goes on without invalidation.
    for (size_t i = 0; i + 1 < it->size() && !steps; ++i)
      steps = (*it)[i].first == &parent && (*it)[i + 1].first == &child;
    // A path ending in the frame whose next-to-last element is the parent
    // steps from it to the child too.
    if (steps) {
      count(*it, -1);
      it = _paths.erase(it);
    } else {
      ++it;
    }
  }
}

Frame::PropagationClip::PropagationClip(Frame& frame, const wexa::Rect& clip) : _frame(frame) {
  // Set for as long as the object lives; visit_child reads it while walking this frame's children.
  _frame._clip_active = true;
  _frame._clip = clip;
}

Frame::PropagationClip::~PropagationClip() { _frame._clip_active = false; }

namespace {

// Raised by the constructor, lowered by the destructor and read by get_nbr_alive.
std::atomic<long> g_nbr_frames_alive{0};

}  // namespace

Frame::Frame(const char* name) : _name(name), _size(LARGEST, LARGEST) { ++g_nbr_frames_alive; }

long Frame::get_nbr_alive() { return g_nbr_frames_alive.load(); }

Frame::~Frame() {
  --g_nbr_frames_alive;
  FrameBin::use_instance().forget(*this);
  // The chain is closed over this frame: every frame that named it as its
  // next (several may) goes on to its next instead; the back link of that
  // next only when it still points here, otherwise it belongs to another
  // chain now.
  for (Frame* from : _focus_from) {
    // A frame that is its own next focus needs no relinking.
    if (from == this) continue;
    from->_next_focus = _next_focus;
    // Example: with A→B→C and B being deleted, A's next becomes C and C lists A in _focus_from.
    if (_next_focus && _next_focus != this) _next_focus->_focus_from.push_back(from);
  }
  if (_next_focus && _next_focus != this) {
    std::erase(_next_focus->_focus_from, this);
    // In the same example, C's prev becomes A, which was B's prev.
    if (_next_focus->_prev_focus == this) _next_focus->_prev_focus = _prev_focus;
  }
  for (auto& entry : _children) {
    // Only present children are detached. Exceptions are logged and swallowed so that none leaves
    // the destructor, and the entry is emptied so nothing later sees the pointer.
    if (entry._state != 1 || !entry._frame) continue;
    try {
      detach_child(*entry._frame);
    } catch (...) {
      util::log_fmt(2, NUV_LOG_SRC, 175, "Uncatched Exception");
    }
    entry._frame = nullptr;
    entry._state = 0;
  }
}

// _name may be null, which is the default constructor argument.
const char* Frame::get_name() const { return _name ? _name : "<unnamed>"; }

void Frame::notify_layout() {
  layout_changed();
  if (_view) _view->notify_layout_changed();
}

void Frame::push_back(Frame& child) { insert_child(child, false); }
void Frame::push_front(Frame& child) { insert_child(child, true); }

void Frame::insert_child(Frame& child, bool front) {
  // New entries are present with order -1. After a stable sort_children they come before children
  // given order 0 or more, and keep insertion order among themselves.
  if (front) _children.emplace_front(&child, 1, -1);
  else _children.emplace_back(&child, 1, -1);
  register_in_child(child);
}

void Frame::register_in_child(Frame& child) {
  child._parents.push_back(this);
  child._is_root = false;
  // The child is attached with this frame's view count, so a child under two attached parents
  // accumulates both counts; detach_view later subtracts the same amount.
  if (_view) child.attach_view(*_view, _view_count);
  // The child's whole subtree counter reaches every ancestor, so walks above will enter it for
  // those events.
  add_counter_up(child._counter);
  child.notify_layout();
}

void Frame::add_counter_up(const EventTypeCounter& counter) {
  _counter.add(counter);
  // A shared ancestor reachable by two routes receives the counter once per route, just as its
  // walk visits the child once per route; subtract_counter_up undoes it the same way.
  for (Frame* parent : _parents) parent->add_counter_up(counter);
}

void Frame::subtract_counter_up(const EventTypeCounter& counter) {
  _counter.subtract(counter);
  for (Frame* parent : _parents) parent->subtract_counter_up(counter);
}

Frame::ChildList::iterator Frame::find_present(const Frame& child) {
  return std::find_if(_children.begin(), _children.end(),
                      [&](const FramePtrOrder& e) { return e._state == 1 && e._frame == &child; });
}

// The entry is emptied instead of erased, so a walk in propagate that holds iterators stays valid;
// the bin compacts the list later.
void Frame::empty_entry(ChildList::iterator it) {
  it->_frame = nullptr;
  it->_state = 0;
  FrameBin::use_instance().mark_for_compaction(*this);
}

void Frame::drop_paths_below(const Frame& parent, const Frame& child) {
  // Each manager in the child's subtree drops hover paths that pass through the removed edge,
  // decrementing inside counts without any exit callbacks.
  _round_trip_mgr.drop_paths(parent, child);
  for (auto& entry : _children)
    if (entry._state == 1 && entry._frame) entry._frame->drop_paths_below(parent, child);
}

void Frame::detach_child(Frame& child) {
  // Counters come off before the child leaves _parents, and its hover paths are dropped while the
  // edge still exists.
  subtract_counter_up(child._counter);
  child.drop_paths_below(*this, child);
  auto p = std::find(child._parents.begin(), child._parents.end(), this);
  if (p != child._parents.end()) child._parents.erase(p);
  child.notify_layout();
  // Only an attached parent detaches, with the same count it passed to attach_view.
  if (_view_count > 0) child.detach_view(_view_count);
}

void Frame::remove(Frame& child) {
  auto it = find_present(child);
  // Removing a frame that is not a present child does nothing.
  if (it == _children.end()) return;
  detach_child(child);
  empty_entry(it);
}

void Frame::remove_all() {
  for (auto it = _children.begin(); it != _children.end(); ++it) {
    if (it->_state != 1 || !it->_frame) continue;
    detach_child(*it->_frame);
    empty_entry(it);
  }
}

void Frame::remove_from_parents() {
  // The loop ends because each pass removes the front parent, either through detach_child or
  // directly.
  while (!_parents.empty()) {
    Frame* parent = _parents.front();
    auto it = parent->find_present(*this);
    if (it == parent->_children.end()) {
      // Not listed although registered: forget the parent rather than loop.
      _parents.erase(_parents.begin());
      continue;
    }
    parent->detach_child(*this);
    parent->empty_entry(it);
  }
}

void Frame::set_view_root(View& view) {
  _is_root = true;
  // A root attaches with a count of 1, and the count reaches the whole subtree through the
  // recursion.
  attach_view(view, 1);
  notify_layout();
}

void Frame::attach_view(View& view, int count) {
  // Only the first attach sets the view and replays, in order, the timer requests queued while the
  // frame had none. Swapping empties the queue first; because _view is now set, new requests go
  // straight to the view.
  if (!_view) {
    _view = &view;
    _view->notify_layout_changed();
    std::vector<PendingRequest> pending;
    pending.swap(_pending_requests);
    for (const auto& request : pending) {
      if (request._kind == 0) view.add_timer(request._delegate);
      else if (request._kind == 1) view.add_timer(request._delegate, request._delay);
      else view.remove_timer(request._delegate);
    }
  }
  // When a view is already set, the argument only adds to the count for this frame and its
  // children.
  _view_count += count;
  for (auto& entry : _children)
    if (entry._state == 1 && entry._frame) entry._frame->attach_view(view, count);
}

void Frame::detach_view(int count) {
  // Children detach before this frame. When the count reaches zero or below, it is clamped to 0
  // and the view forgets this frame.
  for (auto& entry : _children)
    if (entry._state == 1 && entry._frame) entry._frame->detach_view(count);
  _view_count -= count;
  if (_view_count <= 0 && _view) {
    _view_count = 0;
    View* view = _view;
    view->forget_frame(*this);
    _view = nullptr;
  }
}

void Frame::set_child_order(Frame& child, int order) {
  auto it = find_present(child);
  // An order given for an absent child is ignored. It takes effect only at the next sort_children.
  if (it != _children.end()) it->_order = order;
}

void Frame::set_order_in_parents(int order) {
  for (Frame* parent : _parents) parent->set_child_order(*this, order);
}

void Frame::sort_children() {
  // list::sort keeps equal orders in their existing order. The flag makes visit_child stop a walk
  // in progress, because the order of the entries changed under it.
  _children.sort();  // stable
  if (_iterating) _children_resorted = true;
}

bool Frame::contains(const Frame& frame) const {
  return std::any_of(_children.begin(), _children.end(),
                     [&](const FramePtrOrder& e) { return e._state == 1 && e._frame == &frame; });
}

bool Frame::has_parent(const Frame& frame) const {
  return std::find(_parents.begin(), _parents.end(), &frame) != _parents.end();
}

void Frame::add_event_dispatcher(EventDispatcher& dispatcher) {
  _dispatchers.push_back(&dispatcher);
  EventTypeCounter declared;
  dispatcher.declare_event_types(declared);
  // The declared types are added along every route to the root, so walks reach this frame for
  // those events; removal asks the dispatcher again and subtracts.
  add_counter_up(declared);
}

void Frame::remove_event_dispatcher(EventDispatcher& dispatcher) {
  auto it = std::find(_dispatchers.begin(), _dispatchers.end(), &dispatcher);
  if (it == _dispatchers.end()) return;
  _dispatchers.erase(it);
  EventTypeCounter declared;
  dispatcher.declare_event_types(declared);
  subtract_counter_up(declared);
}

void Frame::set_origin(const wexa::Point& origin) {
  // Each setter calls notify_layout only on a real change.
  if (origin == _origin) return;
  _origin = origin;
  notify_layout();
}

void Frame::set_bounds_origin(const wexa::Point& origin) {
  if (origin == _bounds_origin) return;
  _bounds_origin = origin;
  notify_layout();
}

void Frame::set_size(const wexa::Size& size) {
  if (size == _size) return;
  _size = size;
  notify_layout();
}

void Frame::set_margin(const wexa::Rect& margin) {
  if (margin == _margin) return;
  _margin = margin;
  notify_layout();
}

void Frame::set_no_clip() {
  if (!_bounds_test) return;
  // With the bounds test off, visit_child counts every position as a hit for this frame.
  _bounds_test = false;
  notify_layout();
}

void Frame::enable(bool enabled) {
  if (enabled == _enabled) return;
  _enabled = enabled;
  notify_layout();
}

void Frame::set_mark(int mark) {
  // propagate pushes this mark, with the frame's dynamic type, onto the event before walking the
  // children.
  _has_mark = true;
  _mark = mark;
}

void Frame::capture_mouse() {
  if (_view) _view->capture_mouse_path();
}

void Frame::release_mouse() {
  // Only the frame that holds the capture can release it; from any other frame this is a no-op.
  if (_view && _view->get_mouse_capture_holder() == this) _view->release_mouse_capture();
}

void Frame::give_mouse_capture() {
  if (_view) _view->give_mouse_capture(*this);
}

void Frame::capture_keyboard() {
  if (_view) _view->capture_keyboard_path();
}

void Frame::give_keyboard_focus() {
  if (_view) _view->give_keyboard_focus(*this);
}

void Frame::release_keyboard() {
  if (_view && _view->get_keyboard_focus_holder() == this) _view->release_keyboard_focus();
}

void Frame::set_next_focus(Frame& other) {
  // The old next no longer comes back here: left pointing at this frame, a
  // Shift+Tab from it could reach this frame after it is gone.
  if (_next_focus && _next_focus != &other && _next_focus->_prev_focus == this) _next_focus->_prev_focus = nullptr;
  // Example: with A.next = B, set_next_focus(C) clears B's prev if it was A, removes A from B's
  // _focus_from and sets C's prev to A. Calling it again with the same frame still leaves A listed
  // once.
  if (_next_focus) std::erase(_next_focus->_focus_from, this);
  _next_focus = &other;
  other._focus_from.push_back(this);
  other._prev_focus = this;
}

void Frame::give_keyboard_focus_to_next() {
  if (_view && _next_focus) _view->give_keyboard_focus(*_next_focus);
}

void Frame::give_keyboard_focus_to_prev() {
  if (_view && _prev_focus) _view->give_keyboard_focus(*_prev_focus);
}

void Frame::add_timer(const util::Delegate& delegate) {
  if (_view) _view->add_timer(delegate);
  else _pending_requests.push_back(PendingRequest{delegate, 0, 0});
}

void Frame::add_timer(const util::Delegate& delegate, double delay) {
  if (_view) _view->add_timer(delegate, delay);
  else _pending_requests.push_back(PendingRequest{delegate, 1, delay});
}

void Frame::remove_timer(const util::Delegate& delegate) {
  if (_view) _view->remove_timer(delegate);
  else _pending_requests.push_back(PendingRequest{delegate, 2, 0});
}

bool Frame::is_pointer_inside(Event& event) {
  // A frame with no hover path counts as outside even when the point lies in its rectangle, which
  // starts at _bounds_origin.
  if (_inside_count <= 0) return false;
  return wexa::Rect(_bounds_origin, _size).is_inside(event.use_mouse().use_location().get());
}

void Frame::dispose() {
  // A second dispose does nothing.
  if (!_alive) return;
  _alive = false;
  FrameBin::use_instance().add(*this);
}

void Frame::compact() {
  // The bin runs this after the event, once no walk holds iterators into the list.
  _children.remove_if([](const FramePtrOrder& e) { return e._state != 1; });
}

void Frame::dispatch(Event& event) {
  // By index: a handler may add or remove dispatchers of this frame.
  for (size_t i = 0; i < _dispatchers.size(); ++i) {
    _dispatchers[i]->dispatch(event);
    if (event.is_stop_dispatch()) break;
  }
  // The stop flag is cleared so it does not carry over to the next frame.
  event.set_stop_dispatch(false);
}

bool Frame::own_dispatch(Event& event) {
  dispatch(event);
  // True means the children should still be reached: the event is not caught and no handler has
  // already called propagate, which sets _propagated.
  return !event.is_caught() && !_propagated;
}

void Frame::process(Event& event) {
  // Cleared on each process call so propagate runs at most once per call.
  _propagated = false;
  event.set_propagation_index(0);
  const bool want = wants(event);
  if (event.get_type() != Event::Type_MOUSE_MOVE) {
    if (!want) {
      // Even when the subtree wants nothing, propagate still runs; visit_child then skips every
      // child whose counter also wants nothing.
      propagate(event);
    } else if (event.has_target_path()) {
      // A targeted event is dispatched only at its target; frames on the way only pass it down.
      if (event.is_at_target()) dispatch(event);
      else propagate(event);
    } else if (own_dispatch(event)) {
      propagate(event);
    }
    return;
  }
  if (event.has_target_path()) {
    if (event.is_at_target()) {
      if (want) dispatch(event);
    } else {
      propagate(event);
    }
    return;
  }
  // Hovering.
  const bool inside = event.is_pointer_inside() && !event.is_caught();
  // Enter and leave are tracked only on pass 1, and never for the frame that holds the mouse
  // capture.
  const bool enter_leave = event.get_pass() == 1 && !(_view && _view->get_mouse_capture_holder() == this);
  bool may_run;
  if (inside) {
    if (enter_leave && _round_trip_mgr.enter(event)) mouse_entered(event);
    may_run = true;
  } else {
    // Outside the frame, only pass 2 runs its handlers.
    may_run = event.get_pass() == 2;
  }
  bool go_on = true;
  if (may_run && want) go_on = own_dispatch(event);
  // Children are walked even from outside so that they can record their own leaves. Because the
  // leave check comes after, children get mouse_exited before their parent, while enter runs
  // parent first.
  if (go_on) propagate(event);
  if (!inside && enter_leave && _round_trip_mgr.leave(event)) mouse_exited(event);
}

void Frame::propagate(Event& event) {
  if (_propagated) return;
  _propagated = true;

  Event::Path saved_target;
  const bool at_target = event.has_target_path() && event.is_at_target();
  // At the target, the target path is moved out while the children are walked and restored at the
  // end.
  if (at_target) saved_target.swap(event.use_target_path());

  _iterating = true;
  _children_resorted = false;
  if (_has_mark) event.push_mark(&typeid(*this), _mark);

  const bool positional = event.is_positional();
  wexa::Point pos(0, 0);
  if (positional) pos = event.use_mouse().use_location().get();
  // Kept because visit_child overwrites the pointer-inside flag for each child.
  const bool parent_inside = event.is_pointer_inside();

  auto walk = [&](auto it, auto end) {
    auto skip = [&](auto i) {
      while (i != end && i->_state != 1) ++i;
      return i;
    };
    it = skip(it);
    while (it != end) {
      // next is found before the visit, so the walk still advances if a handler empties the
      // current entry; list iterators stay valid because entries are not erased.
      auto next = skip(std::next(it));
      // A handler may have emptied this entry since it was found.
      if (it->_state == 1 && it->_frame && !visit_child(*it->_frame, event, pos, positional, parent_inside)) break;
      it = next;
    }
  };
  if (event.get_direction() == Event::Direction_FORWARD) walk(_children.begin(), _children.end());
  else walk(_children.rbegin(), _children.rend());

  _iterating = false;
  _children_resorted = false;
  if (at_target) event.use_target_path().swap(saved_target);
}

bool Frame::visit_child(Frame& c, Event& event, const wexa::Point& pos, bool positional, bool parent_inside) {
  // Returning true moves on to the next sibling.
  if (!c.wants(event)) return true;
  bool hit = true;
  if (c._bounds_test) {
    wexa::Rect r(c._origin + wexa::Size(c._bounds_origin.x, c._bounds_origin.y), c._size);
    if (!c._margin.is_zero()) {
      // The margin is in window units: map it into this frame's space.
      wexa::Size u(1, 0);
      wexa::Size v(0, 1);
      event.window_to_local(u);
      event.window_to_local(v);
      const float sx = u.w + v.w;
      const float sy = v.h - u.h;
      r.x -= c._margin.x * sx;
      r.y -= c._margin.y * sy;
      r.w += (c._margin.x + c._margin.w) * sx;
      r.h += (c._margin.y + c._margin.h) * sy;
    }
    hit = r.is_inside(pos);
    if (_clip_active) {
      // The clip rectangle is offset by the child's origin and bounds origin; a hit must fall in
      // both rectangles.
      wexa::Rect clip(c._origin + wexa::Size(c._bounds_origin.x + _clip.x, c._bounds_origin.y + _clip.y),
                      _clip.get_size());
      hit = hit && clip.is_inside(pos);
    }
  }
  const bool visit = positional ? hit : true;
  // Non-positional events always visit. Moves and targeted events visit even on a miss, so leaves
  // and targets are reached, with pointer-inside cleared.
  const bool do_visit = visit || event.get_type() == Event::Type_MOUSE_MOVE || event.has_target_path();
  event.set_pointer_inside(parent_inside && hit);
  if (do_visit) {
    // Path, then level, then translation into the child's space, undone in reverse order; a
    // disabled child is skipped but the pushes still balance.
    event.push_path(c);
    event.push_level();
    event.translate(c._origin.x, c._origin.y);
    if (c._enabled) c.process(event);
    event.pop_level();
    event.pop_path();
  }
  // The walk stops when a handler stopped propagation or re-sorted this list during the visit.
  return !event.is_propagation_stopped() && !_children_resorted;
}

}  // namespace nuv::ulix
