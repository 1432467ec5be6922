// The rotary control: a dial whose value (0 to 1) shows as a face chosen from
// picture frames by angle (optionally turned by the angle the frame does not
// show) and a pointer on a circle. A vertical drag changes the value coarsely,
// a horizontal one finely; a press in one of the two lower corners jogs the
// value down or up at a speed; a double click resets it to the default. The
// interaction is PotControl's. GUI thread.
//
// Layer bits: 1 pointer, 2 back, 4 selected, 8 arrow (while dragging),
// 16 pointer back, 32 front.
//
//   pengui::Knob knob(pengui::Point(40, 40), &listener, 0.5, pengui::Point(31, 31));
//   knob.set_nbr_face_pics(64);
//   for (int i = 0; i < 64; ++i) knob.set_face_pic(i, face[i]);
//   knob.set_pointer_pic(dot);
//   knob.set_pointer_radius(12);
//   group.push_back_control(knob);
#pragma once

#include <vector>

#include "pengui/FrameList.h"
#include "pengui/PotControl.h"

namespace pengui {

class Knob : public PotControl {
 public:
  // relative_position: the knob origin (the dial's centre) in its group;
  // size: the hit box from that origin.
  Knob(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Point& size);
  // A hit box given as a rectangle around the origin.
  Knob(const Point& relative_position, EventListenerInterface* listener_ptr, double value, const Rect& box);

  int32_t handle_redraw(Redraw& msg) override;
  int32_t handle_mouse_move(MouseMove& msg) override;
  int32_t handle_mouse_click(MouseClick& msg) override;

  // None of these redraws.
  void set_face_angle_offset(float turns) { _face_angle_offset = turns; }
  void set_face_angle_step(float turns) { _face_angle_step = turns; }
  void set_face_rotation(bool flag) { _face_rotation = flag; }
  void set_pointer_pic(const Picture& pic);
  void set_pointer_back_pic(const Picture& pic);
  void clear_pointer_back_pic() { _layer_mask &= ~kPointerBack; }
  void set_pointer_back_offset(float dx, float dy) {
    _pointer_back_dx = dx;
    _pointer_back_dy = dy;
  }
  void set_pixel_range(int range) { _pixel_range = range; }
  void set_fine_factor(float factor) { _fine_factor = factor; }
  // Pointer angle = start + sweep x value, in counter-clockwise turns from the positive x axis.
  void set_angle_range(float start, float sweep) {
    _angle_start = start;
    _angle_sweep = sweep;
  }
  void set_pointer_radius(float radius) { _pointer_radius = radius; }
  void set_acceleration(float acceleration) { _acceleration = acceleration; }
  void set_pointer_rotation(bool flag) { _pointer_rotation = flag; }
  // A new size makes every face frame invalid; the face count becomes n in any case.
  void set_nbr_face_pics(int n);
  void set_face_pic(int index, const Picture& pic) { _faces.set_pic(index, pic); }
  void clear_face_pic(int index) { _faces.clear_pic(index); }

 private:
  enum Layer { kPointer = 1, kBack = 2, kSelected = 4, kArrow = 8, kPointerBack = 16, kFront = 32 };

  Picture _pointer_pic;
  Picture _pointer_back_pic;
  FrameList _faces;
  int _face_count = 1;
  float _face_angle_offset = 0;
  float _face_angle_step = 1.0f;
  float _fine_factor = 0;
  float _angle_start = 0.625f;
  float _angle_sweep = -0.75f;
  float _pointer_radius = 0;
  float _acceleration = 1.0f;
  float _pointer_back_dx = 0;
  float _pointer_back_dy = 0;
  int _pixel_range = 200;
  bool _pointer_rotation = false;
  bool _face_rotation = false;
};

}  // namespace pengui
