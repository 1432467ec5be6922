// What choosing a memory does: a timed fade from the sound of that moment to
// the memory's program (a toolkit timer every 0.1 s, each tick applying the
// blend with source 140), or, with the store switch on, the sound stored into
// the memory. One listener per memory button; the program-name field's and
// the program menu's listeners choose the same way. GUI thread.
//
//   entry.on_event(0, &click);   // button pressed: fade to the memory, or store
//   // ... each Notify of the fade's timer: apply_blend(from, to, elapsed / fade time)
#pragma once

#include <cstdint>
#include <vector>

#include "mppi/GenericPresetListener.h"
#include "mppi/ProgramSlot.h"
#include "pengui/MenuDelimiter.h"
#include "pengui/MenuItem.h"
#include "pengui/MenuList.h"
#include "pengui/MenuListenerInterface.h"
#include "pengui/MessageInterface.h"

namespace pengui {
class TextBox;
}

namespace mppi {

class PresetListenerRefList;

class PresetSelectionListenerBase : public pengui::MessageHandlerInterface, public GenericPresetListener {
 public:
  // The fade's tick period, seconds.
  static constexpr float kTickPeriod = 0.1f;

  PresetSelectionListenerBase() = default;
  PresetSelectionListenerBase(const PresetSelectionListenerBase&) = delete;
  PresetSelectionListenerBase& operator=(const PresetSelectionListenerBase&) = delete;
  ~PresetSelectionListenerBase() override;

  // The fade's tick; answers 0 for every message.
  int32_t handle_message(pengui::MessageInterface& msg) override;

  // Fades from the sound now to memory i.
  void select(int index);
  // Memory i takes the sound now; the host gets the bank.
  void store(int index);
  void stop_fade();
  void stop_all_fades();
  bool is_fading() const { return _timer_id >= 0; }

 private:
  int32_t _timer_id = -1;
  double _start_time = 0.0;
  ProgramSlot _from;
  ProgramSlot _to;
};

// One memory button.
class PresetNumberListener : public PresetSelectionListenerBase {
 public:
  void on_event(int event, const pengui::MessageInterface* msg_ptr) override;

  void set_index(int index) { _index = index; }
  int get_index() const { return _index; }
  void set_name_field(pengui::TextBox* field_ptr) { _name_field_ptr = field_ptr; }

 private:
  int _index = -1;
  pengui::TextBox* _name_field_ptr = nullptr;
};

// A program-name field: the typed name goes to the memory chosen last and
// to the DSP's current program.
class PresetNameTbListener : public PresetSelectionListenerBase {
 public:
  void on_event(int event, const pengui::MessageInterface* msg_ptr) override;
};

class PresetSelectorListener;

class PresetSelectorMenuListener : public pengui::MenuListenerInterface {
 public:
  void set(int index, PresetSelectorListener* selector_ptr) {
    _index = index;
    _selector_ptr = selector_ptr;
  }
  int32_t on_select() override;

 private:
  PresetSelectorListener* _selector_ptr = nullptr;
  int _index = -1;
};

// A menu of the memories on a control ("Load preset" or "Store preset" as
// its title, the memory chosen last checked).
class PresetSelectorListener : public PresetSelectionListenerBase {
 public:
  PresetSelectorListener() : _title("") {}

  void on_event(int event, const pengui::MessageInterface* msg_ptr) override;
  // The menu pops up at the mouse, from the control.
  void popup();
  void build_menu();
  // Memory i chosen in the menu: stored or faded to, as a button would.
  void select_from_menu(int index);

  void set_name_field(pengui::TextBox* field_ptr) { _name_field_ptr = field_ptr; }
  pengui::MenuList& use_menu() { return _menu; }

 private:
  struct Item {
    pengui::MenuItem item;
    PresetSelectorMenuListener listener;
  };

  PresetListenerRefList* get_ref_list() const;

  pengui::MenuList _menu;
  pengui::MenuDelimiter _title;
  std::vector<Item> _items;
  pengui::TextBox* _name_field_ptr = nullptr;
};

}  // namespace mppi
