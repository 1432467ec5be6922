#include "mppi/Vst2WinPlugin.h"

#include <windows.h>

#include "basic/fnc.h"
#include "mppi/FpuGuard.h"
#include "mppi/MciMidiDevSelComp.h"
#include "mppi/MidiDevSelDispatcher.h"
#include "mppi/Vst2WinEditor.h"
#include "sys/fnc.h"
#include "sys/fnc_plugin.h"
#ifndef _WIN32
#include "win32/user_paths.h"
#endif

namespace mppi {

namespace {

// The folder a host answers, as the system's paths take it. A Linux host
// answers with a Linux path, taken only where the system's form carries it
// back unchanged: a name holding '\' (a separator there) or bytes that are
// not UTF-8 would name another folder, so such an answer is set aside and
// the module's own folder serves.
std::string directory_from_host(const char* text) {
#ifndef _WIN32
  if (text[0] == '/' && win32::path_from_user(text).rfind('/', 0) == 0) {
    OutputDebugStringA((std::string("Velbrin: the host's folder \"") + text +
                        "\" cannot be named on this system; the plug-in's own folder is used\n")
                           .c_str());
    return {};
  }
#endif
  return text;
}

}  // namespace

void Vst2WinPlugin::BkgGesture::process() {
  if (_plugin_ptr) _plugin_ptr->flush_gestures();
}

Vst2WinPlugin::Vst2WinPlugin(audioMasterCallback audio_master, DspInterface* dsp_ptr, GuiInterface* gui_ptr,
                             MidiReceiverInterface* midi_receiver_ptr, const BankManager& factory_bank,
                             int32_t unique_id)
    : Vst2Plugin(audio_master, dsp_ptr, gui_ptr, midi_receiver_ptr, factory_bank, unique_id) {
  try {
    _gesture_on_thread_flag = !is_host_live();
    if (use_gui()) _editor_holder_ptr = new Vst2WinEditor(*this, *use_gui());
    // The Windows MIDI devices are listed after the host's.
    if (MidiDevSelDispatcher* dispatcher_ptr = use_midi_dispatcher()) {
      _mci_midi_comp_ptr = new MciMidiDevSelComp;
      dispatcher_ptr->add_component(*_mci_midi_comp_ptr);
    }
    _dsp_task_ptr = use_dsp().create_bkg_task();
    _bkg_container.set_dsp(&use_dsp());
    _bkg_gesture.set_dsp(&use_dsp());
    _bkg_gesture.set_plugin(this);
    if (_gesture_on_thread_flag) _bkg_container.add(&_bkg_gesture);
    _bkg_thread.set_task(&_bkg_container);
    // Without a thread the plug-in works on, only without background tasks.
    _bkg_thread.start();
  } catch (...) {
    stop_bkg_thread();
    delete _mci_midi_comp_ptr;
    _mci_midi_comp_ptr = nullptr;
    if (_dsp_task_ptr != use_dsp_bkg_task()) delete _dsp_task_ptr;
    _dsp_task_ptr = nullptr;
    // The editor holder goes with the SDK base; the DSP and the editor stay
    // with the caller.
    disown_dsp_and_gui();
    throw;
  }
}

Vst2WinPlugin::~Vst2WinPlugin() {
  stop_bkg_thread();
  stop();
  delete _mci_midi_comp_ptr;
  _mci_midi_comp_ptr = nullptr;
  if (_dsp_task_ptr != use_dsp_bkg_task()) delete _dsp_task_ptr;
  _dsp_task_ptr = nullptr;
}

void Vst2WinPlugin::stop_bkg_thread() {
  _bkg_thread.stop();
  // A task still running after the time-out uses what destruction deletes next.
  _bkg_thread.join();
}

bool Vst2WinPlugin::is_host_live() {
  char vendor[kVstMaxVendorStrLen + 1] = {};
  if (!getHostVendorString(vendor)) return false;
  vendor[kVstMaxVendorStrLen] = '\0';
  if (!basic::is_equal_nocase(vendor, "Ableton")) return false;
  char product[kVstMaxProductStrLen + 1] = {};
  if (!getHostProductString(product)) return false;
  product[kVstMaxProductStrLen] = '\0';
  return basic::is_equal_nocase(product, "Live");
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
  try {
    if (!_gesture_on_thread_flag) _bkg_gesture.process();
  } catch (...) {
  }
  return 1;
}

void Vst2WinPlugin::set_editor_tempo(double tempo) {
  if (_editor_holder_ptr) _editor_holder_ptr->set_tempo(tempo);
}

std::string Vst2WinPlugin::get_module_dir() {
  const char* dir_ptr = getDirectory();
  std::string dir = dir_ptr ? directory_from_host(dir_ptr) : std::string();
  if (!dir.empty()) {
    if (dir.size() > 4 && basic::is_equal_nocase(dir.c_str() + dir.size() - 4, ".dll")) dir = sys::extract_directory(dir);
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir;
  }
  char name[MAX_PATH + 1] = {};
  if (GetModuleFileNameA(sys::get_module_handle(), name, MAX_PATH) == 0 || name[0] == '\0') return std::string();
  return sys::extract_directory(name);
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
