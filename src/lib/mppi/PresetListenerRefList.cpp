/*
 * Links the preset bar's listeners to one shared reference object. Each setter stores a listener
 * pointer and passes this object to the listener through set_ref. The list also holds one number
 * listener per memory slot, sized at construction, plus a selector. stop_fades walks the slots. A
 * memory listener's state is its control's value read as on or off.
 */
#include "mppi/PresetListenerRefList.h"

#include "mppi/GenericPresetListener.h"
#include "mppi/PresetBankListeners.h"
#include "mppi/PresetSelection.h"
#include "mppi/PresetTimeListeners.h"
#include "pengui/ControlInterface.h"

namespace mppi {

namespace {

// Storing null clears the field and calls set_ref on nothing.
template <class L>
void attach(L*& field, L* listener_ptr, PresetListenerRefBase* refs_ptr) {
  field = listener_ptr;
  if (listener_ptr) listener_ptr->set_ref(refs_ptr);
}

}  // namespace

void PresetListenerRefBase::set_load_listener(PresetLoadBankListener* listener_ptr) {
  attach(_load_listener_ptr, listener_ptr, this);
}

void PresetListenerRefBase::set_save_listener(PresetSaveBankListener* listener_ptr) {
  attach(_save_listener_ptr, listener_ptr, this);
}

void PresetListenerRefBase::set_mem_listener(PresetMemListener* listener_ptr) {
  attach(_mem_listener_ptr, listener_ptr, this);
}

void PresetListenerRefBase::set_time_display(PresetTimeDisplayListener* listener_ptr) {
  attach(_time_display_ptr, listener_ptr, this);
}

void PresetListenerRefBase::set_time_fader(PresetTimeFaderListener* listener_ptr) {
  attach(_time_fader_ptr, listener_ptr, this);
}

// A non-positive memory count gives an empty slot list, so every set_entry is ignored and
// get_entry answers null.
PresetListenerRefList::PresetListenerRefList(int nbr_memories)
    : PresetListenerRefBase(nbr_memories), _entries(size_t(nbr_memories > 0 ? nbr_memories : 0), nullptr) {}

void PresetListenerRefList::stop_fades() {
  for (PresetNumberListener* entry_ptr : _entries) {
    if (entry_ptr) entry_ptr->stop_fade();
  }
}

void PresetListenerRefList::set_entry(int index, PresetNumberListener* entry_ptr) {
  if (index < 0 || index >= int(_entries.size())) return;
  _entries[size_t(index)] = entry_ptr;
  if (entry_ptr) entry_ptr->set_ref(this);
}

PresetNumberListener* PresetListenerRefList::get_entry(int index) const {
  return index >= 0 && index < int(_entries.size()) ? _entries[size_t(index)] : nullptr;
}

void PresetListenerRefList::set_selector(PresetSelectorListener* selector_ptr) {
  _selector_ptr = selector_ptr;
  if (selector_ptr) selector_ptr->set_ref(this);
}

int PresetMemListener::get_state() {
  pengui::ControlInterface* control_ptr = get_control();
  // Values of 0.5 and above read as 1: 0.7 gives 1, 0.49 gives 0, and a missing control gives 0.
  return control_ptr && control_ptr->get_value() >= 0.5 ? 1 : 0;
}

void PresetMemListener::set_state(int state) {
  // Only state 1 sets the control to 1.0; any other state sets 0.0, both with source 200.
  if (pengui::ControlInterface* control_ptr = get_control()) control_ptr->set_value_by_user(state == 1 ? 1.0 : 0.0, 200);
}

}  // namespace mppi
