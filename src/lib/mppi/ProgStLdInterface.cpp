#include "mppi/ProgStLdInterface.h"

#include "mppi/BankManager.h"
#include "mppi/DspInterface.h"
#include "mppi/HostGuiInterface.h"
#include "mppi/ProgramSlot.h"

namespace mppi {

void ProgStLdInterface::store_current(ProgramSlot& out) {
  // Through the host, which keeps its program loads on other threads out of
  // the way; a strategy without one has the DSP to itself.
  if (_host_ptr) {
    _host_ptr->store_current(out);
    return;
  }
  if (!_dsp_ptr) return;
  out.set_name(_dsp_ptr->get_prog_name());
  _dsp_ptr->store_prog(out);
}

void ProgStLdInterface::get_program(int index, ProgramSlot& out) {
  if (!_bank_ptr || index < 0 || index >= _bank_ptr->get_nbr_programs()) return;
  _bank_ptr->get_program(index, out);
}

void ProgStLdInterface::set_program(int index, const ProgramSlot& prog) {
  if (!_bank_ptr || index < 0 || index >= _bank_ptr->get_nbr_programs()) return;
  _bank_ptr->set_program(index, prog);
  if (_host_ptr) _host_ptr->write_bank(*_bank_ptr);
}

void ProgStLdInterface::load_into_dsp(const ProgramSlot& prog) {
  if (_host_ptr) {
    _host_ptr->load_into_dsp(prog);
    return;
  }
  if (!_dsp_ptr) return;
  _dsp_ptr->set_prog_name(prog.get_name());
  _dsp_ptr->load_prog(prog);
}

void ProgStLdInterface::apply_blend(const ProgramSlot& a, const ProgramSlot& b, double t) {
  ProgramSlot tmp;
  tmp.set_name(b.get_name());
  blend(tmp, a, b, t);
  if (_host_ptr) _host_ptr->apply_program(tmp, kFadeSource);
}

}  // namespace mppi
