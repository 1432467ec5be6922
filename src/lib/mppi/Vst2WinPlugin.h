// The effect object that main creates: the VST effect with what the Windows
// build adds:
// - the editor holder, through which the host opens the product's editor in
//   a window of its own (created when there is an editor);
// - the background thread with its task container, which ends the host's
//   edit gestures every 50 ms (the gesture task) and runs the DSP's own
//   background task while the DSP has it registered; in Ableton Live the
//   gesture task runs from the host's idle call instead;
// - the floating-point guard around the computing host entries;
// - the library's folder (the host's answer, or the library's own file).
//
// Destruction stops the background thread (waiting at most 4 s) and joins it
// before anything its tasks use goes, then stops and deletes the DSP and the
// editor (the base), and the SDK base deletes the editor holder last.
#pragma once

#include "mppi/BkgContainer.h"
#include "mppi/BkgThreadWin32.h"
#include "mppi/Vst2Plugin.h"

namespace mppi {

class MciMidiDevSelComp;
class Vst2WinEditor;

class Vst2WinPlugin : public Vst2Plugin {
 public:
  // Runs the plug-in object's flush_gestures.
  class BkgGesture : public BkgInterface {
   public:
    void process() override;
    void set_plugin(Vst2Plugin* plugin_ptr) { _plugin_ptr = plugin_ptr; }

   private:
    Vst2Plugin* _plugin_ptr = nullptr;
  };

  // As Vst2Plugin's. Throws when it cannot be built; the DSP and the editor
  // then still belong to the caller.
  Vst2WinPlugin(audioMasterCallback audio_master, DspInterface* dsp_ptr, GuiInterface* gui_ptr,
                MidiReceiverInterface* midi_receiver_ptr, const BankManager& factory_bank, int32_t unique_id);
  ~Vst2WinPlugin() override;

  void processReplacing(float** inputs, float** outputs, VstInt32 nbr_frames) override;
  void setProgram(VstInt32 program) override;
  void process(float** inputs, float** outputs, VstInt32 nbr_frames) override;
  void getParameterDisplay(VstInt32 index, char* text_ptr) override;
  VstIntPtr vendorSpecific(VstInt32 arg_1, VstIntPtr arg_2, void* ptr, float opt) override;
  VstInt32 fxIdle() override;
  void set_editor_tempo(double tempo) override;
  std::string get_module_dir() override;

  // Used by the host adapters.
  int start_bkg_task();
  void stop_bkg_task();
  Vst2WinEditor* use_editor_holder() { return _editor_holder_ptr; }
  bool is_gesture_on_thread() const { return _gesture_on_thread_flag; }
  BkgContainer& use_bkg_container() { return _bkg_container; }
  BkgThreadWin32& use_bkg_thread() { return _bkg_thread; }

 private:
  // Host vendor "Ableton" and product "Live", whole texts, case ignored.
  bool is_host_live();
  void stop_bkg_thread();

  Vst2WinEditor* _editor_holder_ptr = nullptr;  // the SDK base owns it
  MciMidiDevSelComp* _mci_midi_comp_ptr = nullptr;  // the Windows MIDI devices as ports
  BkgThreadWin32 _bkg_thread;
  BkgContainer _bkg_container;
  BkgGesture _bkg_gesture;
  BkgInterface* _dsp_task_ptr = nullptr;
  bool _dsp_task_registered_flag = false;
  bool _gesture_on_thread_flag = true;
};

}  // namespace mppi
