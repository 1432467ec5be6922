// A menu item for the tests: a menu widget of a fixed size, drawn as a
// filled rectangle, that notes where its menu puts it.
#pragma once

#include "nuv/dravo/AutoPrimPtr.h"
#include "nuv/dravo/RectFilled.h"
#include "nuv/ulix/Color.h"
#include "nuv/wexa/WidgetMenuBase.h"

namespace wexa_test {

class MenuItem : public nuv::wexa::WidgetMenuBase {
 public:
  MenuItem(float w, float h, const nuv::ulix::Color& color = nuv::ulix::Color(1.f, 0.5f, 0.5f, 0.5f))
      : _w(w), _h(h), _rect(new nuv::dravo::RectFilled) {
    _rect->_color = color;
    set_primitive(*_rect);
  }
  void get_layout_bounds(nuv::wexa::Rect& out) override { out = nuv::wexa::Rect(0, 0, _w, _h); }
  void get_layout_margin(nuv::wexa::Rect& out) override { out = nuv::wexa::Rect(); }
  void do_set_origin(const nuv::wexa::Point& p, double duration, nuv::dravo::TransitionFunction t) override {
    placed_at = p;
    _rect->_position.post_clear_key_frames();
    _rect->_position.start_transition(p, duration, t);
  }
  void do_set_size(const nuv::wexa::Size& s, double duration, nuv::dravo::TransitionFunction t) override {
    sized_to = s;
    _rect->_size.post_clear_key_frames();
    _rect->_size.start_transition(s, duration, t);
  }
  bool do_set_enabled(bool) override { return true; }
  bool do_set_visible(bool visible) override {
    _rect->_visible = visible;
    return true;
  }
  void do_set_frame_enabled(bool) override {}

  // Where the menu last put it; (-1, -1) while never placed.
  nuv::wexa::Point placed_at{-1, -1};
  nuv::wexa::Size sized_to;

 private:
  float _w;
  float _h;
  nuv::dravo::AutoPrimPtr<nuv::dravo::RectFilled> _rect;
};

}  // namespace wexa_test
