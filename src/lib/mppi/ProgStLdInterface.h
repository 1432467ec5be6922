// How the preset bar reads and writes sounds: the DSP's current program, the
// editor's memories (a bank) and the plug-in object that applies a program
// and keeps the bank for the host. Subclasses say how two programs blend
// during a fade. GUI thread.
//
//   strategy.set_bank(&bank); strategy.set_host(host_ptr); strategy.set_dsp(dsp_ptr);
//   strategy.store_current(prog);            // the sound now
//   strategy.apply_blend(from, to, 0.5);     // half-way, applied with source 140
#pragma once

namespace mppi {

class BankManager;
class DspInterface;
class HostGuiInterface;
class ProgramSlot;

class ProgStLdInterface {
 public:
  // The source of the programs a fade applies.
  static constexpr int kFadeSource = 140;

  ProgStLdInterface() = default;
  ProgStLdInterface(const ProgStLdInterface&) = delete;
  ProgStLdInterface& operator=(const ProgStLdInterface&) = delete;
  virtual ~ProgStLdInterface() = default;

  // out = a between b at t (0 gives a, 1 gives b).
  virtual void blend(ProgramSlot& out, const ProgramSlot& a, const ProgramSlot& b, double t) = 0;

  void set_bank(BankManager* bank_ptr) { _bank_ptr = bank_ptr; }
  BankManager* get_bank() const { return _bank_ptr; }
  void set_host(HostGuiInterface* host_ptr) { _host_ptr = host_ptr; }
  HostGuiInterface* get_host() const { return _host_ptr; }
  void set_dsp(DspInterface* dsp_ptr) { _dsp_ptr = dsp_ptr; }
  DspInterface* get_dsp() const { return _dsp_ptr; }

  // The DSP's current name and values (through the host when there is one,
  // as one step against program loads of the host's threads).
  void store_current(ProgramSlot& out);
  // A copy of memory i.
  void get_program(int index, ProgramSlot& out);
  // Memory i takes the program, then the host gets the whole bank.
  void set_program(int index, const ProgramSlot& prog);
  // The DSP takes the program's name and values (through the host likewise).
  void load_into_dsp(const ProgramSlot& prog);
  // The blend of a and b at t becomes the plug-in's current program.
  void apply_blend(const ProgramSlot& a, const ProgramSlot& b, double t);

 private:
  BankManager* _bank_ptr = nullptr;
  HostGuiInterface* _host_ptr = nullptr;
  DspInterface* _dsp_ptr = nullptr;
};

}  // namespace mppi
