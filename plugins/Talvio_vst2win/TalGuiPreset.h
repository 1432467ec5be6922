// The editor's preset bar, the top 50 pixels: eight program memories, the
// store switch, the fade-time fader and its number field, LOAD and SAVE of
// whole banks, and the setup button with its menu. The logic is the preset
// manager's and the setup menu's; this part owns the controls, places them
// and fills the editor's preset group. GUI thread.
//
//   preset_part.init(gui);     // memories from "default_preset_bank", fade time 1 s
//   preset_part.build();       // pictures, boxes, positions; the preset group
//   preset_part.init_setup();  // the setup menu, once the parameter table is bound
#pragma once

#include <memory>
#include <vector>

#include "TalGuiPart.h"
#include "WebSiteJump.h"
#include "mppi/PresetManager.h"
#include "mppi/ProgStLdDefault.h"
#include "mppi/SetupMgr.h"
#include "pengui/Fader.h"
#include "pengui/FlipFlop.h"
#include "pengui/PushButton.h"
#include "pengui/TextBox.h"

class TalGuiPreset : public TalGuiPart {
 public:
  static constexpr int kNbrMemories = 8;
  static constexpr const char* kFactoryBank = "default_preset_bank";

  TalGuiPreset();
  ~TalGuiPreset() override;

  int init(TalvioGui& gui);
  int build();
  void init_setup();
  void deinit();
  // Ends button animations, transitions, drags and edits.
  void stop_interactions();

  mppi::SetupMgr& use_setup_mgr() { return _setup; }
  mppi::PresetManager& use_presets() { return _presets; }
  // Memories 0 to 7, then LOAD (8) and SAVE (9).
  pengui::PushButton& use_button(int index) { return *_buttons[size_t(index)]; }
  int get_nbr_buttons() const { return int(_buttons.size()); }
  pengui::FlipFlop& use_store_switch() { return _store_switch; }
  pengui::Fader& use_fade_fader() { return _fade_fader; }
  pengui::TextBox& use_fade_field() { return _fade_field; }
  pengui::PushButton& use_setup_button() { return _setup_button; }
  WebSiteJump& use_web() { return _web; }

 private:
  mppi::PresetManager _presets{kNbrMemories};
  std::vector<std::unique_ptr<pengui::PushButton>> _buttons;
  pengui::FlipFlop _store_switch{pengui::Point(), nullptr, 0.0, pengui::Point()};
  pengui::Fader _fade_fader{pengui::Point(), nullptr, 0.0, pengui::Point()};
  pengui::TextBox _fade_field;
  mppi::ProgStLdDefault _strategy;
  mppi::SetupMgr _setup{true, true};
  pengui::PushButton _setup_button{pengui::Point(), nullptr, 0.0, pengui::Point()};
  WebSiteJump _web;
};
