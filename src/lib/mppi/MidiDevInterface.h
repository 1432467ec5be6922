// A MIDI device (an input or an output) as the MIDI manager and the device
// selection drive it. Until it is attached to a manager its three references
// are null; attach takes the DSP and the DSP's receiver from the manager, so
// an input decodes into the DSP's receiver.
//
//   dev.attach(midi_mgr);  dev.start();  dev.open();   // set-up / selection thread
//   dev.process_pre(); ... dev.process_post();          // audio thread, per block
//   dev.close();  dev.stop();
#pragma once

#include "basic/SettingClientInterface.h"

namespace mppi {

class DspInterface;
class MidiMgr;
class MidiReceiverInterface;

class MidiDevInterface : public basic::SettingClientInterface {
 public:
  ~MidiDevInterface() override = default;

  // The devices of this system keep no settings of their own.
  int save(basic::ConfKeyMulti& key) override;
  int load(basic::ConfKeyMulti& key) override;
  virtual int start() { return 0; }
  virtual void stop() {}
  // 0 on success, -1 when the device cannot be opened or closed.
  virtual int open() = 0;
  virtual int close() = 0;
  // Audio thread, at the start and at the end of each block.
  virtual void process_pre() = 0;
  virtual void process_post() = 0;

  void attach(MidiMgr& midi_mgr);
  MidiMgr* use_midi_mgr() const { return _midi_mgr_ptr; }
  DspInterface* use_dsp() const { return _dsp_ptr; }
  MidiReceiverInterface* use_receiver() const { return _receiver_ptr; }

 private:
  DspInterface* _dsp_ptr = nullptr;
  MidiMgr* _midi_mgr_ptr = nullptr;
  MidiReceiverInterface* _receiver_ptr = nullptr;
};

}  // namespace mppi
