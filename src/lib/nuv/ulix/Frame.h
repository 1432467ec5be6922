// A node of a view's input tree. Frames do not draw: they carry a hit
// rectangle, dispatchers and children, and decide which frames an event
// reaches and in which coordinate space. A frame may hang under several
// parents, so events name frames by their path from the root.
//
//   nuv::ulix::AutoFramePtr<nuv::ulix::Frame> zone(new nuv::ulix::Frame("zone"));
//   zone->set_origin(wexa::Point(10, 10));
//   zone->set_size(wexa::Size(40, 20));
//   zone->add_event_dispatcher(_dispatcher);
//   view.get_root().push_back(*zone);
#pragma once

#include <list>
#include <set>
#include <string>
#include <vector>

#include "nuv/ulix/CursorLink.h"
#include "nuv/ulix/Event.h"
#include "nuv/ulix/EventTypeCounter.h"
#include "nuv/util/Delegate.h"
#include "nuv/wexa/Point.h"
#include "nuv/wexa/Rect.h"
#include "nuv/wexa/Size.h"

namespace nuv::ulix {

class EventDispatcher;
class Frame;
class View;

// One child entry. An emptied entry stays in the list, skipped by every
// walk, until the frame bin compacts the list after the event.
class FramePtrOrder {
 public:
  FramePtrOrder(Frame* frame, int state, int order) : _frame(frame), _state(state), _order(order) {}
  virtual ~FramePtrOrder() = default;
  FramePtrOrder(const FramePtrOrder&) = default;
  FramePtrOrder& operator=(const FramePtrOrder&) = default;
  bool operator<(const FramePtrOrder& other) const { return _order < other._order; }

  Frame* _frame;
  int _state;  // 1 present, 0 removed
  int _order;
};

// Walks the present entries of a child list.
template <class It, class F>
class Frame_iterator {
 public:
  Frame_iterator(It pos, It end) : _pos(pos), _end(end) { skip(); }
  virtual ~Frame_iterator() = default;
  Frame_iterator& operator++() {
    ++_pos;
    skip();
    return *this;
  }
  F* operator*() const { return _pos->_frame; }
  bool operator==(const Frame_iterator& other) const { return _pos == other._pos; }
  bool operator!=(const Frame_iterator& other) const { return _pos != other._pos; }

 private:
  void skip() {
    while (_pos != _end && _pos->_state != 1) ++_pos;
  }
  It _pos;
  It _end;
};

// The paths by which the pointer is inside one frame.
class MouseFrameRoundTripManager {
 public:
  struct PathLess {
    bool operator()(const Event::Path& a, const Event::Path& b) const;
  };
  typedef std::set<Event::Path, PathLess> PathSet;

  explicit MouseFrameRoundTripManager(Frame& frame) : _frame(frame) {}
  virtual ~MouseFrameRoundTripManager() = default;

  // Whether the pointer entered by its first path.
  bool enter(Event& event);
  // Whether the pointer left by its last path.
  bool leave(Event& event);
  // Drops, without telling anyone, the paths that step from parent to child.
  void drop_paths(const Frame& parent, const Frame& child);
  bool is_empty() const { return _paths.empty(); }

 private:
  static void count(const Event::Path& path, int delta);

  Frame& _frame;
  PathSet _paths;
};

class Frame {
 public:
  typedef std::list<FramePtrOrder> ChildList;
  typedef Frame_iterator<ChildList::iterator, Frame> iterator;
  typedef Frame_iterator<ChildList::const_iterator, const Frame> const_iterator;
  typedef Frame_iterator<ChildList::reverse_iterator, Frame> reverse_iterator;
  typedef Frame_iterator<ChildList::const_reverse_iterator, const Frame> const_reverse_iterator;

  // Narrows the hit test of the children to a rectangle while it lives.
  class PropagationClip {
   public:
    PropagationClip(Frame& frame, const wexa::Rect& clip);
    virtual ~PropagationClip();
    PropagationClip(const PropagationClip&) = delete;
    PropagationClip& operator=(const PropagationClip&) = delete;

   private:
    Frame& _frame;
  };

  // The name is kept, not copied.
  explicit Frame(const char* name = nullptr);
  virtual ~Frame();
  // Frames alive in the process (for leak checks).
  static long get_nbr_alive();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  virtual void propagate(Event& event);
  virtual void dispatch(Event& event);
  virtual void layout_changed() {}
  virtual void mouse_entered(Event& event) { (void)event; }
  virtual void mouse_exited(Event& event) { (void)event; }
  virtual void mouse_capture_lost(Event& event) { (void)event; }
  virtual void keyboard_focus_lost(Event& event) { (void)event; }

  // Tree building.
  void push_back(Frame& child);
  void push_front(Frame& child);
  void remove(Frame& child);
  void remove_all();
  void remove_from_parents();
  void set_view_root(View& view);
  void set_child_order(Frame& child, int order);
  void set_order_in_parents(int order);
  void sort_children();
  bool contains(const Frame& frame) const;
  bool has_parent(const Frame& frame) const;
  void add_event_dispatcher(EventDispatcher& dispatcher);
  void remove_event_dispatcher(EventDispatcher& dispatcher);

