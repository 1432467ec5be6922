/*
 * Serves the editor's host queries and forwards parameter, program and bank calls to the plug-in
 * object. Banks go through write_bank_no_hook rather than write_bank.
 */
#include "mppi/HostGuiVst2Win.h"

#include <cmath>
#include <cstring>

#include "mppi/Vst2WinEditor.h"
#include "mppi/Vst2WinPlugin.h"
#include "pengui/WindowInterface.h"

namespace mppi {

std::string HostGuiVst2Win::get_about_text(const char* key_ptr) {
  if (std::strcmp(key_ptr, "interface_standard") == 0) return "VST 2.0";
  if (std::strcmp(key_ptr, "interface_info") == 0) {
    return "VST is a trademark of Steinberg Media AG.\nhttps://www.steinberg.net/";
  }
  return std::string();
}

bool HostGuiVst2Win::can_change_param(int index, int source) { return _plugin_ptr->can_change_param(index, source); }

bool HostGuiVst2Win::lock_param(int index, int source) { return _plugin_ptr->lock_param(index, source); }

void HostGuiVst2Win::unlock_param(int index, int source) { _plugin_ptr->unlock_param(index, source); }

bool HostGuiVst2Win::set_param_and_notify(int index, float nrm, int source) {
  return _plugin_ptr->set_param_and_notify(index, nrm, source);
}

void HostGuiVst2Win::apply_program(const ProgramSlot& prog, int source) {
  _plugin_ptr->apply_program(prog, source, false, true);
}

void HostGuiVst2Win::store_current(ProgramSlot& out) { _plugin_ptr->store_current(out); }

void HostGuiVst2Win::load_into_dsp(const ProgramSlot& prog) { _plugin_ptr->load_into_dsp(prog); }

void HostGuiVst2Win::write_bank(BankManager& bank) { _plugin_ptr->write_bank_no_hook(bank); }

int HostGuiVst2Win::resize(int width, int height) {
  // Any non-zero capability value counts as resizable, and only then can a host refusal return -1.
  // This class's get_info_num returns 0, so the host is not asked and the result is 0.
  if (std::fabs(get_info_num("can_resize_window")) > 1e-9 && !_plugin_ptr->sizeWindow(width, height)) return -1;
  // Either the holder or its window may be null. In that case nothing is resized locally and the
  // call still returns 0.
  if (Vst2WinEditor* holder_ptr = _plugin_ptr->use_editor_holder()) {
    if (pengui::WindowInterface* window_ptr = holder_ptr->use_window()) window_ptr->set_size(width, height);
  }
  return 0;
}

std::string HostGuiVst2Win::get_plugin_path() { return _plugin_ptr->get_plugin_path(); }

MidiMgr* HostGuiVst2Win::use_midi_mgr() { return _plugin_ptr->use_midi_mgr(); }

}  // namespace mppi
