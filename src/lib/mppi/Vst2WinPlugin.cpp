#include "mppi/Vst2WinPlugin.h"

#include <windows.h>

#include <cstring>

#include "mppi/FpuGuard.h"
#include "sys/fnc_plugin.h"

namespace mppi {

namespace {

bool equal_nocase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char ca = *a;
    char cb = *b;
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return *a == *b;
}

// The folder part of a path, without the separator.
std::string folder_of(const std::string& path) {
  const size_t pos = path.find_last_of("\\/");
  return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

}  // namespace

void Vst2WinPlugin::BkgGesture::process() {
  if (_plugin_ptr) _plugin_ptr->flush_gestures();
}

Vst2WinPlugin::Vst2WinPlugin(audioMasterCallback audio_master, DspInterface* dsp_ptr, GuiInterface* gui_ptr,
                             MidiReceiverInterface* midi_receiver_ptr, const BankManager& factory_bank,
                             int32_t unique_id)
    : Vst2Plugin(audio_master, dsp_ptr, gui_ptr, midi_receiver_ptr, factory_bank, unique_id) {
  char vendor[kVstMaxVendorStrLen + 1] = {};
  char product[kVstMaxProductStrLen + 1] = {};
  if (getHostVendorString(vendor) && equal_nocase(vendor, "Ableton") && getHostProductString(product) &&
      equal_nocase(product, "Live")) {
    _gesture_on_thread_flag = false;
  }
  // The editor holder (and the host's editor flag) and the Windows MIDI
  // devices join here with the editor and MIDI roads.
  _dsp_task_ptr = use_dsp().create_bkg_task();
  _bkg_container.set_dsp(&use_dsp());
  _bkg_gesture.set_dsp(&use_dsp());
  _bkg_gesture.set_plugin(this);
  if (_gesture_on_thread_flag) _bkg_container.add(&_bkg_gesture);
  _bkg_thread.set_task(&_bkg_container);
  _bkg_thread.start();
}

Vst2WinPlugin::~Vst2WinPlugin() {
  _bkg_thread.stop();
  stop();
  if (_dsp_task_ptr != use_dsp_bkg_task()) delete _dsp_task_ptr;
  _dsp_task_ptr = nullptr;
}

void Vst2WinPlugin::processReplacing(float** inputs, float** outputs, VstInt32 nbr_frames) {
  FpuGuard guard;
  process_block(inputs, outputs, nbr_frames);
}

void Vst2WinPlugin::setProgram(VstInt32 program) {
  FpuGuard guard;
  select_program(program);
}

void Vst2WinPlugin::process(float**, float**, VstInt32) { FpuGuard guard; }

void Vst2WinPlugin::getParameterDisplay(VstInt32 index, char* text_ptr) {
  FpuGuard guard;
  parameter_display(index, text_ptr);
}

VstIntPtr Vst2WinPlugin::vendorSpecific(VstInt32 arg_1, VstIntPtr arg_2, void* ptr, float opt) {
  FpuGuard guard;
  return vendor_specific(arg_1, arg_2, ptr, opt);
}

VstInt32 Vst2WinPlugin::fxIdle() {
  if (!_gesture_on_thread_flag) _bkg_gesture.process();
  return 1;
}

void Vst2WinPlugin::set_editor_tempo(double tempo) { _editor_tempo = tempo; }

std::string Vst2WinPlugin::get_module_dir() {
  const char* dir_ptr = getDirectory();
  if (dir_ptr && dir_ptr[0] != '\0') {
    std::string dir(dir_ptr);
    if (dir.size() > 4 && equal_nocase(dir.c_str() + dir.size() - 4, ".dll")) dir = folder_of(dir);
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
  }
  char name[MAX_PATH] = {};
  if (GetModuleFileNameA(sys::get_module_handle(), name, MAX_PATH) == 0 || name[0] == '\0') return std::string();
  return folder_of(name);
}

int Vst2WinPlugin::start_bkg_task() {
  if (!_dsp_task_ptr || _dsp_task_registered_flag) return -1;
  _bkg_container.add(_dsp_task_ptr);
  _dsp_task_registered_flag = true;
  return 0;
}

void Vst2WinPlugin::stop_bkg_task() {
  if (!_dsp_task_registered_flag) return;
  _dsp_task_registered_flag = false;
  _bkg_container.remove_last();
}

}  // namespace mppi