  iterator begin() { return iterator(_children.begin(), _children.end()); }
  iterator end() { return iterator(_children.end(), _children.end()); }
  const_iterator begin() const { return const_iterator(_children.begin(), _children.end()); }
  const_iterator end() const { return const_iterator(_children.end(), _children.end()); }
  reverse_iterator rbegin() { return reverse_iterator(_children.rbegin(), _children.rend()); }
  reverse_iterator rend() { return reverse_iterator(_children.rend(), _children.rend()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(_children.rbegin(), _children.rend()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(_children.rend(), _children.rend()); }

  const char* get_name() const;
  bool is_alive() const { return _alive; }
  bool is_root() const { return _is_root; }
  View* get_view() const { return _view; }
  int get_view_count() const { return _view_count; }
  const EventTypeCounter& get_counter() const { return _counter; }
  int get_inside_count() const { return _inside_count; }
  const std::vector<Frame*>& get_parents() const { return _parents; }

  // Geometry; each setter does nothing when the value is unchanged.
  void set_origin(const wexa::Point& origin);
  void set_bounds_origin(const wexa::Point& origin);
  void set_size(const wexa::Size& size);
  // (left, top, right, bottom), in window units.
  void set_margin(const wexa::Rect& margin);
  void set_no_clip();
  void disable() { enable(false); }
  void enable(bool enabled);
  bool is_enabled() const { return _enabled; }
  const wexa::Point& get_origin() const { return _origin; }
  const wexa::Size& get_size() const { return _size; }
  const wexa::Point& get_bounds_origin() const { return _bounds_origin; }
  void set_mark(int mark);

  // Capture and focus, forwarded to the view; nothing without one.
  void capture_mouse();
  void release_mouse();
  void give_mouse_capture();
  void capture_keyboard();
  void give_keyboard_focus();
  void release_keyboard();
  void set_next_focus(Frame& other);
  void give_keyboard_focus_to_next();
  void give_keyboard_focus_to_prev();

  // Cursor requests, at the link's priority (forced ones above all).
  CursorLink& use_cursor_link() { return _cursor_link; }
  void set_cursor() { _cursor_link.set_cursor(); }
  void set_cursor(int kind) { _cursor_link.set_cursor(kind); }
  void set_cursor(Cursor* cursor) { _cursor_link.set_cursor(cursor); }
  void set_cursor(const std::string& image_name, wexa::Point hotspot) { _cursor_link.set_cursor(image_name, hotspot); }
  void force_cursor() { _cursor_link.force_cursor(); }
  void force_cursor(int kind) { _cursor_link.force_cursor(kind); }
  void force_cursor(Cursor* cursor) { _cursor_link.force_cursor(cursor); }
  void force_cursor(const std::string& image_name, wexa::Point hotspot) {
    _cursor_link.force_cursor(image_name, hotspot);
  }
  void show_cursor(bool visible) { _cursor_link.show_cursor(visible); }
  void hide_cursor() { _cursor_link.hide_cursor(); }
  void obscure_cursor() { _cursor_link.obscure_cursor(); }
  void release_cursor() { _cursor_link.release_cursor(); }

  // Timers of the view, called with its event; requests made before the
  // frame has a view wait for it.
  void add_timer(const util::Delegate& delegate);
  void add_timer(const util::Delegate& delegate, double delay);
  void remove_timer(const util::Delegate& delegate);

  // The per-frame event algorithm: own dispatch, then the children.
  void process(Event& event);
  bool is_pointer_inside(Event& event);

  // Hands the frame to the frame bin, which deletes it after the event.
  void dispose();

 private:
  friend class FrameBin;
  friend class View;
  friend class MouseFrameRoundTripManager;

  void insert_child(Frame& child, bool front);
  void register_in_child(Frame& child);
  void detach_child(Frame& child);
  void empty_entry(ChildList::iterator it);
  ChildList::iterator find_present(const Frame& child);
  void add_counter_up(const EventTypeCounter& counter);
  void subtract_counter_up(const EventTypeCounter& counter);
  void attach_view(View& view, int count);
  void detach_view(int count);
  void drop_paths_below(const Frame& parent, const Frame& child);
  void notify_layout();
  bool own_dispatch(Event& event);
  bool visit_child(Frame& child, Event& event, const wexa::Point& pos, bool positional, bool parent_inside);
  bool wants(const Event& event) const { return _counter.wants(event); }
  void compact();

  bool _alive = true;
  View* _view = nullptr;
  int _view_count = 0;
  std::vector<Frame*> _parents;
  bool _is_root = false;
  const char* _name;
  ChildList _children;
  wexa::Point _origin;
  wexa::Point _bounds_origin;
  wexa::Size _size;
  wexa::Rect _margin;
  bool _bounds_test = true;
  bool _enabled = true;
  bool _has_mark = false;
  int _mark = 0;
  EventTypeCounter _counter;
  struct PendingRequest {
    util::Delegate _delegate;
    int _kind;  // 0 every tick, 1 once after the delay, 2 removal
    double _delay;
  };
  std::vector<PendingRequest> _pending_requests;
  int _inside_count = 0;
  MouseFrameRoundTripManager _round_trip_mgr{*this};
  std::vector<EventDispatcher*> _dispatchers;
  bool _iterating = false;
  bool _children_resorted = false;
  bool _propagated = false;
  bool _clip_active = false;
  wexa::Rect _clip;
  Frame* _next_focus = nullptr;
  Frame* _prev_focus = nullptr;
  // Every frame whose next focus is this one: several may name the same
  // next, and all of them must let go of it when it is deleted.
  std::vector<Frame*> _focus_from;
  CursorLink _cursor_link;
};

}  // namespace nuv::ulix
