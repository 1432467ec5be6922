// The logic behind the preset bar: the editor's own bank of memories (each
// starting as a copy of the current sound, then filled from the factory bank
// resource), the listeners it attaches to the bar's controls, the strategy
// that reads and applies sounds, and the file dialog of bank files. The DSP
// and the host see the memories only through applied programs and the whole
// bank handed to the plug-in object. GUI thread.
//
//   mppi::PresetManager presets(8);
//   presets.init(&gui, &strategy, buttons, &store_switch, &load, &save, &fader, &field,
//                "default_preset_bank");   // 0, -1 without the resource, or the reader's code
//   presets.deinit();                       // fades stopped; a later init starts again
#pragma once

#include <memory>

#include "mppi/BankManager.h"
#include "mppi/GenericPresetListener.h"
#include "mppi/PresetBankListeners.h"
#include "mppi/PresetListenerRefList.h"
#include "mppi/PresetSelection.h"
#include "mppi/PresetTimeListeners.h"
#include "mppi/ProgStLdDefault.h"
#include "sys/FileSelector.h"

namespace pengui {
class ControlInterface;
class TextBox;
}  // namespace pengui

namespace mppi {

class GuiInterface;

class PresetManager {
 public:
  static constexpr const char* kBankExtension = "pbk";
  static constexpr const char* kBankResourceType = "TVPB";

  explicit PresetManager(int nbr_memories);
  PresetManager(const PresetManager&) = delete;
  PresetManager& operator=(const PresetManager&) = delete;
  virtual ~PresetManager();

  // memory_arr holds the memory count's button pointers. A second call
  // answers 0 and changes nothing.
  int init(GuiInterface* gui_ptr, ProgStLdInterface* strategy_ptr, pengui::ControlInterface* const memory_arr[],
           pengui::ControlInterface* store_switch_ptr, pengui::ControlInterface* load_ptr,
           pengui::ControlInterface* save_ptr, pengui::ControlInterface* fade_fader_ptr,
           pengui::TextBox* fade_field_ptr, const char* resource_name_ptr);
  // The same with a program-name field.
  int init(GuiInterface* gui_ptr, ProgStLdInterface* strategy_ptr, pengui::ControlInterface* const memory_arr[],
           pengui::ControlInterface* store_switch_ptr, pengui::ControlInterface* load_ptr,
           pengui::ControlInterface* save_ptr, pengui::ControlInterface* fade_fader_ptr,
           pengui::TextBox* fade_field_ptr, const char* resource_name_ptr, pengui::TextBox* name_field_ptr);
  // The same with a program-name field and a control that pops up the program menu.
  int init(GuiInterface* gui_ptr, ProgStLdInterface* strategy_ptr, pengui::ControlInterface* const memory_arr[],
           pengui::ControlInterface* store_switch_ptr, pengui::ControlInterface* load_ptr,
           pengui::ControlInterface* save_ptr, pengui::ControlInterface* fade_fader_ptr,
           pengui::TextBox* fade_field_ptr, const char* resource_name_ptr, pengui::TextBox* name_field_ptr,
           pengui::ControlInterface* menu_ptr);
  void deinit();

  // The bank dialogs open in that folder.
  void set_folder(const char* folder_ptr);
  // The first programs of src become the memories; the host gets them.
  void load_bank(const BankManager& src);
  void set_time_format(int width, bool left_align);

  int get_nbr_memories() const { return _refs.get_nbr_memories(); }
  bool is_initialised() const { return _initialised; }
  const BankManager& use_bank() const { return _bank; }
  sys::FileSelector& use_file_selector() { return _file_selector; }
  PresetListenerRefList& use_refs() { return _refs; }
  PresetSelectorListener& use_selector() { return _selector; }
  PresetTimeFaderListener& use_time_fader() { return _time_fader; }
  PresetNumberListener& use_entry(int index) { return _entries[size_t(index)]; }

 private:
  // The first min(count, memories) programs of src into the memories.
  void copy_programs(const BankManager& src);

  GuiInterface* _gui_ptr = nullptr;
  PresetMemListener _mem_listener;
  PresetSelectorListener _selector;
  std::unique_ptr<PresetNumberListener[]> _entries;
  int _nbr_entries = 0;
  PresetNameTbListener _name_listener;
  PresetTimeDisplayListener _time_display;
  PresetTimeFaderListener _time_fader;
  PresetLoadBankListener _load_listener;
  PresetSaveBankListener _save_listener;
  BankManager _bank;
  ProgStLdDefault _default_strategy;
  PresetListenerRefList _refs;
  ProgStLdInterface* _strategy_ptr = nullptr;
  sys::FileSelector _file_selector;
  bool _initialised = false;
};

}  // namespace mppi
