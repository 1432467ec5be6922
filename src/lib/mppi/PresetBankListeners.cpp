/*
 * Runs the preset bar's bank load and save dialogs. Each handler acts only on event 0, gets a path
 * from the file selector, reads or writes the whole bank, and reports any nonzero code in a
 * message box. Only a successful load passes the bank to the host and tells the after-load
 * observer.
 */
#include "mppi/PresetBankListeners.h"

#include <string>

#include "mppi/BankFile.h"
#include "mppi/BankManager.h"
#include "mppi/HostGuiInterface.h"
#include "sys/FileSelector.h"
#include "sys/SimpleMessageBox.h"
#include "sys/fnc_shell.h"

namespace mppi {

namespace {

// The message names what failed, the path as shown to the user, and the numeric code.
void show_error(const char* what, const std::string& path, int code) {
  sys::SimpleMessageBox box;
  box.show("Error", std::string(what) + sys::path_for_user(path) + "\n\nCode " + std::to_string(code),
           sys::SimpleMessageBox::kOk, 0);
}

}  // namespace

void PresetLoadBankListener::on_event(int event, const pengui::MessageInterface*) {
  if (event != 0) return;
  _file_selector_ptr->set_title("Load preset bank");
  const int chosen = _file_selector_ptr->select_load();
  if (chosen == sys::FileSelector::kCancelled) return;
  const std::string path = _file_selector_ptr->get_path();
  // A nonzero dialog answer other than cancel is taken as the error code; only 0 reads the file.
  const int code = chosen != 0 ? chosen : read_bank_file(path.c_str(), *_bank_ptr, nullptr, true);
  if (code != 0) {
    show_error("Can't load bank file\n", path, code);
    return;
  }
  if (_host_ptr) _host_ptr->write_bank(*_bank_ptr);
  if (_after_load_ptr) _after_load_ptr->on_bank_loaded();
}

void PresetSaveBankListener::on_event(int event, const pengui::MessageInterface*) {
  if (event != 0) return;
  _file_selector_ptr->set_title("Save preset bank");
  const int chosen = _file_selector_ptr->select_save();
  if (chosen == sys::FileSelector::kCancelled) return;
  const std::string path = _file_selector_ptr->get_path();
  int code = chosen;
  if (code == 0) {
    if (sys::file_exists(path)) {
      sys::SimpleMessageBox box;
      // Any answer other than 0 to the overwrite question leaves the file untouched and reports
      // nothing.
      if (box.show("Conflict", sys::path_for_user(path) + "\nalready exists. Overwrite ?",
                   sys::SimpleMessageBox::kOkCancel, 1) != 0) {
        return;
      }
    }
    code = write_bank_file(path.c_str(), *_bank_ptr);
  }
  if (code != 0) show_error("Can't save bank file\n", path, code);
}

}  // namespace mppi
