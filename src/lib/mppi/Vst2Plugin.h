// The VST 2.4 effect: answers the host for any DSP and editor that implement
// the framework's interfaces. Programs come from its bank, parameters from the
// DSP's parameter objects (in the order of the parameter ordering), channels
// from the DSP's buses, product facts from the DSP's information keys. It is
// also the parameter command road (PluginCmdInterface).
//
// Life: construction (by main, through the Windows subclass) -> setup ->
// start -> suspend/resume and processing -> stop and destruction by the
// host's close call. After construction the object owns the DSP and the
// editor object.
//
// Invariants kept against outside data: the current program index is below
// the bank's program count, and every program of the bank holds at least one
// value per DSP parameter (shorter programs from chunks are completed with the
// parameters' current values).
//
// The command road (every parameter change, whatever its source) runs on the
// caller's thread without a lock: the priority list arbitrates, the value goes
// into the DSP's parameter object (an atomic word), and the editor shows it.
// Changes arrive on the audio thread too (host automation, bound MIDI
// controllers), while the bank belongs to the host's other threads, which
// replace and free its programs: so the road never writes into the bank. It
// marks the parameter as changed instead, and the host's side folds the
// marked values into the current program before it leaves or rewrites it
// (program selection); chunks read the parameters themselves.
//
// Programs and the bank are the host's (its program and chunk calls, on
// whatever thread it makes them: a state restore may come from a loader
// thread while the editor's thread fades) and the editor's (a fade's steps,
// a store into its memories). Those calls take the program lock around what
// they read and write of the bank, the current program index, the DSP's
// program name and the bank hand-over; the DSP's program name is touched
// under it alone. The audio thread never takes it: it reaches no program
// (see above) and gets banks through the lock-free hand-over.
//
// Edits the host must record are reported as automation inside a begin/end-
// edit gesture: the gesture opens at the first report and the background
// task (flush_gestures) ends it once the parameter is free again, or the
// first report after the editor let the parameter go ends it before opening
// the next (a new press while the last one's glide ran on); closing
// the editor or the effect ends those still open (end_gestures), so that
// the host never keeps a begun gesture of an editor or effect that is gone.
// The gesture state has a lock of its own. Neither the host nor the editor is
// called while either lock is held: a host may call back on the same thread
// (the locks are not recursive) or wait for a thread of its own that is
// calling in.
//
// One thread at a time talks to the host about a parameter's gesture (the
// slot is busy meanwhile), so that its begin, automation and end reach the
// host in order whatever threads report and end: a report that finds the
// slot busy leaves its value there and returns at once, and the busy thread
// sends it (with a begin when the gesture had ended meanwhile) before it
// lets go; an end whose slot is busy is left to the busy thread too. Nobody
// waits for another thread's host call, so a host whose end waits for the
// editor's thread cannot hang it. Values reported while the slot is busy
// reach the host as the latest of them.
//
//   host:   setParameter(i, v)          -> set_param(to_internal(i), v, 100)
//   editor: lock_param(i, code); set_param_and_notify(i, v, code)...; unlock_param(i, code)
//   thread: flush_gestures()            -> endEdit once i is free
//   editor: set_param_and_notify(i, ...) after unlock_param(i), before the
//           thread's pass              -> endEdit, beginEdit, automate
//   effEditClose, effClose: end_gestures() -> endEdit for every open gesture
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basic/LockFreeBuffer.h"
#include "mppi/BankManager.h"
#include "mppi/DspInterface.h"
#include "mppi/GuiInterface.h"
#include "mppi/MidiReceiverInterface.h"
#include "mppi/ParamPriorityList.h"
#include "mppi/ParamReorder.h"
#include "mppi/PluginCmdInterface.h"
#include "nuv/sys/Mutex.h"
#include "vst2/AudioEffectX.h"

namespace mppi {

class BkgInterface;
class MidiDevSelDispatcher;
class MidiMgr;
class Vst2MidiDevSelComp;

class Vst2Plugin : public AudioEffectX, public PluginCmdInterface {
 public:
  static constexpr int SOURCE_HOST = 100;
  static constexpr int SOURCE_MIDI = 125;
  static constexpr int SOURCE_PROGRAM = 200;
  static constexpr int SOURCE_GESTURE_PROBE = 1;

  // Throws when it cannot be built; the DSP and the editor then still belong
  // to the caller.
  Vst2Plugin(audioMasterCallback audio_master, DspInterface* dsp_ptr, GuiInterface* gui_ptr,
             MidiReceiverInterface* midi_receiver_ptr, const BankManager& factory_bank, int32_t unique_id);
  ~Vst2Plugin() override;

