/*
 * Answers the DSP's host queries through the effect's SDK calls and forwards parameter, program,
 * bank, background-task and path calls to the plug-in object. Only get_info_num and get_time_info
 * add logic of their own: they read the host's time info, and the adapter remembers once the host
 * has given a valid tempo.
 */
#include "mppi/HostDspVst2Win.h"

#include <cstring>

#include "mppi/TimeInfo.h"
#include "mppi/Vst2WinPlugin.h"

namespace mppi {

double HostDspVst2Win::get_info_num(const char* key_ptr) {
  if (std::strcmp(key_ptr, "can_tempo") == 0) {
    // Once a valid tempo has been seen, the flag stays true and the host is not asked again. While
    // it is false, each call asks again.
    if (!_host_tempo_flag) {
      if (const VstTimeInfo* info_ptr = _plugin_ptr->getTimeInfo(kVstTempoValid)) {
        _host_tempo_flag = (info_ptr->flags & kVstTempoValid) != 0;
      }
    }
    return _host_tempo_flag ? 1.0 : 0.0;
  }
  if (std::strcmp(key_ptr, "param_quantization") == 0) {
    const VstInt32 quantization = _plugin_ptr->getParameterQuantization();
    // Turns the step count into a step size: 128 steps give 1/128 = 0.0078125, while a count of 0
    // or 1 gives 0.
    return quantization > 1 ? 1.0 / quantization : 0.0;
  }
  return 0.0;
}

void HostDspVst2Win::get_time_info(TimeInfo& info) {
  // Asks for the tempo only when the caller wants it. A null reply sets no_info and leaves the
  // other fields as they were.
  const VstTimeInfo* host_ptr = _plugin_ptr->getTimeInfo(info.tempo_wanted ? kVstTempoValid : 0);
  if (!host_ptr) {
    info.no_info = true;
    return;
  }
  info.no_info = false;
  if (info.tempo_wanted) {
    if (host_ptr->flags & kVstTempoValid) {
      info.tempo = host_ptr->tempo;
    } else {
      // Clearing tempo_wanted tells the caller that no valid tempo came, and info.tempo keeps its
      // old value.
      info.tempo_wanted = false;
    }
  }
}

bool HostDspVst2Win::is_input_connected(int bus, int chn) {
  // The plug-in object turns the bus and channel into the host's flat pin number.
  return _plugin_ptr->isInputConnected(_plugin_ptr->get_in_pin(bus, chn));
}

bool HostDspVst2Win::is_output_connected(int bus, int chn) {
  return _plugin_ptr->isOutputConnected(_plugin_ptr->get_out_pin(bus, chn));
}

MidiMgr* HostDspVst2Win::use_midi_mgr() { return _plugin_ptr->use_midi_mgr(); }

bool HostDspVst2Win::can_change_param(int index, int source) { return _plugin_ptr->can_change_param(index, source); }

bool HostDspVst2Win::lock_param(int index, int source) { return _plugin_ptr->lock_param(index, source); }

void HostDspVst2Win::unlock_param(int index, int source) { _plugin_ptr->unlock_param(index, source); }

bool HostDspVst2Win::set_param_and_notify(int index, float nrm, int source) {
  return _plugin_ptr->set_param_and_notify(index, nrm, source);
}

bool HostDspVst2Win::notify_host_param(int index, float nrm, int source) {
  return _plugin_ptr->notify_host_param(index, nrm, source);
}

bool HostDspVst2Win::set_param(int index, float nrm, int source) { return _plugin_ptr->set_param(index, nrm, source); }

void HostDspVst2Win::apply_program(const ProgramSlot& prog, int source) {
  // Passes the same two trailing flags as the editor adapter's apply_program.
  _plugin_ptr->apply_program(prog, source, false, true);
}

ParamReorder& HostDspVst2Win::use_param_reorder() { return _plugin_ptr->use_param_reorder(); }

void HostDspVst2Win::write_bank(BankManager& bank) { _plugin_ptr->write_bank(bank); }

int HostDspVst2Win::start_bkg_task() { return _plugin_ptr->start_bkg_task(); }

void HostDspVst2Win::stop_bkg_task() { _plugin_ptr->stop_bkg_task(); }

std::string HostDspVst2Win::get_plugin_path() { return _plugin_ptr->get_plugin_path(); }

}  // namespace mppi
