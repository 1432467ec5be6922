// The linear control: a handle that slides along a track of a given pixel
// length, horizontal or vertical (value 1 at the right or the top), over an
// optional track texture that scrolls and cross-fades between its frames as
// the value changes. It drags and jogs as the knob does with the axes turned
// to the track: along it coarse, across it fine; a press on the track beside
// the handle jogs towards the press. GUI thread.
//
// Layer bits: 2 back, 4 front, 8 selected, 16 arrow (while dragging); the
// handle is always drawn.
//
//   pengui::Fader fader(pengui::Point(10, 200), &listener, 0.0, pengui::Point(20, 120));
//   fader.set_orientation(1);          // vertical
//   fader.set_pixel_range(100);
//   fader.set_handle_pic(handle);      // its anchor follows the value
#pragma once

#include <vector>

#include "pengui/PotControl.h"

namespace pengui {

class Fader : public PotControl {
 public:
  Fader(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Point& size);
  // A hit box given as a rectangle around the origin.
  Fader(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Rect& box);

  int32_t handle_redraw(Redraw& msg) override;
  int32_t handle_mouse_move(MouseMove& msg) override;
  int32_t handle_mouse_click(MouseClick& msg) override;

  // None of these redraws.
  void set_handle_pic(const Picture& pic) { _handle_pic = pic; }
  void set_pixel_range(int range) { _pixel_range = range; }
  void set_fine_factor(float factor) { _fine_factor = factor; }
  void set_acceleration(float acceleration) { _acceleration = acceleration; }
  // Pixels a drag needs for the whole range; -1: the pixel range.
  void set_drag_range(int range) { _drag_range = range; }
  // 0 horizontal, any other value vertical.
  void set_orientation(int orientation);
  void set_selected_follows_handle(bool flag) { _selected_follows_handle = flag; }
  void set_selected_on_top(bool flag) { _selected_on_top = flag; }
  void set_highlights_follow_handle(bool flag) { _highlights_follow_handle = flag; }
  // Every press drags; the track never jogs.
  void set_handle_hit_anywhere(bool flag) { _handle_hit_anywhere = flag; }
  // Frame 0 is centred at the origin value; one period runs through every
  // frame while the texture moves by the travel in pixels.
  void set_texture_origin(float value) { _texture_origin = value; }
  void set_texture_period(float value) { _texture_period = value; }
  void set_texture_travel(float pixels) { _texture_travel = pixels; }
  void set_nbr_textures(int n);
  void set_texture_pic(int index, const Picture& pic);

  // The handle's anchor from the fader origin, and rounded.
  void get_handle_offset(double value, float& x, float& y) const;
  Point get_handle_offset_int(double value) const;

 private:
  enum Layer { kBack = 2, kFront = 4, kSelected = 8, kArrow = 16 };

  // In the enhanced mouse mode the cursor reappears on the handle.
  void before_release() override;
  void draw_selected(const Rect& r, float hx, float hy, RenderingBufferInterface& buffer);
  void draw_texture(const Rect& r, RenderingBufferInterface& buffer);
  int32_t drag_range() const { return _drag_range == -1 ? _pixel_range : _drag_range; }

  Picture _handle_pic;
  float _fine_factor = 0;
  float _acceleration = 0;
  int _pixel_range = 200;
  int _orientation = 1;
  bool _selected_follows_handle = false;
  bool _selected_on_top = false;
  bool _highlights_follow_handle = false;
  bool _handle_hit_anywhere = false;
  int _drag_range = -1;
  std::vector<Picture> _textures;
  double _texture_origin = 0;
  double _texture_period = 1.0;
  double _texture_travel = 0;
  Point _along{0, -1};
  Point _across{1, 0};
};

}  // namespace pengui
