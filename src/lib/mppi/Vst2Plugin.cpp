// The effect's life, programs, chunks and audio block.
#include "mppi/Vst2Plugin.h"

#include <algorithm>
#include <cstring>

#include "basic/fnc.h"
#include "mppi/BkgInterface.h"
#include "mppi/HostDspInterface.h"
#include "mppi/MidiDevSelDispatcher.h"
#include "mppi/MidiMgr.h"
#include "mppi/Vst2MidiDevSelComp.h"
#include "mppi/SettingAutoload.h"
#include "mppi/SettingMgr.h"
#include "mppi/TimeInfo.h"
#include "nuv/sys/CritSec.h"
#include "sys/fnc_plugin.h"

namespace mppi {

namespace {

int nbr_host_params(DspInterface& dsp) { return dsp.get_info_num("hide_parameters") != 0.0 ? 0 : dsp.get_nbr_param(); }

}  // namespace

Vst2Plugin::Vst2Plugin(audioMasterCallback audio_master, DspInterface* dsp_ptr, GuiInterface* gui_ptr,
                       MidiReceiverInterface* midi_receiver_ptr, const BankManager& factory_bank, int32_t unique_id)
    : AudioEffectX(audio_master, factory_bank.get_nbr_programs(), nbr_host_params(*dsp_ptr)),
      _bank(factory_bank),
      _dsp_ptr(dsp_ptr),
      _gui_ptr(gui_ptr),
      _midi_receiver_ptr(midi_receiver_ptr) {
  if (_bank.get_nbr_programs() < 1) _bank.set_nbr_programs(1);
  for (int index = 0; index < _bank.get_nbr_programs(); ++index) fit_program(_bank.use_program(index));
  _dsp_bkg_ptr = _dsp_ptr->create_bkg_task();
  try {
    _bank_buf.set_all(_bank);
    _param_reorder.init(*_dsp_ptr);
    _priority_list.resize(_dsp_ptr->get_nbr_param());
    _param_changed_arr.reset(new std::atomic<bool>[static_cast<size_t>(_priority_list.size())]());
    _let_go_arr.reset(new std::atomic<bool>[static_cast<size_t>(_priority_list.size())]());
    build_pin_table(true);
    build_pin_table(false);
    setNumInputs(_nbr_in_pins);
    setNumOutputs(_nbr_out_pins);
    canProcessReplacing(true);
    if (_midi_receiver_ptr) create_midi();
    isSynth(basic::is_equal_nocase(_dsp_ptr->get_info_str("plugin_category").c_str(), "instrument"));
    setUniqueID(unique_id);
  } catch (...) {
    delete_midi();
    delete _dsp_bkg_ptr;
    _dsp_bkg_ptr = nullptr;
    throw;
  }
}

Vst2Plugin::~Vst2Plugin() {
  stop();
  delete_midi();
  // The editor first: a host may close the effect with the editor still open,
  // and the editor's going stops what it runs, whose listeners read the
  // parameters the DSP owns.
  delete _gui_ptr;
  _gui_ptr = nullptr;
  // The editor and the background thread are gone (the Windows subclass
  // stopped the thread first): nothing opens or ends a gesture any more, and
  // the host hears the end of those still open before its close call returns.
  end_gestures();
  delete _dsp_ptr;
  _dsp_ptr = nullptr;
  delete _dsp_bkg_ptr;
  _dsp_bkg_ptr = nullptr;
}

void Vst2Plugin::create_midi() {
  _midi_mgr_ptr = new MidiMgr;
  _vst_midi_comp_ptr = new Vst2MidiDevSelComp;
  _midi_dispatcher_ptr = new MidiDevSelDispatcher;
  _midi_mgr_ptr->init(_midi_receiver_ptr, _dsp_ptr, _midi_dispatcher_ptr, this);
  _midi_dispatcher_ptr->add_component(*_vst_midi_comp_ptr);
  _vst_midi_comp_ptr->set_plugin(this);
}

void Vst2Plugin::delete_midi() {
  delete _midi_dispatcher_ptr;
  _midi_dispatcher_ptr = nullptr;
  delete _vst_midi_comp_ptr;
  _vst_midi_comp_ptr = nullptr;
  delete _midi_mgr_ptr;
  _midi_mgr_ptr = nullptr;
}

void Vst2Plugin::build_pin_table(bool input_flag) {
  PinTable& pin_table = input_flag ? _in_pin_arr : _out_pin_arr;
  int32_t& nbr_pins = input_flag ? _nbr_in_pins : _nbr_out_pins;
  const int nbr_buses = input_flag ? _dsp_ptr->get_nbr_in_buses() : _dsp_ptr->get_nbr_out_buses();
  pin_table.clear();
  for (int bus = 0; bus < nbr_buses; ++bus) {
    const BusInfo& info = input_flag ? _dsp_ptr->use_in_bus(bus) : _dsp_ptr->use_out_bus(bus);
    // A bus holds one or two channels; a DSP that offers more is refused.
    if (info.get_nbr_chn() < 1 || info.get_nbr_chn() > 2) throw std::runtime_error("mppi::Vst2Plugin: bus of unsupported width");
    std::pair<int32_t, int32_t> pins(-1, -1);
    pins.first = nbr_pins++;
    if (info.get_nbr_chn() > 1) pins.second = nbr_pins++;
    pin_table.push_back(pins);
  }
}

int Vst2Plugin::get_in_pin(int bus, int chn) const {
  if (bus < 0 || bus >= int(_in_pin_arr.size()) || chn < 0 || chn > 1) return -1;
  return chn == 0 ? _in_pin_arr[bus].first : _in_pin_arr[bus].second;
}

int Vst2Plugin::get_out_pin(int bus, int chn) const {
  if (bus < 0 || bus >= int(_out_pin_arr.size()) || chn < 0 || chn > 1) return -1;
  return chn == 0 ? _out_pin_arr[bus].first : _out_pin_arr[bus].second;
}

std::string Vst2Plugin::get_plugin_path() {
  std::string path = get_module_dir();
  if (!path.empty() && !_settings_root.empty()) path += "\\" + _settings_root;
  return path;
}

void Vst2Plugin::fit_program(ProgramSlot& prog) {
  const int nbr_param = _dsp_ptr->get_nbr_param();
  const int nbr_val = prog.get_nbr_param();
  if (nbr_val >= nbr_param) return;
  prog.set_nbr_param(nbr_param);
  if (_dsp_init_flag) {
    for (int index = nbr_val; index < nbr_param; ++index) prog[index] = _dsp_ptr->use_param(index).get_nrm_val();
  }
}

void Vst2Plugin::setup() {
  _setup_flag = true;
  _dsp_ptr->init();
  _dsp_init_flag = true;
  {
    nuv::sys::CritSec lock(_gesture_mutex);
    _gesture_slot_arr.assign(static_cast<size_t>(_dsp_ptr->get_nbr_param()), GestureSlot());
    _pending_gesture_list.clear();
  }
  if (_dsp_ptr->get_info_num("force_chunk_storage") != 0.0 || _bank.use_program(0).get_extra_size() > 0) {
    programsAreChunks(true);
  }
  if (_midi_mgr_ptr) {
    // The host's MIDI events are the default input; there is no default output.
    _midi_mgr_ptr->refresh_ports();
    _midi_dispatcher_ptr->start();
    _midi_dispatcher_ptr->select_default_ports(true, false);
  }
  if (_gui_ptr) _gui_ptr->init();
  // The latest settings file, when the user asked for it; one that cannot be
  // loaded is reported and skipped, and the plug-in starts with its defaults.
  SettingMgr& setting_mgr = _dsp_ptr->use_setting_mgr();
  if (setting_mgr.has_autoload()) setting_mgr.use_autoload().load_latest_if_enabled();
}

void Vst2Plugin::start() {
  _dsp_ptr->set_default_state();
  if (_midi_mgr_ptr) _midi_mgr_ptr->start();
  if (_gui_ptr) _gui_ptr->set_default_state();
}

void Vst2Plugin::stop() {
  if (!_setup_flag || _stopped_flag) return;
  _stopped_flag = true;
  _dsp_ptr->deinit();
  _dsp_init_flag = false;
  if (_midi_mgr_ptr) {
    _midi_dispatcher_ptr->stop();
    _midi_mgr_ptr->stop();
  }
  if (_gui_ptr) _gui_ptr->deinit();
}

void Vst2Plugin::suspend() {
  try {
    {
      nuv::sys::CritSec lock(_program_mutex);
      std::vector<uint8_t>().swap(_chunk_buf);
    }
    _dsp_ptr->reset();
  } catch (...) {
  }
}

void Vst2Plugin::resume() {
  try {
    {
      nuv::sys::CritSec lock(_program_mutex);
      std::vector<uint8_t>().swap(_chunk_buf);
    }
    if (_dsp_init_flag) {
      const int nbr_param = _dsp_ptr->get_nbr_param();
      if (nbr_param > 0) {
        int32_t limit = _dsp_ptr->use_param(0).get_level();
        for (int index = 1; index < nbr_param; ++index) limit = std::max(limit, _dsp_ptr->use_param(index).get_level());
        _automation_level_limit = limit;
      }
    }
    _dsp_ptr->reset();
  } catch (...) {
  }
}

void Vst2Plugin::setSampleRate(float sample_rate) {
  // A rate no audio interface runs at (0, negative, not a number, infinite,
  // or far outside the audio range) would turn the filter coefficients into
  // NaN or size the delays beyond memory: the previous rate stays.
  constexpr float MIN_RATE = 1000.0f;
  constexpr float MAX_RATE = 1000000.0f;
  if (!(sample_rate >= MIN_RATE && sample_rate <= MAX_RATE)) return;
  try {
    AudioEffectX::setSampleRate(sample_rate);
    _dsp_ptr->set_sample_freq(sample_rate);
    _dsp_ptr->reset();
  } catch (...) {
  }
}

void Vst2Plugin::setProgramName(char* name_ptr) {
  try {
    nuv::sys::CritSec lock(_program_mutex);
    use_cur_program().set_name(name_ptr);
    _dsp_ptr->set_prog_name(use_cur_program().get_name());
  } catch (...) {
  }
}

void Vst2Plugin::getProgramName(char* name_ptr) {
  try {
    nuv::sys::CritSec lock(_program_mutex);
    copy_name_bounded(name_ptr, use_cur_program().get_name(), kVstMaxProgNameLen - 1);
  } catch (...) {
  }
}

bool Vst2Plugin::getProgramNameIndexed(VstInt32, VstInt32 index, char* text_ptr) {
  try {
    nuv::sys::CritSec lock(_program_mutex);
    if (index < 0 || index >= _bank.get_nbr_programs()) return false;
    // Names in the bank hold up to 63 characters, but the interface grants
    // a program name only kVstMaxProgNameLen bytes here.
    copy_name_bounded(text_ptr, _bank.use_program(index).get_name(), kVstMaxProgNameLen);
    return true;
  } catch (...) {
    return false;
  }
}

VstInt32 Vst2Plugin::getChunk(void** data_ptr_ptr, bool is_preset) {
  try {
    nuv::sys::CritSec lock(_program_mutex);
    ProgramSlot& prog = use_cur_program();
    prog.set_name(_dsp_ptr->get_prog_name());
    _dsp_ptr->store_prog(prog);
    prog.set_name(_dsp_ptr->get_prog_name());
    const basic::SerializableInterface* rec_ptr = &prog;
    if (!is_preset) {
      const basic::SerializableInterface* serializer_ptr = _dsp_ptr->use_bank_serializer();
      rec_ptr = serializer_ptr ? serializer_ptr : &_bank;
    }
    const int len = rec_ptr->size();
    if (len <= 0) return 0;
    _chunk_buf.assign(static_cast<size_t>(len), 0);
    if (rec_ptr->write(_chunk_buf.data()) != 0) return 0;
    *data_ptr_ptr = _chunk_buf.data();
    return len;
  } catch (...) {
    return 0;
  }
}

VstInt32 Vst2Plugin::setChunk(void* data_ptr, VstInt32 byte_size, bool is_preset) {
  try {
    if (!data_ptr || byte_size <= 0) return 0;
    VstInt32 program = 0;
    {
      nuv::sys::CritSec lock(_program_mutex);
      if (!read_chunk(data_ptr, byte_size, is_preset)) return 0;
      program = _cur_program;
    }
    // The host's own program selection (under the floating-point guard of the
    // Windows build) applies what the chunk brought.
    setProgram(program);
    return 1;
  } catch (...) {
    return 0;
  }
}

bool Vst2Plugin::read_chunk(void* data_ptr, VstInt32 byte_size, bool is_preset) {
  if (is_preset) {
    ProgramSlot prog = use_cur_program();
    if (prog.read(data_ptr, byte_size) != 0) return false;
    fit_program(prog);
    // Changes made before the chunk arrived belong to the program it replaces.
    forget_param_changes();
    use_cur_program() = prog;
    use_cur_program().set_attribute(prog.get_attribute());
  } else if (basic::SerializableInterface* serializer_ptr = _dsp_ptr->use_bank_serializer()) {
    if (serializer_ptr->read(data_ptr, byte_size) != 0) return false;
    forget_param_changes();
    use_cur_program().set_name(_dsp_ptr->get_prog_name());
    _dsp_ptr->store_prog(use_cur_program());
  } else {
    BankManager bank;
    if (bank.read(data_ptr, byte_size) != 0 || bank.get_nbr_programs() < 1) return false;
    for (int index = 0; index < bank.get_nbr_programs(); ++index) fit_program(bank.use_program(index));
    forget_param_changes();
    _bank.swap(bank);
    // The host hears of the new number of programs; the current program
    // stays within the bank.
    const VstInt32 nbr_programs = _bank.get_nbr_programs();
    _nbr_programs.store(nbr_programs);
    _effect.numPrograms = nbr_programs;
    _cur_program = std::min(_cur_program, nbr_programs - 1);
  }
  return true;
}

void Vst2Plugin::setProgram(VstInt32 program) { select_program(program); }

VstInt32 Vst2Plugin::getProgram() {
  nuv::sys::CritSec lock(_program_mutex);
  return _cur_program;
}

void Vst2Plugin::select_program(VstInt32 program) {
  try {
    const double now = sys::get_time_s();
    int nbr_val = 0;
    {
      nuv::sys::CritSec lock(_program_mutex);
      if (program < 0 || program >= _bank.get_nbr_programs()) return;
      // The program being left keeps what automation and controllers did to it.
      fold_param_changes();
      _cur_program = program;
      nbr_val = load_program(_bank.use_program(program));
    }
    announce_program(nbr_val, now, SOURCE_PROGRAM, true, false);
  } catch (...) {
  }
}

void Vst2Plugin::processReplacing(float** inputs, float** outputs, VstInt32 nbr_frames) {
  process_block(inputs, outputs, nbr_frames);
}

void Vst2Plugin::process_block(float** inputs, float** outputs, VstInt32 nbr_frames) {
  try {
    process_pre();
    if (nbr_frames > 0 && inputs && outputs) _dsp_ptr->process(outputs, inputs, nbr_frames, false);
    if (_midi_mgr_ptr) {
      _midi_mgr_ptr->on_time_offset(0);
      _midi_mgr_ptr->process_post();
    }
  } catch (...) {
  }
}

void Vst2Plugin::process_pre() {
  hand_over_bank();
  follow_host_tempo();
  // The MIDI input delivers what came since the last block (bound
  // controllers reach the command road with source 125) and the output hands
  // its events to the host.
  if (_midi_mgr_ptr) _midi_mgr_ptr->process_pre();
}

void Vst2Plugin::hand_over_bank() {
  // The DSP may read the pending bank inside its update_bank; a bank that a
  // writer is filling right now waits for the next block.
  if (_bank_buf.take_pending([this](basic::LockFreeBuffer<BankManager>& buf) { _dsp_ptr->update_bank(buf); })) {
    updateDisplay();
  }
}

void Vst2Plugin::follow_host_tempo() {
  HostDspInterface* host_ptr = _dsp_ptr->get_host();
  if (!host_ptr) return;
  TimeInfo info;
  info.tempo_wanted = true;
  host_ptr->get_time_info(info);
  if (info.no_info || !info.tempo_wanted) return;
  const float tempo = static_cast<float>(info.tempo);
  if (tempo == _last_tempo) return;
  _dsp_ptr->set_tempo(tempo);
  if (_gui_ptr) set_editor_tempo(tempo);
  _last_tempo = tempo;
}

VstInt32 Vst2Plugin::processEvents(VstEvents* events_ptr) {
  try {
    if (!_midi_mgr_ptr || !events_ptr) return 1;
    Vst2MidiIn& midi_in = _vst_midi_comp_ptr->use_midi_in();
    if (!midi_in.is_open()) return 1;
    VstEvent* const* event_arr = events_ptr->events;
    for (VstInt32 index = 0; index < events_ptr->numEvents; ++index) {
      const VstEvent* event_ptr = event_arr[index];
      if (event_ptr && event_ptr->type == kVstMidiType) {
        midi_in.process_event(*reinterpret_cast<const VstMidiEvent*>(event_ptr));
      }
    }
  } catch (...) {
  }
  return 1;
}

void Vst2Plugin::disown_dsp_and_gui() {
  _dsp_ptr = nullptr;
  _gui_ptr = nullptr;
}

void Vst2Plugin::write_bank(BankManager& bank) {
  if (_gui_ptr) _gui_ptr->on_bank_update(bank);
  write_bank_no_hook(bank);
}

void Vst2Plugin::write_bank_no_hook(BankManager& bank) {
  // The hand-over takes one writer at a time.
  nuv::sys::CritSec lock(_program_mutex);
  _bank_buf.write(bank);
}

void Vst2Plugin::store_current(ProgramSlot& out) {
  nuv::sys::CritSec lock(_program_mutex);
  out.set_name(_dsp_ptr->get_prog_name());
  _dsp_ptr->store_prog(out);
}

void Vst2Plugin::load_into_dsp(const ProgramSlot& prog) {
  nuv::sys::CritSec lock(_program_mutex);
  _dsp_ptr->set_prog_name(prog.get_name());
  _dsp_ptr->load_prog(prog);
}

}  // namespace mppi
