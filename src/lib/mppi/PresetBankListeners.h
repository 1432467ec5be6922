// The preset bar's LOAD and SAVE buttons: the memories as a bank file,
// through the file dialog; errors in a message box with the reader's or
// writer's code, a cancelled dialog silent. GUI thread.
#pragma once

#include "mppi/GenericPresetListener.h"

namespace sys {
class FileSelector;
}

namespace mppi {

class BankManager;
class HostGuiInterface;

// Told after a bank file was loaded into the memories.
class PresetAfterLoadInterface {
 public:
  virtual ~PresetAfterLoadInterface() = default;
  virtual void on_bank_loaded() = 0;
};

class PresetLoadBankListener : public GenericPresetListener {
 public:
  PresetLoadBankListener(sys::FileSelector& file_selector, BankManager& bank)
      : _bank_ptr(&bank), _file_selector_ptr(&file_selector) {}

  // Event 0: the open dialog, then the file replaces the memories.
  void on_event(int event, const pengui::MessageInterface* msg_ptr) override;

  void set_host(HostGuiInterface* host_ptr) { _host_ptr = host_ptr; }
  void set_after_load(PresetAfterLoadInterface* after_ptr) { _after_load_ptr = after_ptr; }

 private:
  BankManager* _bank_ptr;
  sys::FileSelector* _file_selector_ptr;
  HostGuiInterface* _host_ptr = nullptr;
  PresetAfterLoadInterface* _after_load_ptr = nullptr;
};

class PresetSaveBankListener : public GenericPresetListener {
 public:
  PresetSaveBankListener(sys::FileSelector& file_selector, BankManager& bank)
      : _file_selector_ptr(&file_selector), _bank_ptr(&bank) {}

  // Event 0: the save dialog, the question before a file is replaced, then
  // the memories written.
  void on_event(int event, const pengui::MessageInterface* msg_ptr) override;

 private:
  sys::FileSelector* _file_selector_ptr;
  BankManager* _bank_ptr;
};

}  // namespace mppi