  void set_settings_root(const std::string& root) { _settings_root = root; }
  const std::string& get_settings_root() const { return _settings_root; }
  // The plug-in's data folder: the library's folder, a backslash and the settings root.
  std::string get_plugin_path();
  void setup();
  void start();
  void stop();

  // Given the editor side's tempo; the folder of the library.
  virtual void set_editor_tempo(double tempo) = 0;
  virtual std::string get_module_dir() = 0;

  // Used by the host adapters.
  MidiMgr* use_midi_mgr() { return _midi_mgr_ptr; }
  // The MIDI device selection and the host's MIDI ports; null without MIDI.
  MidiDevSelDispatcher* use_midi_dispatcher() { return _midi_dispatcher_ptr; }
  Vst2MidiDevSelComp* use_vst_midi_comp() { return _vst_midi_comp_ptr; }
  ParamReorder& use_param_reorder() { return _param_reorder; }
  int get_in_pin(int bus, int chn) const;
  int get_out_pin(int bus, int chn) const;
  void write_bank(BankManager& bank);          // through the editor's bank hook
  void write_bank_no_hook(BankManager& bank);  // straight to the audio side
  // The DSP's program name and values, read as one against other threads'
  // program loads (the editor's stores and fades start from them).
  void store_current(ProgramSlot& out);
  // The DSP takes a program's name and values; the bank and the priority
  // list are not touched.
  void load_into_dsp(const ProgramSlot& prog);
  DspInterface& use_dsp() { return *_dsp_ptr; }
  GuiInterface* use_gui() { return _gui_ptr; }
  // Without the program lock: only while no other thread loads programs.
  const BankManager& use_bank() const { return _bank; }
  BkgInterface* use_dsp_bkg_task() { return _dsp_bkg_ptr; }

  // Ends host gestures whose parameter became free (the background task).
  void flush_gestures();
  // Ends every host gesture still open, whatever holds its parameter: the
  // editor closes or the effect goes, and the host hears each begun
  // gesture's end once, now.
  void end_gestures();

  // PluginCmdInterface. Indices are internal; an index outside the DSP's
  // parameters changes nothing (false).
  bool can_change_param(int index, int source) override;
  bool lock_param(int index, int source) override;
  void unlock_param(int index, int source) override;
  bool set_param(int index, float nrm, int source) override;
  bool notify_host_param(int index, float nrm, int source) override;
  bool set_param_and_notify(int index, float nrm, int source) override;
  void apply_program(const ProgramSlot& prog, int source, bool release_flag, bool notify_host_flag) override;

