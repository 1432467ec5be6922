// The base of the preset bar's listeners: the reference list through which
// they reach one another (not owned). The store switch's listener, which
// needs nothing more, is here too. GUI thread.
#pragma once

#include "pengui/DefaultEventListener.h"

namespace mppi {

class PresetListenerRefBase;

class GenericPresetListener : public virtual pengui::DefaultEventListener {
 public:
  void set_ref(PresetListenerRefBase* refs_ptr) { _refs_ptr = refs_ptr; }
  PresetListenerRefBase* get_ref() const { return _refs_ptr; }

 private:
  PresetListenerRefBase* _refs_ptr = nullptr;
};

// The store switch: on, the next memory pressed stores the sound.
class PresetMemListener : public GenericPresetListener {
 public:
  // 1 when the switch is on (its value at least 0.5), else 0.
  int get_state();
  // As if the user set the switch.
  void set_state(int state);
};

}  // namespace mppi
