// A bundle with a place: bounds, a margin, visibility, the enabled state,
// two layout parameters and the animation used when it resizes itself. The
// concrete widget shows geometry and state on its frame and primitive
// through the do_ operations. A change that needs new layout asks the
// nearest embedder up the tree (WidgetEmbedderBase).
//
// GUI thread only.
#pragma once

#include "nuv/dravo/TransitionFunction.h"
#include "nuv/wexa/Bundle.h"
#include "nuv/wexa/Rect.h"

namespace nuv::wexa {

class WidgetBase : public Bundle {
 public:
  WidgetBase();
  ~WidgetBase() override = default;

  virtual float get_value_a() { return _value_a; }
  virtual float get_value_b() { return _value_b; }
  // Passed up to the nearest widget; embedders queue themselves.
  virtual void invalidate_layout();
  // Stores the size and resizes with the widget's own animation.
  virtual bool set_size(const Size& size);
  virtual void notify_hook() {}
  virtual void get_layout_bounds(Rect& out) = 0;
  virtual void get_layout_margin(Rect& out) = 0;
  virtual void set_bounds(const Rect& r, double duration, dravo::TransitionFunction transition);
  virtual void do_set_origin(const Point& p, double duration, dravo::TransitionFunction transition) = 0;
  virtual void do_set_size(const Size& s, double duration, dravo::TransitionFunction transition) = 0;
  virtual bool do_set_enabled(bool enabled) = 0;
  virtual bool do_set_visible(bool visible) = 0;
  virtual void do_set_frame_enabled(bool enabled) = 0;

  void set_visible(bool visible);
  void hide() { set_visible(false); }
  bool is_visible() const { return _visible; }
  void set_enabled(bool enabled);
  void disable() { set_enabled(false); }
  bool is_enabled() const { return _enabled; }

  void set_value_a(float v);
  void set_value_b(float v);
  void set_margin(const Rect& margin);
  // The widget's own margin plus the one set here, member by member.
  void get_margin(Rect& out);
  void set_offset(float x, float y);

  void set_transition(double duration, dravo::TransitionFunction transition);
  void set_transition_quarter() { set_transition(0.25, dravo::transition_linear); }
  void set_transition_eighth() { set_transition(0.125, dravo::transition_linear); }
  void set_transition_none() { set_transition(0, dravo::transition_step_end); }
  double get_duration() const { return _duration; }
  dravo::TransitionFunction get_transition() const { return _transition; }

  void move_to(const Rect& r, double duration, dravo::TransitionFunction transition);
  void set_origin(const Point& p, double duration, dravo::TransitionFunction transition);
  void resize(const Size& s, double duration, dravo::TransitionFunction transition);
  const Rect& get_bounds() const { return _bounds; }
  Size get_bounds_size() const { return _bounds.get_size(); }
  WidgetBase* find_parent_widget() const;

 private:
  bool _visible = true;
  bool _enabled = true;
  float _value_a = 0;
  float _value_b = 0;
  Rect _margin;
  float _offset_x = 0;
  float _offset_y = 0;
  double _duration = 0;
  dravo::TransitionFunction _transition = dravo::transition_step_end;
  Rect _bounds;
};

}  // namespace nuv::wexa
