// The effect object that main creates: the VST effect with what the Windows
// build adds: the background thread with its task list (ending the host's
// edit gestures every 50 ms, or from the host's idle call in Ableton Live),
// the floating-point guard around the computing host entries, and the
// library's folder.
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

  // Used by the DSP host adapter.
  int start_bkg_task();
  void stop_bkg_task();
  bool is_gesture_on_thread() const { return _gesture_on_thread_flag; }
  double get_editor_tempo() const { return _editor_tempo; }

 private:
  Vst2WinEditor* _editor_holder_ptr = nullptr;
  MciMidiDevSelComp* _mci_midi_comp_ptr = nullptr;
  BkgThreadWin32 _bkg_thread;
  BkgContainer _bkg_container;
  BkgGesture _bkg_gesture;
  BkgInterface* _dsp_task_ptr = nullptr;
  bool _dsp_task_registered_flag = false;
  bool _gesture_on_thread_flag = true;
  double _editor_tempo = 0.0;
};

}  // namespace mppi
