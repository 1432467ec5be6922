#include "TalGuiMain.h"

#include "TalvioGui.h"
#include "dsp/ParamCutFreq.h"
#include "mppi/DspInterface.h"
#include "mppi/MetaControl.h"
#include "pengui/CtrlGroupItem.h"

namespace {

using pengui::Point;
using pengui::Rect;

constexpr int kFieldColor = 0x231E16;

}  // namespace

int TalGuiMain::init(TalvioGui& gui) {
  set_gui(&gui);
  struct Pair {
    pengui::ControlInterface& control;
    NumValListener& listener;
    pengui::TextBox& box;
    NumValTbListener& tb_listener;
  };
  const Pair pairs[] = {{_knob_a, _listener_a, _text_a, _tb_listener_a}, {_knob_b, _listener_b, _text_b, _tb_listener_b},
                        {_spin_c, _listener_c, _text_c, _tb_listener_c}, {_knob_d, _listener_d, _text_d, _tb_listener_d},
                        {_knob_f, _listener_f, _text_f, _tb_listener_f}, {_knob_g, _listener_g, _text_g, _tb_listener_g}};
  for (const Pair& p : pairs) {
    p.control.set_listener(&p.listener);
    p.box.set_listener(&p.tb_listener);
    p.listener.set_partner(&p.tb_listener);
    p.tb_listener.set_partner(&p.listener);
  }
  _flipflop_e.set_listener(&_listener_e);
  _fader_h.set_listener(&_listener_h);
  return 0;
}

void TalGuiMain::setup_knob_11(pengui::Knob& knob) {
  TalvioGui& gui = *get_gui();
  knob.set_back_pic(gui.use_picture("kn_11_p"));
  knob.set_face_angle_offset(1.0f / 128);
  knob.set_face_angle_step(1.0f / 32);
  knob.set_nbr_face_pics(4);
  const char* const faces[] = {"kn_11_0", "kn_11_1", "kn_11_2", "kn_11_3"};
  for (int i = 0; i < 4; ++i) knob.set_face_pic(i, gui.use_picture(faces[i]));
  knob.set_face_rotation(true);
  knob.set_pointer_pic(gui.use_picture("kn_11_spn"));
  knob.set_arrow_pic(gui.use_picture("arw_middlesize"));
  knob.set_pixel_range(256);
  knob.set_fine_factor(1.0f / 32);
  knob.set_angle_range(0.625f, -0.75f);
  knob.set_pointer_radius(25);
  knob.set_acceleration(1.0f);
  knob.set_pointer_rotation(true);
  knob.set_bounding_box(Rect(-48, -48, 48, 48));
}

void TalGuiMain::setup_knob_12(pengui::Knob& knob) {
  TalvioGui& gui = *get_gui();
  knob.set_back_pic(gui.use_picture("kn_12_p"));
  knob.set_face_angle_offset(0.0f);
  knob.set_face_angle_step(1.0f / 7);
  knob.set_nbr_face_pics(8);
  const char* const faces[] = {"kn_12_0", "kn_12_1", "kn_12_2", "kn_12_3", "kn_12_4", "kn_12_5", "kn_12_6", "kn_12_7"};
  for (int i = 0; i < 8; ++i) knob.set_face_pic(i, gui.use_picture(faces[i]));
  knob.set_face_rotation(true);
  knob.set_pointer_pic(gui.use_picture("kn_12_spn"));
  knob.set_arrow_pic(gui.use_picture("arw_littlesize"));
  knob.set_pixel_range(256);
  knob.set_fine_factor(1.0f / 32);
  knob.set_angle_range(0.625f, -0.75f);
  knob.set_pointer_radius(15);
  knob.set_acceleration(1.0f);
  knob.set_pointer_rotation(true);
  knob.set_bounding_box(Rect(-26, -26, 27, 27));
}

void TalGuiMain::setup_wide_field(pengui::TextBox& box) {
  box.set_font(get_gui()->use_font(0));
  box.set_text_position(Point(36, 0));
  box.set_editable(true);
  box.set_text_area(Point(72, 12));
  box.set_alignment(1);
  box.set_color(kFieldColor);
  box.set_text("1234567");
  box.set_bounding_box(Rect(-36, 0, 36, 12));
}

void TalGuiMain::setup_narrow_field(pengui::TextBox& box) {
  box.set_font(get_gui()->use_font(0));
  box.set_text_position(Point(12, 0));
  box.set_editable(true);
  box.set_text_area(Point(24, 12));
  box.set_alignment(1);
  box.set_color(kFieldColor);
  box.set_text("12");
  box.set_bounding_box(Rect(-12, 0, 12, 12));
}

void TalGuiMain::setup_flipflop(pengui::FlipFlop& flipflop) {
  TalvioGui& gui = *get_gui();
  flipflop.set_nbr_states(2);
  flipflop.set_state_pic(0, gui.use_picture("ff_11_1"));
  flipflop.set_state_pic(1, gui.use_picture("ff_11_0"));
  flipflop.set_transition_time(0.3);
  flipflop.set_bounding_box(Rect(-12, -26, 16, 15));
}

