/*
 * Turns a chosen memory into either a store or a timed fade. select snapshots the current sound as
 * _from and the memory as _to, then asks the control for a repeating timer; each matching Notify
 * blends the two through the strategy until the fade time has passed. Listeners reach the
 * strategy, store switch, fade time and one another through get_ref(), and the selector rebuilds
 * its menu from the bank on each popup.
 */
#include "mppi/PresetSelection.h"

#include <cmath>
#include <cstdio>

#include "mppi/BankManager.h"
#include "mppi/PresetListenerRefList.h"
#include "mppi/PresetTimeListeners.h"
#include "mppi/ProgStLdInterface.h"
#include "pengui/ControlInterface.h"
#include "pengui/Messages.h"
#include "pengui/TextBox.h"
#include "sys/fnc_plugin.h"

namespace mppi {

namespace {

// The memory's name into a field, when there is one.
void show_name(pengui::TextBox* field_ptr, PresetListenerRefBase* refs_ptr, int index) {
  if (!field_ptr || !refs_ptr || !refs_ptr->get_strategy()) return;
  BankManager* bank_ptr = refs_ptr->get_strategy()->get_bank();
  if (!bank_ptr || index < 0 || index >= bank_ptr->get_nbr_programs()) return;
  field_ptr->set_text(bank_ptr->use_program(index).get_name());
  field_ptr->refresh();
}

}  // namespace

PresetSelectionListenerBase::~PresetSelectionListenerBase() {
  // A destructor must not throw, so anything stop_fade throws is dropped.
  try {
    stop_fade();
  } catch (...) {
  }
}

int32_t PresetSelectionListenerBase::handle_message(pengui::MessageInterface& msg) {
  auto* notify_ptr = dynamic_cast<pengui::Notify*>(&msg);
  // Only the Notify of this listener's own running timer counts; other messages and stale timers
  // are ignored.
  if (!notify_ptr || _timer_id < 0 || notify_ptr->get_id() != _timer_id) return 0;
  PresetListenerRefBase* refs_ptr = get_ref();
  ProgStLdInterface* strategy_ptr = refs_ptr ? refs_ptr->get_strategy() : nullptr;
  PresetTimeFaderListener* fader_ptr = refs_ptr ? refs_ptr->get_time_fader() : nullptr;
  const double fade_time = fader_ptr ? fader_ptr->get_time() : 0.0;
  const double elapsed = notify_ptr->get_time() - _start_time;
  double t = 1.0;
  // A zero fade time would divide by zero, so t stays 1 and the first tick lands on the target. A
  // 2 s fade at 0.5 s elapsed gives t = 0.25.
  if (std::fabs(fade_time) >= 1e-9) {
    t = elapsed / fade_time;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  }
  if (strategy_ptr) strategy_ptr->apply_blend(_from, _to, t);
  // The tick that reaches the fade time has already applied t = 1, so the fade ends on the
  // memory's program.
  if (elapsed >= fade_time) stop_fade();
  return 0;
}

void PresetSelectionListenerBase::select(int index) {
  // Stops every running fade before the snapshots are taken, so no two timers blend at once.
  stop_all_fades();
  PresetListenerRefBase* refs_ptr = get_ref();
  ProgStLdInterface* strategy_ptr = refs_ptr ? refs_ptr->get_strategy() : nullptr;
  if (!strategy_ptr) return;
  strategy_ptr->store_current(_from);
  strategy_ptr->get_program(index, _to);
  _start_time = sys::get_time_s();
  pengui::ControlInterface* control_ptr = get_control();
  // Without a control no timer starts, so nothing is applied and the snapshots wait for the next
  // select.
  if (!control_ptr) return;
  int32_t id = -1;
  pengui::SetTimer timer(this, kTickPeriod, id);
  // The timer id is kept only when the control answers 0; otherwise is_fading stays false and no
  // tick is accepted.
  if (control_ptr->handle_message(timer) == 0) _timer_id = id;
}

void PresetSelectionListenerBase::store(int index) {
  PresetListenerRefBase* refs_ptr = get_ref();
  ProgStLdInterface* strategy_ptr = refs_ptr ? refs_ptr->get_strategy() : nullptr;
  if (!strategy_ptr) return;
  ProgramSlot tmp;
  strategy_ptr->store_current(tmp);
  strategy_ptr->set_program(index, tmp);
}

void PresetSelectionListenerBase::stop_fade() {
  if (_timer_id < 0) return;
  const int32_t id = _timer_id;
  // Cleared before ClearTimer is sent, so a Notify arriving meanwhile no longer matches and is
  // ignored.
  _timer_id = -1;
  if (pengui::ControlInterface* control_ptr = get_control()) {
    pengui::ClearTimer clear(id);
    control_ptr->handle_message(clear);
  }
}

void PresetSelectionListenerBase::stop_all_fades() {
  if (PresetListenerRefBase* refs_ptr = get_ref()) refs_ptr->stop_fades();
  // A listener outside the list stops its own too.
  stop_fade();
}

void PresetNumberListener::on_event(int event, const pengui::MessageInterface*) {
  PresetListenerRefBase* refs_ptr = get_ref();
  if (event == 0 && refs_ptr) {
    PresetMemListener* mem_ptr = refs_ptr->get_mem_listener();
    if (mem_ptr && mem_ptr->get_state() == 1) {
      // With the store switch on, the press stores and turns the switch off, so the next press
      // fades again; either way the memory becomes the current one.
      store(_index);
      mem_ptr->set_state(0);
    } else {
      select(_index);
    }
    refs_ptr->set_current(_index);
  }
  show_name(_name_field_ptr, refs_ptr, _index);
}

void PresetNameTbListener::on_event(int event, const pengui::MessageInterface*) {
  if (event != 2) return;
  PresetListenerRefBase* refs_ptr = get_ref();
  ProgStLdInterface* strategy_ptr = refs_ptr ? refs_ptr->get_strategy() : nullptr;
  auto* field_ptr = dynamic_cast<pengui::TextBox*>(get_control());
  if (!strategy_ptr || !field_ptr) return;
  const char* name_ptr = field_ptr->get_text();
  const int current = refs_ptr->get_current();
  BankManager* bank_ptr = strategy_ptr->get_bank();
  // The name reaches the memory chosen last only once one has been chosen (current -1 skips it),
  // and this renaming does not send the bank to the host.
  if (bank_ptr && current >= 0 && current < bank_ptr->get_nbr_programs()) {
    bank_ptr->use_program(current).set_name(name_ptr ? name_ptr : "");
  }
  ProgramSlot tmp;
  // The DSP's program is read, renamed and loaded back, so only its name changes.
  strategy_ptr->store_current(tmp);
  tmp.set_name(name_ptr ? name_ptr : "");
  strategy_ptr->load_into_dsp(tmp);
}

int32_t PresetSelectorMenuListener::on_select() {
  if (_selector_ptr) _selector_ptr->select_from_menu(_index);
  return 0;
}

PresetListenerRefList* PresetSelectorListener::get_ref_list() const {
  return dynamic_cast<PresetListenerRefList*>(get_ref());
}

void PresetSelectorListener::on_event(int event, const pengui::MessageInterface*) {
  if (event == 0) popup();
}

void PresetSelectorListener::popup() {
  pengui::ControlInterface* control_ptr = get_control();
  if (!control_ptr) return;
  pengui::MenuStop stop;
  control_ptr->handle_message(stop);
  // Any open menu is stopped before _menu is rebuilt, since its entries point into _items.
  build_menu();
  pengui::MenuRequest request(&_menu, pengui::Point(0, 0));
  control_ptr->handle_message(request);
}

void PresetSelectorListener::build_menu() {
  _menu.clear();
  PresetListenerRefBase* refs_ptr = get_ref();
  PresetMemListener* mem_ptr = refs_ptr ? refs_ptr->get_mem_listener() : nullptr;
  const bool storing = mem_ptr && mem_ptr->get_state() == 1;
  _title.set_caption(storing ? "Store preset" : "Load preset");
  _menu.push_back(&_title);
  const int nbr = refs_ptr ? refs_ptr->get_nbr_memories() : 0;
  // _items is resized only when the memory count changes; each pass still rewrites every caption,
  // listener and check mark.
  if (int(_items.size()) != nbr) {
    _items.clear();
    _items.resize(size_t(nbr));
  }
  ProgStLdInterface* strategy_ptr = refs_ptr ? refs_ptr->get_strategy() : nullptr;
  BankManager* bank_ptr = strategy_ptr ? strategy_ptr->get_bank() : nullptr;
  for (int i = 0; i < nbr; ++i) {
    Item& entry = _items[size_t(i)];
    entry.listener.set(i, this);
    char number[16];
    // Memory index 0 reads " 1 - " followed by its name; names are added only for indices the bank
    // has.
    std::snprintf(number, sizeof(number), "%2d - ", i + 1);
    std::string caption = number;
    if (bank_ptr && i < bank_ptr->get_nbr_programs()) caption += bank_ptr->use_program(i).get_name();
    entry.item.set_caption(caption.c_str());
    entry.item.set_listener(&entry.listener);
    entry.item.set_checked(refs_ptr && i == refs_ptr->get_current());
    _menu.push_back(&entry.item);
  }
}

void PresetSelectorListener::select_from_menu(int index) {
  PresetListenerRefBase* refs_ptr = get_ref();
  if (!refs_ptr) return;
  refs_ptr->set_current(index);
  PresetMemListener* mem_ptr = refs_ptr->get_mem_listener();
  if (mem_ptr && mem_ptr->get_state() == 1) {
    store(index);
    mem_ptr->set_state(0);
  } else {
    select(index);
  }
  show_name(_name_field_ptr, refs_ptr, index);
}

}  // namespace mppi
