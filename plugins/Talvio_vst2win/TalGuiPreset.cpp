/*
 * Builds the preset bar around _presets, which owns the preset logic: init creates the memory and
 * file buttons and hands them, with the store switch and fade controls, to _presets. build then
 * gives every control its pictures and position and refills the preset group, and init_setup wires
 * the setup button to _setup. init must run first, since build indexes the buttons it made and
 * both later calls use the editor it stored.
 */
#include "TalGuiPreset.h"

#include <string>

#include "TalvioGui.h"
#include "mppi/HostGuiInterface.h"
#include "pengui/CtrlGroupItem.h"

namespace {

using pengui::Point;
using pengui::Rect;

}  // namespace

TalGuiPreset::TalGuiPreset() = default;

// Runs while every member still exists, so fades and drags end before the controls and _presets
// are destroyed.
TalGuiPreset::~TalGuiPreset() { stop_interactions(); }

int TalGuiPreset::init(TalvioGui& gui) {
  set_gui(&gui);
  const int n = _presets.get_nbr_memories();
  // The buttons are made again only when their count differs from n + 2. A repeated init with the
  // same memory count keeps the existing buttons and their set-up.
  if (int(_buttons.size()) != n + 2) {
    _buttons.clear();
    for (int i = 0; i < n + 2; ++i) {
      _buttons.push_back(std::make_unique<pengui::PushButton>(Point(), nullptr, 0.0, Point()));
    }
  }
  std::vector<pengui::ControlInterface*> memories;
  // _buttons keeps ownership; _presets gets raw pointers to the first n buttons, and buttons n and
  // n + 1 become the two file buttons.
  for (int i = 0; i < n; ++i) memories.push_back(_buttons[size_t(i)].get());
  // Without the factory bank the memories keep copies of the current sound.
  _presets.init(&gui, &_strategy, memories.data(), &_store_switch, _buttons[size_t(n)].get(),
                _buttons[size_t(n + 1)].get(), &_fade_fader, &_fade_field, kFactoryBank);
  mppi::HostGuiInterface* host_ptr = gui.get_host();
  const std::string path = host_ptr ? host_ptr->get_plugin_path() : std::string();
  // Without a host or with an empty plugin path, the folder of _presets is left unset.
  if (!path.empty()) _presets.set_folder(path.c_str());
  return 0;
}

int TalGuiPreset::build() {
  TalvioGui& gui = *get_gui();
  const int n = _presets.get_nbr_memories();
  // Memory buttons take consecutive picture indices starting at "pb_31_0", two per button. Button
  // 2 uses first + 4 and first + 5 and sits at x = 68 + 40 = 108.
  const int first = TalvioGui::find_picture("pb_31_0");
  for (int i = 0; i < n; ++i) {
    pengui::PushButton& button = *_buttons[size_t(i)];
    button.set_nbr_frames(2);
    button.set_anim_time(0.3);
    button.set_frame_pic(0, gui.use_picture(first + 2 * i));
    button.set_frame_pic(1, gui.use_picture(first + 2 * i + 1));
    button.set_bounding_box(Rect(-9, -9, 8, 8));
    button.set_position(Point(68 + 20 * i, 15));
  }

  _store_switch.set_nbr_states(2);
  _store_switch.set_transition_time(0.3);
  _store_switch.set_state_pic(0, gui.use_picture("ff_10_0"));
  _store_switch.set_state_pic(1, gui.use_picture("ff_10_1"));
  _store_switch.set_bounding_box(Rect(-12, -11, 12, 10));
  _store_switch.set_position(Point(232, 22));

  struct FileButton {
    pengui::PushButton& button;
    const char* up;
    const char* down;
    int x;
  };
  // The two file buttons are the last two in _buttons. Their hit box starts at their position
  // instead of being centred on it.
  const FileButton file_buttons[] = {{*_buttons[size_t(n)], "pb_39_0", "pb_39_1", 63},
                                     {*_buttons[size_t(n + 1)], "pb_40_0", "pb_40_1", 183}};
  for (const FileButton& b : file_buttons) {
    b.button.set_nbr_frames(2);
    b.button.set_anim_time(0.3);
    b.button.set_frame_pic(0, gui.use_picture(b.up));
    b.button.set_frame_pic(1, gui.use_picture(b.down));
    b.button.set_bounding_box(Rect(0, 0, 37, 16));
    b.button.set_position(Point(b.x, 25));
  }

  setup_fader(_fade_fader, "fd_07", 50, Rect(-5, -12, 59, 17));
  _fade_fader.set_position(Point(102, 33));

  // No sample text is given, so the fade field gets no text here.
  setup_field(_fade_field, 12);
  _fade_field.set_position(Point(168, 28));

  _setup_button.set_nbr_frames(2);
  _setup_button.set_frame_pic(0, gui.use_picture("pb_55_0"));
  _setup_button.set_frame_pic(1, gui.use_picture("pb_55_1"));
  _setup_button.set_anim_time(0.25);
  _setup_button.set_bounding_box(Rect(-15, -15, 16, 16));
  _setup_button.set_position(Point(276, 20));

  pengui::CtrlGroupItem& group = gui.use_preset_group();
  while (group.get_nbr_controls() > 0) group.remove_control_at(0);
  // Memory buttons come first, then the two file buttons, in the order of _buttons.
  for (auto& button : _buttons) group.push_back_control(*button);
  group.push_back_control(_store_switch);
  group.push_back_control(_fade_fader);
  group.push_back_control(_fade_field);
  group.push_back_control(_setup_button);
  return 0;
}

void TalGuiPreset::init_setup() {
  TalvioGui& gui = *get_gui();
  // This needs the editor stored by init, since it dereferences it and hands over the editor's
  // parameter table.
  _setup.init(&gui, gui.use_param_table(), &_setup_button, &_web, false);
}

void TalGuiPreset::deinit() { _presets.deinit(); }

void TalGuiPreset::stop_interactions() {
  // Fades running in _presets are stopped before the controls end their own interactions.
  _presets.use_refs().stop_fades();
  for (auto& button : _buttons) button->stop_interaction();
  _store_switch.stop_interaction();
  _fade_fader.stop_interaction();
  _fade_field.stop_interaction();
  _setup_button.stop_interaction();
}
