// The editor's main panel: eight parameter controls (five knobs, a spin, a
// flip-flop and a fader), the number fields of six of them, and the switch
// that makes the cutoff knob snap to notes; every picture, setting, hit box
// and position, the listeners that tie each control to its parameter, and
// the main group the controls live in. Members A to I follow the parameter
// order (I is the note-snap switch). GUI thread.
//
//   main_part.init(gui);     // listeners attached and paired
//   main_part.layout();      // controls set up, bound to the table, in the main group
#pragma once

#include "NfsListener.h"
#include "NumValListener.h"
#include "NumValTbListener.h"
#include "TalGuiPart.h"
#include "mppi/ListenerBase.h"
#include "pengui/Fader.h"
#include "pengui/FlipFlop.h"
#include "pengui/Knob.h"
#include "pengui/Spin.h"
#include "pengui/TextBox.h"

class TalGuiMain : public TalGuiPart {
 public:
  // Stores the editor and attaches the listeners to their controls.
  int init(TalvioGui& gui);
  // Sets every control up, binds the parameters and fills the main group; 0.
  int layout();
  // Ends drags, repetitions, transitions and edits of every control.
  void stop_interactions();

  pengui::Knob& use_knob_a() { return _knob_a; }
  pengui::TextBox& use_text_a() { return _text_a; }
  pengui::Knob& use_knob_b() { return _knob_b; }
  pengui::Spin& use_spin_c() { return _spin_c; }
  pengui::TextBox& use_text_c() { return _text_c; }
  pengui::FlipFlop& use_flipflop_e() { return _flipflop_e; }
  pengui::Fader& use_fader_h() { return _fader_h; }
  pengui::FlipFlop& use_flipflop_i() { return _flipflop_i; }
  const NfsListener& use_nfs_listener() const { return _listener_i; }

 private:
  // What tells the editor's two knob kinds apart; pictures are named
  // "<prefix>_p" (back), "<prefix>_<n>" (faces) and "<prefix>_spn" (pointer).
  struct KnobLook {
    const char* prefix_ptr;
    float face_angle_offset;
    float face_angle_step;
    int nbr_faces;
    const char* arrow_pic_ptr;
    int pointer_radius;
    pengui::Rect box;
  };

  void setup_knob(pengui::Knob& knob, const KnobLook& look);
  void setup_flipflop(pengui::FlipFlop& flipflop);
  void bind(int index, pengui::ControlInterface& control, mppi::ListenerBase& listener);

  NumValListener _listener_a;
  pengui::Knob _knob_a{pengui::Point(), nullptr, 0.0, pengui::Point()};
  NumValTbListener _tb_listener_a;
  pengui::TextBox _text_a;
  NumValListener _listener_b;
  pengui::Knob _knob_b{pengui::Point(), nullptr, 0.0, pengui::Point()};
  NumValTbListener _tb_listener_b;
  pengui::TextBox _text_b;
  NumValListener _listener_c;
  pengui::Spin _spin_c;
  NumValTbListener _tb_listener_c;
  pengui::TextBox _text_c;
  NumValListener _listener_d;
  pengui::Knob _knob_d{pengui::Point(), nullptr, 0.0, pengui::Point()};
  NumValTbListener _tb_listener_d;
  pengui::TextBox _text_d;
  mppi::ListenerBase _listener_e;
  pengui::FlipFlop _flipflop_e{pengui::Point(), nullptr, 0.0, pengui::Point()};
  NumValListener _listener_f;
  pengui::Knob _knob_f{pengui::Point(), nullptr, 0.0, pengui::Point()};
  NumValTbListener _tb_listener_f;
  pengui::TextBox _text_f;
  NumValListener _listener_g;
  pengui::Knob _knob_g{pengui::Point(), nullptr, 0.0, pengui::Point()};
  NumValTbListener _tb_listener_g;
  pengui::TextBox _text_g;
  mppi::ListenerBase _listener_h;
  pengui::Fader _fader_h{pengui::Point(), nullptr, 0.0, pengui::Point()};
  NfsListener _listener_i;
  pengui::FlipFlop _flipflop_i{pengui::Point(), nullptr, 0.0, pengui::Point()};
};
