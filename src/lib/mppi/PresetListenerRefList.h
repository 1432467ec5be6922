// How the preset bar's listeners find one another: the memory chosen last,
// the program store/load strategy, the bank buttons' listeners, the store
// switch's, the fade time's, one listener per memory and the program menu's.
// Each setter also tells the listener where the list is. Nothing is owned.
// GUI thread.
//
//   mppi::PresetListenerRefList refs(8);
//   refs.set_strategy(&strategy);
//   refs.set_time_fader(&time_fader);     // time_fader.get_ref() == &refs
//   refs.set_entry(3, &entries[3]);
//   refs.stop_fades();                    // every memory's running fade
#pragma once

#include <vector>

namespace mppi {

class PresetLoadBankListener;
class PresetMemListener;
class PresetNumberListener;
class PresetSaveBankListener;
class PresetSelectorListener;
class PresetTimeDisplayListener;
class PresetTimeFaderListener;
class ProgStLdInterface;

class PresetListenerRefBase {
 public:
  explicit PresetListenerRefBase(int nbr_memories) : _nbr_memories(nbr_memories) {}
  PresetListenerRefBase(const PresetListenerRefBase&) = delete;
  PresetListenerRefBase& operator=(const PresetListenerRefBase&) = delete;
  virtual ~PresetListenerRefBase() = default;

  virtual void stop_fades() {}

  int get_nbr_memories() const { return _nbr_memories; }
  // The memory chosen last, -1 before any.
  int get_current() const { return _current; }
  void set_current(int index) { _current = index; }

  void set_strategy(ProgStLdInterface* strategy_ptr) { _strategy_ptr = strategy_ptr; }
  ProgStLdInterface* get_strategy() const { return _strategy_ptr; }
  void set_load_listener(PresetLoadBankListener* listener_ptr);
  PresetLoadBankListener* get_load_listener() const { return _load_listener_ptr; }
  void set_save_listener(PresetSaveBankListener* listener_ptr);
  PresetSaveBankListener* get_save_listener() const { return _save_listener_ptr; }
  void set_mem_listener(PresetMemListener* listener_ptr);
  PresetMemListener* get_mem_listener() const { return _mem_listener_ptr; }
  void set_time_display(PresetTimeDisplayListener* listener_ptr);
  PresetTimeDisplayListener* get_time_display() const { return _time_display_ptr; }
  void set_time_fader(PresetTimeFaderListener* listener_ptr);
  PresetTimeFaderListener* get_time_fader() const { return _time_fader_ptr; }

 private:
  int _nbr_memories;
  int _current = -1;
  ProgStLdInterface* _strategy_ptr = nullptr;
  PresetLoadBankListener* _load_listener_ptr = nullptr;
  PresetSaveBankListener* _save_listener_ptr = nullptr;
  PresetMemListener* _mem_listener_ptr = nullptr;
  PresetTimeDisplayListener* _time_display_ptr = nullptr;
  PresetTimeFaderListener* _time_fader_ptr = nullptr;
};

class PresetListenerRefList : public PresetListenerRefBase {
 public:
  explicit PresetListenerRefList(int nbr_memories);

  // Every memory's fade stops.
  void stop_fades() override;

  // Indices outside the memories are ignored.
  void set_entry(int index, PresetNumberListener* entry_ptr);
  PresetNumberListener* get_entry(int index) const;
  void set_selector(PresetSelectorListener* selector_ptr);
  PresetSelectorListener* get_selector() const { return _selector_ptr; }

 private:
  std::vector<PresetNumberListener*> _entries;
  PresetSelectorListener* _selector_ptr = nullptr;
};

}  // namespace mppi