void TalGuiMain::bind(int index, pengui::ControlInterface& control, mppi::ListenerBase& listener) {
  TalvioGui& gui = *get_gui();
  mppi::NormalizedParamInterface* param_ptr = &gui.get_dsp()->use_param(index);
  listener.set_param(index, param_ptr);
  listener.set_param_host(gui.get_host());
  listener.set_param_table(gui.use_param_table());
  mppi::MetaControl* table_ptr = *gui.use_param_table();
  if (table_ptr && index < gui.get_nbr_param()) table_ptr[index].bind(&control, &listener);
}

int TalGuiMain::layout() {
  TalvioGui& gui = *get_gui();

  setup_knob_11(_knob_a);
  setup_wide_field(_text_a);
  _knob_a.set_position(Point(150, 163));
  _text_a.set_position(Point(144, 217));
  bind(0, _knob_a, _listener_a);

  setup_knob_12(_knob_b);
  setup_wide_field(_text_b);
  _knob_b.set_position(Point(40, 226));
  _text_b.set_position(Point(40, 263));
  bind(1, _knob_b, _listener_b);

  _spin_c.set_up_pic(gui.use_picture("sp_03_up_0"));
  _spin_c.set_up_pressed_pic(gui.use_picture("sp_03_up_1"));
  _spin_c.set_handle_pic(gui.use_picture("sp_03_hnd_0"));
  _spin_c.set_handle_pressed_pic(gui.use_picture("sp_03_hnd_1"));
  _spin_c.set_down_pic(gui.use_picture("sp_03_dwn_0"));
  _spin_c.set_down_pressed_pic(gui.use_picture("sp_03_dwn_1"));
  // The band count has 16 values: one step is one band.
  _spin_c.set_step(1.0 / 15);
  _spin_c.set_fast_step(1.0 / 15);
  _spin_c.set_bounding_box(Rect(-21, -32, 25, 34));
  setup_narrow_field(_text_c);
  _spin_c.set_position(Point(66, 50));
  _text_c.set_position(Point(32, 41));
  bind(2, _spin_c, _listener_c);

  setup_knob_12(_knob_d);
  setup_wide_field(_text_d);
  _knob_d.set_position(Point(260, 100));
  _text_d.set_position(Point(260, 147));
  bind(3, _knob_d, _listener_d);

  setup_flipflop(_flipflop_e);
  _flipflop_e.set_position(Point(256, 40));
  bind(4, _flipflop_e, _listener_e);

  setup_knob_12(_knob_f);
  setup_wide_field(_text_f);
  _knob_f.set_position(Point(40, 100));
  _text_f.set_position(Point(40, 156));
  bind(5, _knob_f, _listener_f);

  setup_knob_12(_knob_g);
  setup_wide_field(_text_g);
  _knob_g.set_position(Point(260, 226));
  _text_g.set_position(Point(260, 263));
  bind(6, _knob_g, _listener_g);

  _fader_h.set_handle_pic(gui.use_picture("fd_03"));
  _fader_h.set_orientation(0);
  _fader_h.set_pixel_range(90);
  _fader_h.set_fine_factor(1.0f / 32);
  _fader_h.set_acceleration(1.0f);
  _fader_h.set_bounding_box(Rect(-5, -14, 99, 17));
  _fader_h.set_position(Point(100, 261));
  bind(7, _fader_h, _listener_h);

  setup_flipflop(_flipflop_i);
  _flipflop_i.set_position(Point(147, 87));
  _flipflop_i.set_listener(&_listener_i);
  mppi::MetaControl* table_ptr = *gui.use_param_table();
  _listener_i.set_param(table_ptr ? dynamic_cast<ParamCutFreq*>(table_ptr[0].get_param()) : nullptr);
  _listener_i.set_value_listener(&_listener_a);
  _listener_i.set_knob(&_knob_a);

  pengui::CtrlGroupItem& group = gui.use_main_group();
  pengui::ControlInterface* const order[] = {&_spin_c, &_flipflop_e, &_knob_f, &_text_f, &_knob_g,
                                             &_text_g, &_fader_h,    &_knob_a, &_text_a, &_knob_b,
                                             &_text_b, &_text_c,     &_knob_d, &_text_d, &_flipflop_i};
  for (pengui::ControlInterface* control_ptr : order) group.push_back_control(*control_ptr);
  return 0;
}

void TalGuiMain::stop_interactions() {
  pengui::ControlInterface* const controls[] = {&_knob_a, &_text_a, &_knob_b, &_text_b, &_spin_c,
                                                &_text_c, &_knob_d, &_text_d, &_flipflop_e, &_knob_f,
                                                &_text_f, &_knob_g, &_text_g, &_fader_h, &_flipflop_i};
  for (pengui::ControlInterface* control_ptr : controls) control_ptr->stop_interaction();
}
