/*
 * Owns the preset bar's listeners, its bank of memories and the file dialog, and wires them
 * together once in init. init picks the strategy, gives it the bank, host and DSP, fills every
 * memory with the current sound, attaches a listener to each given control and registers them in
 * _refs so the listeners can reach one another, then overlays the factory bank resource. The
 * longer init overloads run the shorter one first, then add the name field and the program menu.
 */
#include "mppi/PresetManager.h"

#include <algorithm>
#include <string>

#include "mppi/BankFile.h"
#include "mppi/DspInterface.h"
#include "mppi/GuiInterface.h"
#include "mppi/HostGuiInterface.h"
#include "pengui/ControlInterface.h"
#include "pengui/TextBox.h"
#include "sys/fnc.h"
#include "sys/fnc_plugin.h"

namespace mppi {

PresetManager::PresetManager(int nbr_memories)
    : _load_listener(_file_selector, _bank), _save_listener(_file_selector, _bank), _refs(nbr_memories) {
  // With kBankExtension "pbk" the dialog's only filter is the pattern "*.pbk".
  const std::string ext = kBankExtension;
  _file_selector.set_filter_list({{"Tarvel plug-in preset bank (*." + ext + ")", "*." + ext}});
  _file_selector.set_filter_index(0);
}

PresetManager::~PresetManager() {
  if (_initialised) _refs.stop_fades();
}

int PresetManager::init(GuiInterface* gui_ptr, ProgStLdInterface* strategy_ptr,
                        pengui::ControlInterface* const memory_arr[], pengui::ControlInterface* store_switch_ptr,
                        pengui::ControlInterface* load_ptr, pengui::ControlInterface* save_ptr,
                        pengui::ControlInterface* fade_fader_ptr, pengui::TextBox* fade_field_ptr,
                        const char* resource_name_ptr) {
  if (_initialised) return 0;
  _gui_ptr = gui_ptr;
  // A null strategy falls back to the owned ProgStLdDefault, so _strategy_ptr is never null after
  // init.
  _strategy_ptr = strategy_ptr ? strategy_ptr : &_default_strategy;
  HostGuiInterface* host_ptr = gui_ptr ? gui_ptr->get_host() : nullptr;
  DspInterface* dsp_ptr = gui_ptr ? gui_ptr->get_dsp() : nullptr;
  _load_listener.set_host(host_ptr);

  const int nbr = get_nbr_memories();
  // The listener array is rebuilt only when the count changes; at least one element is allocated,
  // so a count of 0 still leaves a non-null array.
  if (_nbr_entries != nbr || !_entries) {
    _entries.reset(new PresetNumberListener[size_t(nbr > 0 ? nbr : 1)]);
    _nbr_entries = nbr;
  }
  _strategy_ptr->set_bank(&_bank);
  _strategy_ptr->set_host(host_ptr);
  _strategy_ptr->set_dsp(dsp_ptr);

  // Every memory starts as the sound now, read once through the strategy.
  ProgramSlot current;
  // Without a DSP every memory holds a default ProgramSlot; with one, the same single snapshot is
  // copied into each memory.
  if (dsp_ptr) _strategy_ptr->store_current(current);
  _bank.set_nbr_programs(nbr);
  for (int i = 0; i < nbr; ++i) {
    _bank.set_program(i, current);
    _entries[size_t(i)].set_index(i);
  }

  if (store_switch_ptr) store_switch_ptr->set_listener(&_mem_listener);
  if (fade_field_ptr) fade_field_ptr->set_listener(&_time_display);
  if (fade_fader_ptr) fade_fader_ptr->set_listener(&_time_fader);
  if (load_ptr) load_ptr->set_listener(&_load_listener);
  if (save_ptr) save_ptr->set_listener(&_save_listener);
  for (int i = 0; i < nbr; ++i) {
    if (memory_arr && memory_arr[i]) memory_arr[i]->set_listener(&_entries[size_t(i)]);
  }

  _refs.set_strategy(_strategy_ptr);
  _refs.set_mem_listener(&_mem_listener);
  _refs.set_time_display(&_time_display);
  _refs.set_time_fader(&_time_fader);
  _refs.set_load_listener(&_load_listener);
  _refs.set_save_listener(&_save_listener);
  for (int i = 0; i < nbr; ++i) _refs.set_entry(i, &_entries[size_t(i)]);

  _time_display.show_time(_time_fader.get_time());
  // Set before the resource is read, so a missing or unreadable resource still leaves the manager
  // initialised, and a repeated init answers 0 without retrying.
  _initialised = true;

  int result = 0;
  if (resource_name_ptr) {
    DWORD size = 0;
    const void* data_ptr = sys::get_resource(kBankResourceType, resource_name_ptr, &size);
    if (!data_ptr) {
      result = -1;
    } else {
      BankManager factory;
      // The resource is parsed into a separate BankManager first; only a result of 0 overwrites
      // the memories and hands the bank to the host, otherwise the snapshots stay.
      result = load_bank_from_memory(data_ptr, size_t(size), factory, nullptr, false);
      if (result == 0) {
        copy_programs(factory);
        if (host_ptr) host_ptr->write_bank(_bank);
      }
    }
  }
  // Runs whatever the resource gave: 1 s maps to position log10(2) / 2, about 0.15.
  if (fade_fader_ptr) fade_fader_ptr->set_value(PresetTimeFaderListener::time_to_nrm(1.0), 255);
  return result;
}

int PresetManager::init(GuiInterface* gui_ptr, ProgStLdInterface* strategy_ptr,
                        pengui::ControlInterface* const memory_arr[], pengui::ControlInterface* store_switch_ptr,
                        pengui::ControlInterface* load_ptr, pengui::ControlInterface* save_ptr,
                        pengui::ControlInterface* fade_fader_ptr, pengui::TextBox* fade_field_ptr,
                        const char* resource_name_ptr, pengui::TextBox* name_field_ptr) {
  if (_initialised) return 0;
  const int result = init(gui_ptr, strategy_ptr, memory_arr, store_switch_ptr, load_ptr, save_ptr, fade_fader_ptr,
                          fade_field_ptr, resource_name_ptr);
  // The name listener has no slot in the list, so it is given the list directly.
  if (name_field_ptr) {
    name_field_ptr->set_listener(&_name_listener);
    _name_listener.set_ref(&_refs);
  }
  // Every entry gets the field, a null one included, so without a field no entry shows names.
  for (int i = 0; i < _nbr_entries; ++i) _entries[size_t(i)].set_name_field(name_field_ptr);
  return result;
}

int PresetManager::init(GuiInterface* gui_ptr, ProgStLdInterface* strategy_ptr,
                        pengui::ControlInterface* const memory_arr[], pengui::ControlInterface* store_switch_ptr,
                        pengui::ControlInterface* load_ptr, pengui::ControlInterface* save_ptr,
                        pengui::ControlInterface* fade_fader_ptr, pengui::TextBox* fade_field_ptr,
                        const char* resource_name_ptr, pengui::TextBox* name_field_ptr,
                        pengui::ControlInterface* menu_ptr) {
  if (_initialised) return 0;
  const int result = init(gui_ptr, strategy_ptr, memory_arr, store_switch_ptr, load_ptr, save_ptr, fade_fader_ptr,
                          fade_field_ptr, resource_name_ptr, name_field_ptr);
  if (menu_ptr) menu_ptr->set_listener(&_selector);
  _selector.set_name_field(name_field_ptr);
  _refs.set_selector(&_selector);
  return result;
}

void PresetManager::deinit() {
  if (!_initialised) return;
  // Controls keep their listeners; only the fades stop, and a later init repeats the whole setup.
  _refs.stop_fades();
  _initialised = false;
}

void PresetManager::set_folder(const char* folder_ptr) {
  if (!folder_ptr) return;
  _file_selector.set_path(std::string(folder_ptr) + "\\" + sys::extract_file_name(_file_selector.get_path()));
}

void PresetManager::copy_programs(const BankManager& src) {
  // The smallest of three counts: with 16 programs in src and 8 memories, 8 are copied; with 4 in
  // src, memories 5 to 8 keep their programs.
  const int nbr = std::min(src.get_nbr_programs(), std::min(get_nbr_memories(), _bank.get_nbr_programs()));
  for (int i = 0; i < nbr; ++i) _bank.set_program(i, src.use_program(i));
}

void PresetManager::load_bank(const BankManager& src) {
  copy_programs(src);
  // The host is looked up through the GUI on each call, so without a GUI or host only the memories
  // change.
  if (HostGuiInterface* host_ptr = _gui_ptr ? _gui_ptr->get_host() : nullptr) host_ptr->write_bank(_bank);
}

void PresetManager::set_time_format(int width, bool left_align) {
  _time_display.set_width(width);
  _time_display.set_left_align(left_align);
}

}  // namespace mppi