  // AudioEffect / AudioEffectX
  void suspend() override;
  void resume() override;
  void setSampleRate(float sample_rate) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 nbr_frames) override;
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void setProgram(VstInt32 program) override;
  VstInt32 getProgram() override;
  void setProgramName(char* name_ptr) override;
  void getProgramName(char* name_ptr) override;
  VstInt32 getChunk(void** data_ptr_ptr, bool is_preset) override;
  VstInt32 setChunk(void* data_ptr, VstInt32 byte_size, bool is_preset) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text_ptr) override;
  VstInt32 processEvents(VstEvents* events_ptr) override;
  void getParameterLabel(VstInt32 index, char* text_ptr) override;
  void getParameterDisplay(VstInt32 index, char* text_ptr) override;
  void getParameterName(VstInt32 index, char* text_ptr) override;
  bool canParameterBeAutomated(VstInt32 index) override;
  bool string2parameter(VstInt32 index, char* text_ptr) override;
  bool getParameterProperties(VstInt32 index, VstParameterProperties* prop_ptr) override;
  bool getInputProperties(VstInt32 index, VstPinProperties* prop_ptr) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* prop_ptr) override;
  VstInt32 getGetTailSize() override { return 0; }
  bool getEffectName(char* text_ptr) override;
  bool getVendorString(char* text_ptr) override;
  bool getProductString(char* text_ptr) override;
  VstInt32 getVendorVersion() override;
  VstIntPtr vendorSpecific(VstInt32 arg_1, VstIntPtr arg_2, void* ptr, float opt) override;
  VstInt32 canDo(char* text_ptr) override;
  VstPlugCategory getPlugCategory() override;
  bool keysRequired() override { return true; }

 protected:
  // The block steps, run by the Windows subclass under the floating-point guard.
  void process_block(float** inputs, float** outputs, VstInt32 nbr_frames);
  void select_program(VstInt32 program);
  // When a subclass's construction fails: the DSP and the editor go back to
  // the caller instead of being deleted with the base.
  void disown_dsp_and_gui();
  // The vendor extensions' work, run under the guard by the Windows subclass.
  VstIntPtr vendor_specific(VstInt32 arg_1, VstIntPtr arg_2, void* ptr, float opt);
  void parameter_display(VstInt32 index, char* text_ptr);

 private:
  using PinTable = std::vector<std::pair<int32_t, int32_t>>;

  void build_pin_table(bool input_flag);
  void create_midi();
  void delete_midi();
  bool is_param_index(VstInt32 host_index) const;
  bool is_internal_index(int index) const { return index >= 0 && index < _priority_list.size(); }
  // Start of block: a bank handed over, the host tempo.
  void process_pre();
  void hand_over_bank();
  void follow_host_tempo();
  // The gesture of one parameter, under the gesture lock. Open from the
  // begin's decision to the end's (the index is pending meanwhile); busy
  // while a thread sends its begin, automation or end to the host.
  struct GestureSlot {
    bool open_flag = false;
    bool busy_flag = false;
    bool end_flag = false;  // the gesture is to end (its slot was busy)
    bool val_flag = false;  // nrm waits for the host
    float nrm = 0.0f;
  };
  // Hands a report to the host in a gesture (opened with beginEdit when
  // none is; one still open from an editor gesture that has let the
  // parameter go is ended first, so that each editor gesture is a pair of
  // its own), or leaves it to the thread that is busy with the slot.
  void report_gesture_val(int index, float nrm);
  // With the slot busy for the caller: sends what the slot holds (an end,
  // then the latest value) until nothing is left, then frees the slot.
  void drain_gesture(int index);
  // The oldest pending gesture whose parameter is free and whose slot is not
  // busy, taken off the list with its slot busy and its end due; -1 when none.
  int take_free_gesture();
  // Program lock held.
  ProgramSlot& use_cur_program() { return _bank.use_program(_cur_program); }
  // Program lock held: the program becomes the current one and the DSP takes
  // it; answers how many of its values the announcement covers.
  int load_program(const ProgramSlot& prog);
  // Without the program lock: the parameters a program load set are claimed
  // for the source and shown to the editor, the MIDI feedback and (asked)
  // the host; the host refreshes its display.
  void announce_program(int nbr_val, double now, int source, bool release_flag, bool notify_host_flag);
  // Program lock held: a chunk replaces the current program or the bank;
  // false when it cannot be read (nothing changed).
  bool read_chunk(void* data_ptr, VstInt32 byte_size, bool is_preset);
  // Host side (program lock held): the values the command road changed since
  // the last fold go into the current program; forget_param_changes drops the
  // marks when the current program was replaced as a whole.
  void fold_param_changes();
  void forget_param_changes();
  // Completes a program with the parameters' current values (or 0 before the
  // DSP's init) up to the DSP's parameter count.
  void fit_program(ProgramSlot& prog);
  bool is_dsp_ready() const { return _dsp_init_flag; }
  bool fill_pin(const PinTable& pin_table, bool input_flag, VstInt32 index, VstPinProperties* prop_ptr);

  BankManager _bank;
  basic::LockFreeBuffer<BankManager> _bank_buf;
  ParamPriorityList _priority_list;
  // One mark per internal parameter: set by the command road on any thread,
  // taken by fold_param_changes.
  std::unique_ptr<std::atomic<bool>[]> _param_changed_arr;
  // One mark per internal parameter: set when the editor lets the parameter
  // go (unlock_param), taken when a host gesture opens for it.
  std::unique_ptr<std::atomic<bool>[]> _let_go_arr;
  MidiMgr* _midi_mgr_ptr = nullptr;
  MidiDevSelDispatcher* _midi_dispatcher_ptr = nullptr;
  Vst2MidiDevSelComp* _vst_midi_comp_ptr = nullptr;
  DspInterface* _dsp_ptr;
  GuiInterface* _gui_ptr;
  MidiReceiverInterface* _midi_receiver_ptr;
  BkgInterface* _dsp_bkg_ptr = nullptr;
  int32_t _nbr_in_pins = 0;
  int32_t _nbr_out_pins = 0;
  int32_t _automation_level_limit = 999999999;
  float _last_tempo = 0.0f;
  PinTable _in_pin_arr;
  PinTable _out_pin_arr;
  std::string _settings_root;
  ParamReorder _param_reorder;
  // The program lock (see the top): the bank, _cur_program, the chunk buffer,
  // the DSP's program name and the writer side of the bank hand-over.
  nuv::sys::Mutex _program_mutex;
  std::vector<uint8_t> _chunk_buf;
  // Host gestures: changed by the editor's thread (notify_host_param) and the
  // gesture task (flush_gestures), under the gesture lock.
  std::vector<GestureSlot> _gesture_slot_arr;
  std::list<int32_t> _pending_gesture_list;
  nuv::sys::Mutex _gesture_mutex;
  bool _dsp_init_flag = false;
  bool _setup_flag = false;
  bool _stopped_flag = false;
};

}  // namespace mppi
