/*
 * Builds the editor's main panel in two calls that must come in order. init stores the editor and
 * wires each control's listener, pairing the value listener of every control that has a number
 * field with its field's listener in both directions. layout then dresses each control from its
 * look, places it, binds it through bind to its parameter and to the editor's parameter table,
 * hooks the note-snap switch to the cutoff knob and fills the main group. layout dereferences the
 * editor that init stored.
 */
#include "TalGuiMain.h"

#include <string>

#include "TalvioGui.h"
#include "dsp/ParamCutFreq.h"
#include "mppi/DspInterface.h"
#include "mppi/MetaControl.h"
#include "pengui/CtrlGroupItem.h"

namespace {

using pengui::Point;
using pengui::Rect;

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
  // Each pair forms a loop: the control's value goes to its field through the listener, and the
  // field's confirmed text goes back to the control through the text-box listener.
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

// Both looks share travel, feel and angle range; only the pictures, face layout, pointer radius
// and hit box differ.
void TalGuiMain::setup_knob(pengui::Knob& knob, const KnobLook& look) {
  TalvioGui& gui = *get_gui();
  const std::string prefix = look.prefix_ptr;
  auto pic = [&](const std::string& suffix) -> pengui::Picture& { return gui.use_picture((prefix + suffix).c_str()); };
  knob.set_back_pic(pic("_p"));
  knob.set_face_angle_offset(look.face_angle_offset);
  knob.set_face_angle_step(look.face_angle_step);
  knob.set_nbr_face_pics(look.nbr_faces);
  // Face pictures are numbered from 0, so the small look's 8 faces are "kn_12_0" to "kn_12_7".
  for (int i = 0; i < look.nbr_faces; ++i) knob.set_face_pic(i, pic("_" + std::to_string(i)));
  knob.set_face_rotation(true);
  knob.set_pointer_pic(pic("_spn"));
  knob.set_arrow_pic(gui.use_picture(look.arrow_pic_ptr));
  knob.set_pixel_range(256);
  knob.set_fine_factor(1.0f / 32);
  knob.set_angle_range(0.625f, -0.75f);
  knob.set_pointer_radius(look.pointer_radius);
  knob.set_acceleration(1.0f);
  knob.set_pointer_rotation(true);
  knob.set_bounding_box(look.box);
}

void TalGuiMain::setup_flipflop(pengui::FlipFlop& flipflop) {
  TalvioGui& gui = *get_gui();
  flipflop.set_nbr_states(2);
  flipflop.set_state_pic(0, gui.use_picture("ff_11_1"));
  flipflop.set_state_pic(1, gui.use_picture("ff_11_0"));
  flipflop.set_transition_time(0.3);
  flipflop.set_bounding_box(Rect(-12, -26, 16, 15));
}

// The listener always gets the parameter, host and table. The control goes into table entry index
// only when the table exists and index is below the parameter count; otherwise the binding is left
// out of the table.
void TalGuiMain::bind(int index, pengui::ControlInterface& control, mppi::ListenerBase& listener) {
  TalvioGui& gui = *get_gui();
  mppi::NormalizedParamInterface* param_ptr = &gui.get_dsp()->use_param(index);
  listener.set_param(index, param_ptr);
  listener.set_param_host(gui.get_host());
  listener.set_param_table(gui.use_param_table());
  // use_param_table yields the address of the table pointer, and the pointer itself may be null.
  mppi::MetaControl* table_ptr = *gui.use_param_table();
  if (table_ptr && index < gui.get_nbr_param()) table_ptr[index].bind(&control, &listener);
}

int TalGuiMain::layout() {
  TalvioGui& gui = *get_gui();

  // The cutoff knob is the large one; the other four share the small look.
  const KnobLook large{"kn_11", 1.0f / 128, 1.0f / 32, 4, "arw_middlesize", 25, Rect(-48, -48, 48, 48)};
  const KnobLook small{"kn_12", 0.0f, 1.0f / 7, 8, "arw_littlesize", 15, Rect(-26, -26, 27, 27)};
  struct KnobSlot {
    int index;
    const KnobLook& look;
    pengui::Knob& knob;
    NumValListener& listener;
    pengui::TextBox& text;
    Point knob_at;
    Point text_at;
  };
  // The knobs hold parameters 0, 1, 3, 5 and 6; 2 is the spin, 4 the flip-flop E and 7 the fader
  // H. Each knob's field is 72 pixels wide and shows "1234567" until a value arrives.
  const KnobSlot knobs[] = {{0, large, _knob_a, _listener_a, _text_a, Point(150, 163), Point(144, 217)},
                            {1, small, _knob_b, _listener_b, _text_b, Point(40, 226), Point(40, 263)},
                            {3, small, _knob_d, _listener_d, _text_d, Point(260, 100), Point(260, 147)},
                            {5, small, _knob_f, _listener_f, _text_f, Point(40, 100), Point(40, 156)},
                            {6, small, _knob_g, _listener_g, _text_g, Point(260, 226), Point(260, 263)}};
  for (const KnobSlot& k : knobs) {
    setup_knob(k.knob, k.look);
    setup_field(k.text, 36, "1234567");
    k.knob.set_position(k.knob_at);
    k.text.set_position(k.text_at);
    bind(k.index, k.knob, k.listener);
  }

  _spin_c.set_up_pic(gui.use_picture("sp_03_up_0"));
  _spin_c.set_up_pressed_pic(gui.use_picture("sp_03_up_1"));
  _spin_c.set_handle_pic(gui.use_picture("sp_03_hnd_0"));
  _spin_c.set_handle_pressed_pic(gui.use_picture("sp_03_hnd_1"));
  _spin_c.set_down_pic(gui.use_picture("sp_03_dwn_0"));
  _spin_c.set_down_pressed_pic(gui.use_picture("sp_03_dwn_1"));
  // The band count has 16 values: one step is one band.
  _spin_c.set_step(1.0 / 15);
  // 16 values over the normalized range 0 to 1 leave 15 gaps, so a step of 1/15 moves by exactly
  // one value, for example from 3/15 to 4/15.
  _spin_c.set_fast_step(1.0 / 15);
  _spin_c.set_bounding_box(Rect(-21, -32, 25, 34));
  // The band count needs only two digits, so its field is 24 pixels wide.
  setup_field(_text_c, 12, "12");
  _spin_c.set_position(Point(66, 50));
  _text_c.set_position(Point(32, 41));
  bind(2, _spin_c, _listener_c);

  setup_flipflop(_flipflop_e);
  _flipflop_e.set_position(Point(256, 40));
  bind(4, _flipflop_e, _listener_e);

  setup_fader(_fader_h, "fd_03", 90, Rect(-5, -14, 99, 17));
  _fader_h.set_position(Point(100, 261));
  bind(7, _fader_h, _listener_h);

  // The note-snap switch has no parameter of its own and is not bound to the table; it acts on the
  // cutoff through its listener.
  setup_flipflop(_flipflop_i);
  _flipflop_i.set_position(Point(147, 87));
  _flipflop_i.set_listener(&_listener_i);
  mppi::MetaControl* table_ptr = *gui.use_param_table();
  // Parameter 0 comes from table entry 0 and is cast to ParamCutFreq. A missing table or another
  // parameter type leaves the listener without a parameter, so the switch then does nothing.
  _listener_i.set_param(table_ptr ? dynamic_cast<ParamCutFreq*>(table_ptr[0].get_param()) : nullptr);
  _listener_i.set_value_listener(&_listener_a);
  _listener_i.set_knob(&_knob_a);

  pengui::CtrlGroupItem& group = gui.use_main_group();
  // Every one of the fifteen controls is added once, in this order rather than the member order.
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
